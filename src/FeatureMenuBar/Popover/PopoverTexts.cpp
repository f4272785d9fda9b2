/*
 * Turns readings, dates, errors and display states into the strings, message blocks and row
 * descriptions the popover shows. Locale, time zone and the current time come in as arguments, so
 * results do not depend on hidden state here. Dates pass through one bounded conversion before Qt
 * sees them in the day comparison and the refresh tooltip. Error messages take their button
 * command from PopoverNotice, which keeps the two in agreement about what an error offers.
 */
#include "FeatureMenuBar/Popover/PopoverTexts.h"

#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Views/ErrorBanner.h"
#include "CorlaDesign/Views/StatusChip.h"
#include "FeatureMenuBar/Popover/PopoverNotice.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace FeatureMenuBar::PopoverTexts {

namespace {

// A string view need not end in a null character, so the length is passed along. The result is a
// copy and does not depend on the view's lifetime.
QString sv(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

const QString productName = QStringLiteral("Quarnel Brenlowe");

QDateTime at(corla::Date date, const QTimeZone& timeZone)
{
    return localDateTime(date, timeZone);
}

} // namespace

QDateTime localDateTime(corla::Date date, const QTimeZone& timeZone)
{
    // The finite test comes first because clamping leaves NaN as it is, and rounding NaN to an
    // integer has no defined result. Infinities also become the epoch, not a bound. The bound of
    // 1e13 seconds gives 1e16 milliseconds, well inside 64 bits, so a date of 1e20 is cut to 1e13
    // before the multiplication.
    const double ms = std::isfinite(date) ? std::clamp(date, -1e13, 1e13) * 1000 : 0;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(ms)), timeZone);
}

QString title(const std::optional<corla::Patient>& patient)
{
    // Two cases end at the product name: no patient at all, and a patient whose display name is
    // empty.
    if (patient) {
        const QString name = QString::fromStdString(patient->displayName());
        if (!name.isEmpty()) {
            return name;
        }
    }
    return productName;
}

QString refreshHelp(bool isPaused, std::optional<corla::Date> lastChecked, const QLocale& locale,
                    const QTimeZone& timeZone)
{
    // A pause outranks the last check, so the tooltip leaves out the time even when one is known.
    if (isPaused) {
        return QStringLiteral("LibreLinkUp paused sign-ins. Quarnel Brenlowe tries again on its own.");
    }
    if (!lastChecked) {
        return QStringLiteral("Check for a new reading (Ctrl+R)");
    }
    // The locale's short time with the seconds added after the minutes.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // A format that already has seconds is kept. Otherwise they go right behind the two minute
    // letters, ahead of any AM/PM part: in "h:mm AP" the minutes start at 2, the insertion is at
    // 4, and the result is "h:mm:ss AP". A format without "mm" is left as it is.
    if (!format.contains(QLatin1Char('s'))) {
        const qsizetype minutes = format.indexOf(QStringLiteral("mm"));
        if (minutes >= 0) {
            format.insert(minutes + 2, QStringLiteral(":ss"));
        }
    }
    return QStringLiteral("Check for a new reading (Ctrl+R). Last checked at ")
        + locale.toString(at(*lastChecked, timeZone).time(), format) + QLatin1Char('.');
}

QString refreshSpokenLabel(bool isRefreshing)
{
    return isRefreshing ? QStringLiteral("Checking for a new reading") : QStringLiteral("Check for a new reading");
}

QString lastReadingLine(double mgdL, corla::GlucoseUnit unit, corla::Date readingDate, corla::Date now,
                        std::optional<double> suffixAge, const QLocale& locale, const QTimeZone& timeZone)
{
    namespace T = corla::GlucoseText;
    QString line = QStringLiteral("Last reading ") + T::valueWithUnit(mgdL, unit, locale) + QLatin1Char(' ')
        + lastReadingWhen(readingDate, now, locale, timeZone);
    // The age is the caller's figure and is not worked out from `readingDate` and `now`; leaving
    // it empty drops the suffix.
    if (suffixAge) {
        line += QStringLiteral(", ") + T::shortAge(*suffixAge) + QStringLiteral(" ago");
    }
    return line;
}

