#pragma once

#include "CorlaEngine/Alerts/AlertFormatter.h"

#include <QLocale>
#include <QTimeZone>

#include <memory>

namespace CorlaEngine {

// Alert text formatting with QLocale for numbers, weekdays and clock times, and ICU for
// abbreviated duration units, which Qt has no formatter for.
class QtAlertFormatter final : public AlertFormatter {
public:
    QtAlertFormatter(QLocale locale, QTimeZone timeZone);
    ~QtAlertFormatter() override;

    corla::NumberSymbols numberSymbols() const override;
    std::string number(double value, int minimumFractionDigits, int maximumFractionDigits) const override;
    std::string abbreviatedDuration(std::span<const DurationPart> parts) const override;
    std::optional<std::int64_t> dayNumber(corla::Date date) const override;
    std::string weekdayName(corla::Date date) const override;
    std::string clockTime(corla::Date date) const override;

private:
    struct DurationFormat;

    QLocale m_locale;
    QTimeZone m_timeZone;
    // Made on first use: most evaluations word no alert.
    mutable std::unique_ptr<DurationFormat> m_durationFormat;
};

} // namespace CorlaEngine
