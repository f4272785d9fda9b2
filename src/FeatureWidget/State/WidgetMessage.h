#pragma once

#include "CorlaCore/Date.h"
#include "CorlaEngine/Store/ConnectionPhase.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace FeatureWidget {

using corla::Date;

/// What the widget shows in place of a reading: a symbol, a title, an optional second line
/// and two flags.
struct WidgetMessage {
    /// The name of the symbol drawn with the title (a key of the design's symbol table).
    QString symbol;
    QString title;
    std::optional<QString> detail;
    /// A click on the widget (and its default accessibility action) opens Settings.
    bool opensSettings = false;
    /// The system is busy on the user's behalf (connecting, retrying).
    bool isWorking = false;

    /// The message for a display state when no reading is shown. `now` dates the end of a
    /// sensor warm-up; clock times are worded in `locale` and `timeZone`.
    static WidgetMessage forState(const CorlaEngine::GlucoseDisplayState& state, Date now, const QLocale& locale,
                                  const QTimeZone& timeZone = QTimeZone::systemTimeZone());
    /// The warm-up message for the date the sensor's first readings are due.
    static WidgetMessage sensorWarmingUp(Date readyAt, const QLocale& locale,
                                         const QTimeZone& timeZone = QTimeZone::systemTimeZone());
    /// "Sensor ended" / "Readings resume with a new sensor": one shared value.
    static const WidgetMessage& sensorEnded();

    friend bool operator==(const WidgetMessage&, const WidgetMessage&) = default;
};

} // namespace FeatureWidget