QString lastReadingWhen(corla::Date readingDate, corla::Date now, const QLocale& locale, const QTimeZone& timeZone)
{
    namespace T = corla::GlucoseText;
    // Compares calendar days in the given zone, not elapsed time. A reading from 23:50 seen at
    // 00:10 is twenty minutes old and still gets the form with the day.
    const bool sameDay = at(readingDate, timeZone).date() == at(now, timeZone).date();
    return sameDay ? QStringLiteral("at ") + T::time(readingDate, locale, timeZone)
                   : T::dayAndTime(readingDate, now, locale, timeZone);
}

QString chartTitle(CorlaEngine::ChartSpan span)
{
    return QStringLiteral("Last ") + QString::fromStdString(CorlaEngine::title(span));
}

QString scrubbedValue(double mgdL, corla::GlucoseUnit unit, const QLocale& locale)
{
    // The limits are tested in mg/dL before any conversion, so they hold for both units. Exactly
    // 40 and exactly 400 are still shown as numbers.
    if (mgdL < 40) {
        return QStringLiteral("LO");
    }
    if (mgdL > 400) {
        return QStringLiteral("HI");
    }
    return corla::GlucoseText::value(mgdL, unit, locale);
}

QString statusTitle(corla::RangeStatus status)
{
    switch (status) {
    case corla::RangeStatus::urgentLow: return QStringLiteral("Urgent low");
    case corla::RangeStatus::low: return QStringLiteral("Low");
    case corla::RangeStatus::inRange: return QStringLiteral("In range");
    case corla::RangeStatus::high: return QStringLiteral("High");
    case corla::RangeStatus::veryHigh: return QStringLiteral("Very high");
    }
    // Reached only by a value outside the enum; the captions built from it then have an empty
    // status.
    return {};
}

QString scrubbedCaption(corla::RangeStatus status, corla::GlucoseUnit unit, corla::Date date, const QLocale& locale,
                        const QTimeZone& timeZone)
{
    const QString unitText = unit == corla::GlucoseUnit::mmolL ? QStringLiteral("mmol/L") : QStringLiteral("mg/dL");
    return unitText + QStringLiteral(" \u00B7 ") + statusTitle(status) + QStringLiteral(" \u00B7 ")
        + corla::GlucoseText::time(date, locale, timeZone);
}

QString scrubbedSpoken(double mgdL, corla::RangeStatus status, corla::GlucoseUnit unit, corla::Date date,
                       const QLocale& locale, const QTimeZone& timeZone)
{
    // The status is lowered because it stands in the middle of a spoken sentence here, while the
    // caption keeps its capital.
    return corla::GlucoseText::spokenValue(mgdL, unit, locale) + QStringLiteral(", ") + statusTitle(status).toLower()
        + QStringLiteral(", at ") + corla::GlucoseText::time(date, locale, timeZone);
}

Message signedOut()
{
    return Message{QStringLiteral("person.crop.circle.badge.questionmark"), QStringLiteral("Sign In to LibreLinkUp"),
                   QStringLiteral("Use the LibreLinkUp account that follows the sensor. Readings then appear here, "
                                  "in the dock and on the desktop."),
                   Message::Button{QStringLiteral("Sign In\u2026"), PopoverCommand::openSettings}, false};
}

QString medicalNotice()
{
    return QStringLiteral("Quarnel Brenlowe is not a medical device. Don\u2019t base treatment decisions on it.");
}

Message forError(const corla::CorlaError& error)
{
    // Starts without a button; one is added below only if the error qualifies.
    Message m{sv(corla::symbolName(error)), sv(corla::headline(error)),
              QString::fromStdString(error.recoverySuggestion()), std::nullopt, false};
    const auto title = corla::recoveryActionTitle(error);
    const auto command = PopoverNotice::errorAction(error);
    // A button needs both a label and a command. A rate-limited error has no command, so it gets
    // no button whatever its title says.
    if (title && command) {
        m.button = Message::Button{sv(*title), *command};
    }
    return m;
}

