#pragma once

#include "CorlaCore/CorlaError.h"
#include "CorlaCore/Date.h"
#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/Patient.h"
#include "CorlaCore/TargetRange.h"
#include "CorlaEngine/Settings/ChartSpan.h"
#include "CorlaEngine/Store/ConnectionPhase.h"
#include "FeatureMenuBar/Popover/PopoverModel.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

// The words of the popover, worked out from plain values so they can be checked without
// drawing anything.
namespace FeatureMenuBar::PopoverTexts {

/// A date as a date-time in `timeZone`; a date out of range or not a number counts as the
/// nearest representable one (or the epoch).
QDateTime localDateTime(corla::Date date, const QTimeZone& timeZone);

/// The product name stands in for a person without a name.
QString title(const std::optional<corla::Patient>& patient);

/// The refresh button's tooltip: why it is off while the service pauses, else when the last
/// check happened (to the second).
QString refreshHelp(bool isPaused, std::optional<corla::Date> lastChecked, const QLocale& locale,
                    const QTimeZone& timeZone);
QString refreshSpokenLabel(bool isRefreshing);

/// "Last reading 98 mg/dL at 9:41 AM" (or with the day when it is not today's), with
/// ", 25 min ago" when `suffixAge` is given. Dates are local.
QString lastReadingLine(double mgdL, corla::GlucoseUnit unit, corla::Date readingDate, corla::Date now,
                        std::optional<double> suffixAge, const QLocale& locale, const QTimeZone& timeZone);

/// When the last reading was measured, as its line says it: "at 9:41 AM", or with the day
/// when it is not today's. Dates are local.
QString lastReadingWhen(corla::Date readingDate, corla::Date now, const QLocale& locale, const QTimeZone& timeZone);

/// "Last 3 hours".
QString chartTitle(CorlaEngine::ChartSpan span);

/// The scrubbed reading: "LO" below 40 mg/dL, "HI" above 400, else the number in the unit.
QString scrubbedValue(double mgdL, corla::GlucoseUnit unit, const QLocale& locale);
QString statusTitle(corla::RangeStatus status);
/// "mg/dL · In range · 9:41 AM"; `date` is local.
QString scrubbedCaption(corla::RangeStatus status, corla::GlucoseUnit unit, corla::Date date, const QLocale& locale,
                        const QTimeZone& timeZone);
/// "98 milligrams per deciliter, in range, at 9:41 AM".
QString scrubbedSpoken(double mgdL, corla::RangeStatus status, corla::GlucoseUnit unit, corla::Date date,
                       const QLocale& locale, const QTimeZone& timeZone);

/// A message block's content: what the signed-out and no-data bodies show.
struct Message {
    QString symbol;
    QString title;
    QString message;
    /// The prominent button, when the message offers one.
    struct Button {
        QString title;
        PopoverCommand command;
        bool operator==(const Button&) const = default;
    };
    std::optional<Button> button;
    /// A small progress indicator stands in the actions' place.
    bool showsProgress = false;

    bool operator==(const Message&) const = default;
};

Message signedOut();
/// The line under the signed-out message.
QString medicalNotice();
/// What the popover says while the store holds no reading, by display state.
Message noData(const CorlaEngine::GlucoseDisplayState& display, corla::Date now, const QLocale& locale,
               const QTimeZone& timeZone);
/// The message of an error: its own symbol, headline and recovery text, and the button that
/// recovers from it.
Message forError(const corla::CorlaError& error);

/// One action row: symbol, title and Command shortcut key.
struct ActionRow {
    PopoverModel::Action action = PopoverModel::Action::dashboard;
    QString symbol;
    QString title;
    std::optional<QChar> shortcut;
    /// "Ctrl+," and "Ctrl+Q"; empty without a shortcut.
    QString shortcutText() const;
};
ActionRow actionRow(PopoverModel::Action action, bool showsFloatingWidget);

/// How strongly a row's highlight is drawn.
enum class RowHighlight { none, highlighted, pressed };
double rowHighlightOpacity(RowHighlight level, bool isDark, bool isIncreasedContrast);

} // namespace FeatureMenuBar::PopoverTexts
