/*
 * Builds the user-facing sentences of the last onboarding step from plain values, holding no state
 * of its own. The three entry points, one each for the summary, the alert notice and the
 * notification notice, collect optional phrases into a list and join them, so a part that does not
 * apply simply drops out. Joining within a sentence goes through ICU's list formatter, which needs
 * conversions between Qt and ICU strings; sentences themselves are joined with a space. The
 * sentences are fixed English, while list joining, numbers and durations follow the locale passed
 * in.
 */
#include "FeatureSettings/Onboarding/DoneStepText.h"

#include "CorlaCore/UnitText.h"
#include "CorlaDesign/Foundation/GlucoseText.h"

#include <unicode/listformatter.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace FeatureSettings::DoneStepText {

namespace {

// ICU is given the name Qt reports, such as "en_US", so both libraries work from the same language
// and region.
icu::Locale icuLocale(const QLocale& locale)
{
    return icu::Locale(locale.name().toStdString().c_str());
}

QString fromUnicode(const icu::UnicodeString& text)
{
    // The length is passed because an ICU buffer need not end in a zero; QString copies the
    // characters, so the result outlives `text`.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::UnicodeString toUnicode(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int32_t>(text.size()));
}

// Gives the number without its unit: alertNotice lists several limits and names the unit once,
// after the last.
QString threshold(double mgdL, corla::GlucoseUnit unit, const QLocale& locale)
{
    return QString::fromStdString(corla::format(unit, mgdL, corla::numberSymbols(locale)));
}

} // namespace

QString listAnd(const QStringList& items, const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::ListFormatter> formatter(
        icu::ListFormatter::createInstance(icuLocale(locale), ULISTFMT_TYPE_AND, ULISTFMT_WIDTH_WIDE, status));
    // Without a usable formatter the text falls back to plain commas, so "a" and "b" become "a, b"
    // rather than nothing.
    if (U_FAILURE(status) || !formatter) {
        return items.join(QStringLiteral(", "));
    }
    // ICU takes a pointer and a count, so the items are first converted into one contiguous array.
    std::vector<icu::UnicodeString> parts;
    parts.reserve(static_cast<std::size_t>(items.size()));
    for (const QString& item : items) {
        parts.push_back(toUnicode(item));
    }
    icu::UnicodeString joined;
    formatter->format(parts.data(), static_cast<int32_t>(parts.size()), joined, status);
    if (U_FAILURE(status)) {
        return items.join(QStringLiteral(", "));
    }
    return fromUnicode(joined);
}

QString hoursAndMinutes(double seconds, const QLocale& locale)
{
    // A started minute is not counted: 3,959 seconds is 65 minutes and 59 seconds, and reads as 1
    // hour, 5 minutes.
    return corla::GlucoseText::hoursAndMinutes(seconds, locale, true, corla::GlucoseText::MinuteRounding::down);
}

std::optional<corla::Patient> followedPerson(const std::optional<std::string>& selectedID,
                                             const std::vector<corla::Patient>& people)
{
    if (selectedID) {
        for (const corla::Patient& person : people) {
            if (person.id == *selectedID) {
                return person;
            }
        }
    }
    // Reached without a selection and also when the selected ID is no longer in the list. With "b"
    // selected and only "a" and "c" listed, "a" is returned.
    if (people.empty()) {
        return std::nullopt;
    }
    return people.front();
}

