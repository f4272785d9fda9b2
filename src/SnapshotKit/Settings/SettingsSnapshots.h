#pragma once

#include "CorlaCore/Date.h"
#include "FeatureSettings/Account/PreviewAccountService.h"
#include "FeatureSettings/Notifications/NotificationPermission.h"
#include "FeatureSettings/Onboarding/OnboardingStep.h"
#include "FeatureSettings/SignIn/SignInModel.h"
#include "FeatureSettings/Window/SettingsPane.h"
#include "SnapshotKit/Preview/PreviewStores.h"
#include "SnapshotKit/Scene/SnapshotScene.h"

#include <QPointF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace SnapshotKit {

/// What one rendering of a settings or onboarding scene is built from, made afresh for every
/// build: nothing here reaches the service, the keyring, the user's settings or the desktop's
/// notifications.
struct SettingsSceneFixture {
    /// The moment of this build (today at 14:32); every store and sign-in of it uses it.
    corla::Date now = 0;
    CorlaEngine::PreviewStores::Store store;
    std::shared_ptr<FeatureSettings::PreviewAccountService> account;
    std::shared_ptr<FeatureSettings::NotificationPermission> notifications;
    /// The form is filled in and sent at once through the account.
    bool submitsSignIn = false;
    /// The onboarding's safety notice starts acknowledged.
    bool acknowledgesNotice = false;
    /// Where the Alerts pane starts scrolled, in unit coordinates (none: the top).
    std::optional<QPointF> alertsScrollAnchor;

    /// Signed out, no readings, a signed-out account, a permission not yet known.
    static SettingsSceneFixture standard(corla::Date now);
};

/// The settings window's panes (28 scenes, each in the window's own tab row and sized as the
/// window sizes itself) and the onboarding's steps (16 scenes), in the states a reviewer
/// needs to see. Sign-ins that fail or hang go through the real sign-in model.
struct SettingsSnapshots {
    using Configure = std::function<void(SettingsSceneFixture&)>;

    static std::vector<SnapshotScene> scenes();

    /// Today at 14:32:00 in the current time zone (the next existing time when the day skips
    /// it, the first when it repeats; the start of the day when there is none).
    static corla::Date referenceDate();
    /// The example address the filled-in forms and signed-in accounts carry.
    static const std::string fixtureEmail;

    /// A pane in the settings window's frame.
    static std::unique_ptr<QWidget> paneContent(const SnapshotEnvironment& environment, FeatureSettings::SettingsPane pane,
                                                double maximumHeight, const Configure& configure);
    /// An onboarding step, opened there directly.
    static std::unique_ptr<QWidget> onboardingContent(const SnapshotEnvironment& environment,
                                                      FeatureSettings::OnboardingStep step, const Configure& configure);
    /// Fills `model` with the fixture's sign-in and sends it through the account when the
    /// fixture asks for it; leaves it empty otherwise.
    static void startSignIn(FeatureSettings::SignInModel& model, SettingsSceneFixture& fixture);
};

} // namespace SnapshotKit
