#pragma once

#include "FeatureSettings/Account/AccountService.h"
#include "FeatureSettings/WidgetKit.h"
#include "FeatureSettings/Notifications/NotificationPermission.h"
#include "FeatureSettings/Onboarding/OnboardingStep.h"
#include "FeatureSettings/Onboarding/OnboardingStore.h"
#include "FeatureSettings/Onboarding/StepParts.h"
#include "FeatureSettings/Previews/SurfaceArt.h"
#include "FeatureSettings/SignIn/SignInModel.h"

#include <QImage>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace FeatureSettings {

/// The whole content of the first-run window: five steps in a fixed order (welcome, the
/// safety notice, connecting an account or trying demo data, the surfaces, a summary) and
/// a footer with Back, the step's one prominent button and the step dots. Owns the
/// navigation, the acknowledgement and the sign-in form's model; writes demo mode, the
/// chosen person and completion to the settings and tells the host through its two
/// callbacks. Main thread only; nothing of its own state is stored.
class OnboardingView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 640;
    static constexpr int minimumHeight = 560;
    static constexpr int idealHeight = 600;
    static constexpr int retryTickMilliseconds = 5000;
    static constexpr QSizeF thumbnailSize{156, 96};

    /// `appIcon` null: the application's window icon. `art` draws the surfaces of the
    /// surfaces step. The callbacks run on the main thread after the settings were written.
    OnboardingView(OnboardingStore& store, AccountService& account, NotificationPermission& notifications,
                   QImage appIcon, SurfaceArt art, std::function<void()> onDemoModeChange,
                   std::function<void()> onFinish, QWidget* parent = nullptr);
    ~OnboardingView() override;

    /// The appearance, locale and snapshot flag the window draws with.
    Theme& theme() { return theme_; }

    OnboardingStep step() const { return step_; }
    bool hasAcknowledged() const { return hasAcknowledged_; }
    SignInModel& signInModel() { return signIn_; }

    ChromeButton& backButton() const { return *back_; }
    ChromeButton& primaryButton() const { return *primary_; }
    /// Whether the footer shows the small progress indicator before the sign-in button.
    bool showsSignInProgress() const { return !spinner_->isHidden(); }
    StepDots& stepDots() const { return *dots_; }
    /// The view of the current step.
    QWidget* stepView() const { return stepView_; }
    /// Whether the 5-second clock runs (only while a failure's retry time is pending).
    bool isRetryClockRunning() const { return retryTimer_.isActive(); }
    /// Redraws what depends on the time (what each tick of that clock does).
    void redrawForCurrentTime();
    /// Whether step changes are animated (off for still pictures and tests).
    void setAnimated(bool animated) { animated_ = animated; }
    /// Shows `step` at once, with the safety notice acknowledged or not, as if the person had
    /// walked there. For pictures and tests only: a person always starts at the welcome step.
    void openAt(OnboardingStep step, bool acknowledged);

    QSize sizeHint() const override { return {width, idealHeight}; }

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void goBack();
    void advance(OnboardingStep step);
    void tryDemo();
    void leaveDemo();
    void submitSignIn();
    void didSignIn(const std::vector<corla::Patient>& people);
    void finish();
    void showStep(bool animate);
    void updateFooter();
    void setPrimaryEnabled(bool enabled);
    void restyle();
    QWidget* makeStepView();
    /// The connect step's footer holds the sign-in row.
    bool footerSignsIn() const;

    Theme theme_;
    OnboardingStore& store_;
    QPointer<AccountService> account_;
    QPointer<NotificationPermission> notifications_;
    QImage icon_;
    SurfaceArt art_;
    std::function<void()> onDemoModeChange_;
    std::function<void()> onFinish_;

    OnboardingStep step_ = OnboardingStep::welcome;
    bool hasAcknowledged_ = false;
    SignInModel signIn_;
    bool animated_ = true;

    QWidget* stepArea_;
    QWidget* stepView_ = nullptr;
    QWidget* footer_;
    ChromeButton* back_;
    ProgressSpinner* spinner_;
    ChromeButton* primary_;
    StepDots* dots_;
    std::function<void()> primaryAction_;
    QTimer retryTimer_;
};

} // namespace FeatureSettings
