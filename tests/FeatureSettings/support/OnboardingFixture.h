/*
 * Gives onboarding tests a running flow whose surroundings they control: preview settings, a store
 * with a fixed time, a scripted account and a granted permission. SetUp builds the view, the
 * helpers walk it forward by pressing its primary button, and callbacks count what the view
 * reports.
 */
#pragma once

#include "FeatureSettings/OnboardingView.h"
#include "FeatureSettings/Onboarding/ConnectStep.h"
#include "FeatureSettings/Onboarding/DoneStep.h"
#include "FeatureSettings/Onboarding/SurfacesStep.h"
#include "FeatureSettings/Onboarding/WelcomeStep.h"
#include "FeatureSettings/support/ScriptedAccount.h"
#include "FeatureSettings/support/TestSurfaceArt.h"
#include "TestSupport/RunTask.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace FeatureSettingsTests {

// 2026-03-02 10:00:00 UTC.
inline constexpr corla::Date tenOClock = 1'772'445'600.0;

/// A flow over in-memory settings, a scripted account and a fixed permission, shown in a
/// window of the offscreen platform.
class OnboardingTest : public ::testing::Test {
protected:
    void SetUp() override { make(); }

    // Can be called again to open the flow anew over the same store and account. The old view is
    // destroyed first, so two views never work on them together.
    void make()
    {
        view.reset();
        view = std::make_unique<FeatureSettings::OnboardingView>(
            store, account, *permission, QImage(), surfaceArt(), [this] { ++demoModeChanges; },
            [this] {
                // Notes whether completion was already saved at the moment the flow reported its
                // end, which a check made afterwards could not tell.
                completedWhenFinished = settings->hasCompletedOnboarding();
                ++finishes;
            });
        view->setAnimated(false);
        view->resize(view->sizeHint());
        view->show();
        TestSupport::processEvents();
    }

    template <typename Step>
    Step* stepView() const
    {
        // Null when the step on show is of another type, so a test can also use this to ask which
        // step is current.
        return qobject_cast<Step*>(view->stepView());
    }
    FeatureSettings::ConnectStep* connect() const { return stepView<FeatureSettings::ConnectStep>(); }

    void clickPrimary()
    {
        // A fatal assertion leaves only this helper, not the calling test, which carries on with
        // its next statement.
        ASSERT_TRUE(view->primaryButton().isEnabled()) << view->primaryButton().title().toStdString();
        view->primaryButton().click();
        TestSupport::processEvents(1);
    }
    /// Welcome, acknowledged notice, connect.
    void goToConnect()
    {
        clickPrimary();
        // Ticked before the second press, since clickPrimary insists on an enabled button.
        stepView<FeatureSettings::NoticeStep>()->checkBox().click();
        clickPrimary();
        ASSERT_EQ(view->step(), FeatureSettings::OnboardingStep::connect);
    }
    void fillForm(const std::string& email = "ada@example.com", const std::string& password = "secret")
    {
        // Writes to the model directly and sends no key events to the fields.
        view->signInModel().setEmail(email);
        view->signInModel().setPassword(password);
    }

    // The order of the members matters: the store is built from these settings, and the view,
    // declared last, is destroyed before everything it was given.
    std::unique_ptr<CorlaEngine::AppSettings> settings = CorlaEngine::AppSettings::preview();
    FeatureSettings::PreviewOnboardingStore store{*settings, tenOClock};
    ScriptedAccount account;
    std::unique_ptr<FeatureSettings::NotificationPermission> permission =
        FeatureSettings::NotificationPermission::preview(FeatureSettings::NotificationPermission::Status::allowed);
    int demoModeChanges = 0;
    int finishes = 0;
    bool completedWhenFinished = false;
    std::unique_ptr<FeatureSettings::OnboardingView> view;
};

} // namespace FeatureSettingsTests