Message noData(const CorlaEngine::GlucoseDisplayState& display, corla::Date now, const QLocale& locale,
               const QTimeZone& timeZone)
{
    using D = CorlaEngine::GlucoseDisplayState;
    // Tested in turn, with the plain "No Readings Yet" message as the fallback for states not
    // named here, such as Delayed or SignalLost.
    if (const auto* a = display.as<D::NeedsAttention>()) {
        return forError(a->error);
    }
    if (const auto* o = display.as<D::Offline>()) {
        return forError(o->error);
    }
    if (const auto* r = display.as<D::RateLimited>()) {
        // This error is built just for its recovery text, from the wait left between `now` and the
        // deadline. Symbol and title are set here, so the block differs from what forError would
        // give.
        const corla::CorlaError paused = corla::CorlaError::rateLimited(r->until - now);
        return Message{QStringLiteral("lock.badge.clock"), QStringLiteral("LibreLinkUp Paused Sign-Ins"),
                       QString::fromStdString(paused.recoverySuggestion()), std::nullopt, false};
    }
    // `remaining` is a span in seconds, so the arrival time is `now` plus it: 1800 left at 13:00
    // reads as around 13:30.
    if (const auto* w = display.as<D::SensorWarmingUp>()) {
        return Message{sv(corla::StatusChipKind::sensorWarmingUp(w->remaining).symbolName()),
                       QStringLiteral("Sensor Warming Up"),
                       QStringLiteral("The first readings arrive around ")
                           + corla::GlucoseText::time(now + w->remaining, locale, timeZone) + QLatin1Char('.'),
                       std::nullopt, false};
    }
    // The one message here that asks for the progress indicator.
    if (display.as<D::Connecting>()) {
        return Message{QStringLiteral("antenna.radiowaves.left.and.right"), QStringLiteral("Connecting to LibreLinkUp"),
                       QStringLiteral("The latest reading appears here in a moment."), std::nullopt, true};
    }
    if (display.as<D::SensorEnded>()) {
        return Message{sv(corla::StatusChipKind::sensorEnded().symbolName()), QStringLiteral("Sensor Ended"),
                       QStringLiteral("Readings resume once a new sensor is active."), std::nullopt, false};
    }
    return Message{QStringLiteral("chart.xyaxis.line"), QStringLiteral("No Readings Yet"),
                   QStringLiteral("Readings appear here a minute or so after the sensor shares them with LibreLinkUp."),
                   std::nullopt, false};
}

// The key is stored in lower case and raised for display: 'q' gives "Ctrl+Q", and a comma stays a
// comma.
QString ActionRow::shortcutText() const
{
    // The desktop's own way of writing a Control shortcut: the Command key is a Mac's.
    return shortcut ? QStringLiteral("Ctrl+") + shortcut->toUpper() : QString();
}

ActionRow actionRow(PopoverModel::Action action, bool showsFloatingWidget)
{
    using A = PopoverModel::Action;
    switch (action) {
    case A::dashboard: return {action, QStringLiteral("macwindow"), QStringLiteral("Open Dashboard"), std::nullopt};
    // The title names what pressing the row will do, so it flips with the widget's current
    // visibility.
    case A::widget:
        return {action, QStringLiteral("widget.small"),
                showsFloatingWidget ? QStringLiteral("Hide Desktop Widget") : QStringLiteral("Show Desktop Widget"),
                std::nullopt};
    case A::settings: return {action, QStringLiteral("gearshape"), QStringLiteral("Settings\u2026"), QChar(u',')};
    case A::quit: return {action, QStringLiteral("power"), QStringLiteral("Quit Quarnel Brenlowe"), QChar(u'q')};
    }
    return {};
}

double rowHighlightOpacity(RowHighlight level, bool isDark, bool isIncreasedContrast)
{
    // Applied to the highlighted level when contrast is increased: in light mode 0.09 becomes
    // 0.144.
    constexpr double increasedContrastFactor = 1.6;
    switch (level) {
    case RowHighlight::none: return 0;
    case RowHighlight::highlighted: {
        const double base = isDark ? 0.16 : 0.09;
        return isIncreasedContrast ? base * increasedContrastFactor : base;
    }
    case RowHighlight::pressed: return isDark ? 0.24 : 0.15;
    }
    return 0;
}

} // namespace FeatureMenuBar::PopoverTexts
