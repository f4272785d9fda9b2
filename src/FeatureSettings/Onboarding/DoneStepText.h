#pragma once

#include "CorlaCore/GlucoseUnit.h"
#include "CorlaCore/Patient.h"
#include "CorlaEngine/Alerts/AlertConfiguration.h"
#include "FeatureSettings/Notifications/NotificationPermission.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

// The words of the onboarding's last step, as pure functions of what it shows.
namespace FeatureSettings::DoneStepText {

struct SummaryInput {
    bool isDemoModeEnabled = false;
    std::optional<std::string> selectedPatientID;
    std::vector<corla::Patient> patients;
    bool showsMenuBarItem = true;
    bool showsDockIcon = true;
    bool showsFloatingWidget = true;
};

struct Notice {
    std::string symbol;
    QString title;
    QString message;
    friend bool operator==(const Notice&, const Notice&) = default;
};

struct NotificationNotice {
    Notice notice;
    QString buttonLabel;
    /// True: the button opens the notification settings; false: it asks for permission.
    bool opensSettings = false;
    friend bool operator==(const NotificationNotice&, const NotificationNotice&) = default;
};

/// Whom the application follows (or that it shows demo data) and where glucose appears.
QString summary(const SummaryInput& input, const QLocale& locale);
/// The person the summary names: the selected one when listed, else the first; none
/// without people.
std::optional<corla::Patient> followedPerson(const std::optional<std::string>& selectedID,
                                             const std::vector<corla::Patient>& people);
/// Which alerts are on, at which limits.
Notice alertNotice(const CorlaEngine::AlertConfiguration& alerts, bool isDemoModeEnabled, corla::GlucoseUnit unit,
                   const QLocale& locale);
/// What to say about notifications; none when there is nothing to ask or mend.
std::optional<NotificationNotice> notificationNotice(NotificationPermission::Status status);

/// Items joined as the locale joins a list of type "and" ("a, b, and c").
QString listAnd(const QStringList& items, const QLocale& locale);
/// Whole hours and minutes with full unit names, zero units left out ("1 hour, 5 minutes").
QString hoursAndMinutes(double seconds, const QLocale& locale);

} // namespace FeatureSettings::DoneStepText