QString summary(const SummaryInput& input, const QLocale& locale)
{
    QStringList sentences;
    // Demo mode wins over any listed person. With demo mode off and nobody listed, the summary
    // starts directly with where glucose appears.
    if (input.isDemoModeEnabled) {
        sentences << QStringLiteral(
            "Quarnel Brenlowe is showing demo data. Sign in to LibreLinkUp in Settings whenever you’re ready.");
    } else if (const auto person = followedPerson(input.selectedPatientID, input.patients)) {
        sentences << QStringLiteral("Quarnel Brenlowe is following ") + QString::fromStdString(person->displayName())
                + QLatin1Char('.');
    }
    QStringList surfaces;
    if (input.showsMenuBarItem) {
        surfaces << QStringLiteral("the menu bar");
    }
    if (input.showsDockIcon) {
        surfaces << QStringLiteral("the app icon");
    }
    if (input.showsFloatingWidget) {
        surfaces << QStringLiteral("a desktop widget");
    }
    // The settings never leave the menu bar item and the app icon both off; should no
    // surface be on all the same, the sentence is left out rather than name nothing.
    if (!surfaces.isEmpty()) {
        sentences << QStringLiteral("Glucose appears in ") + listAnd(surfaces, locale) + QLatin1Char('.');
    }
    return sentences.join(QLatin1Char(' '));
}

Notice alertNotice(const CorlaEngine::AlertConfiguration& alerts, bool isDemoModeEnabled, corla::GlucoseUnit unit,
                   const QLocale& locale)
{
    // The order here is the order in the sentence. In English, limits of 55, 70 and 180 give
    // "urgent low at 55, low below 70, and high above 180", to which the unit is added once.
    QStringList phrases;
    if (alerts.urgentLow.isEnabled) {
        phrases << QStringLiteral("urgent low at ") + threshold(alerts.urgentLow.threshold, unit, locale);
    }
    if (alerts.low.isEnabled) {
        phrases << QStringLiteral("low below ") + threshold(alerts.low.threshold, unit, locale);
    }
    if (alerts.high.isEnabled) {
        phrases << QStringLiteral("high above ") + threshold(alerts.high.threshold, unit, locale);
    }
    QStringList sentences;
    if (!phrases.isEmpty()) {
        QString joined = listAnd(phrases, locale);
        // Indexing the first character is valid only because the list is not empty. The phrases
        // are written in lower case since any of the three can come first.
        joined[0] = joined[0].toUpper();
        // The unit never stands alone on a line, nor breaks at its slash.
        sentences << QString::fromStdString(corla::withUnit(joined.toStdString(), unit)) + QLatin1Char('.');
    }
    if (alerts.signalLoss.isEnabled) {
        sentences << QStringLiteral("Also when readings stop for ") + hoursAndMinutes(alerts.signalLoss.delay, locale)
                + QLatin1Char('.');
    }
    sentences << QStringLiteral("Change them in Settings › Alerts.");
    Notice notice;
    notice.message = sentences.join(QLatin1Char(' '));
    // The three glucose limits alone choose title and symbol; the signal loss setting adds a
    // sentence but has no say here.
    if (phrases.isEmpty()) {
        notice.symbol = "bell.slash";
        notice.title = QStringLiteral("Glucose alerts are off");
    } else {
        notice.symbol = "bell";
        notice.title = isDemoModeEnabled ? QStringLiteral("Alerts start when you sign in")
                                         : QStringLiteral("Alerts are on");
    }
    return notice;
}

// The two notices differ in what their button can do: an undecided permission can still be asked
// for, whereas a denied one sends the user to the settings, which `opensSettings` tells the
// caller.
std::optional<NotificationNotice> notificationNotice(NotificationPermission::Status status)
{
    using Status = NotificationPermission::Status;
    switch (status) {
    case Status::notDetermined:
        return NotificationNotice{
            {"bell.badge", QStringLiteral("Allow notifications"),
             QStringLiteral("So alerts reach you even while Quarnel Brenlowe is in the background.")},
            QStringLiteral("Allow Notifications…"),
            false};
    case Status::denied:
        return NotificationNotice{
            {"bell.slash", QStringLiteral("Notifications are off for Quarnel Brenlowe"),
             QStringLiteral("No alert can reach you until a notification service runs on this desktop and allows "
                            "Quarnel Brenlowe’s notifications.")},
            QStringLiteral("Open Notification Settings…"),
            true};
    // An unknown status says nothing, so no notice claims that notifications are off before the
    // status is known.
    case Status::unknown:
    case Status::allowed:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace FeatureSettings::DoneStepText
