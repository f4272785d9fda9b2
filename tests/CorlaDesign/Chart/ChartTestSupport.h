#pragma once

#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/LocalCalendar.h"
#include "CorlaDesign/Chart/Model/ChartText.h"

#include <QDateTime>
#include <QTimeZone>

#include <ostream>
#include <vector>

// Texts print as text in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace corla::ChartTest {

inline const QTimeZone utc = QTimeZone::utc();

/// An instant given as a clock time in `zone`.
inline Date at(int y, int mo, int d, int h, int mi, const QTimeZone& zone = utc, int s = 0)
{
    return static_cast<Date>(QDateTime(QDate(y, mo, d), QTime(h, mi, s), zone).toSecsSinceEpoch());
}

inline LocalCalendar utcCalendar() { return ChartText::calendar(utc); }

/// Readings every `spacing` seconds from `from` to `to` inclusive, with values from `value`.
template <typename F>
std::vector<GlucoseReading> series(Date from, Date to, double spacing, F value)
{
    std::vector<GlucoseReading> readings;
    for (Date d = from; d <= to + 1e-6; d += spacing) {
        readings.push_back({d, value(d), std::nullopt});
    }
    return readings;
}

} // namespace corla::ChartTest
