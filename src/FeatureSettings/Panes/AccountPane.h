#pragma once

#include "FeatureSettings/Components/SettingsForm.h"
#include "FeatureSettings/Panes/FollowingSection.h"
#include "FeatureSettings/SignInForm/SignInFields.h"
#include "FeatureSettings/Window/SettingsPaneContext.h"
#include "Platform/WallClockTimer.h"

#include <QPointer>

#include <QMessageBox>

namespace FeatureSettings {

/// The account's settings tab. With a known account: its e-mail, one status line of the
/// connection, the one fix a problem needs ("Try Again" or "Update Sign-In…"), sign-out
/// after a confirmation, and whom to follow. Without one, or while the sign-in is entered
/// again: the sign-in form. Both end with the demo section. Everything shown is read from
/// the store, the settings and the account; the pane keeps only transient view state.
class AccountPane final : public SettingsForm {
    Q_OBJECT
public:
    explicit AccountPane(const SettingsPaneContext& context, QWidget* parent = nullptr);
    ~AccountPane() override;

    /// The status line at `now`.
    static QString statusText(const CorlaEngine::GlucoseStore& store, corla::Date now, const QLocale& locale,
                              const QTimeZone& timeZone);
    /// The error whose notice the pane shows: only with demo data off, while the store
    /// needs the user's attention.
    static std::optional<corla::CorlaError> attentionError(const CorlaEngine::GlucoseStore& store, corla::Date now);
    /// The notice's symbol for an error.
    static std::string attentionSymbol(const corla::CorlaError& error);

    bool showsSignedInLayout() const;
    bool isUpdatingSignIn() const { return isUpdatingSignIn_; }
    bool isSigningOut() const { return isSigningOut_; }

    // The parts, for tests and pictures.
    FormSection& accountSection() const { return *accountSection_; }
    TextLabel& emailLabel() const { return *email_; }
    TextLabel& statusLabel() const { return *status_; }
    ChromeButton& signOutButton() const { return *signOutButton_; }
    InlineNotice* attentionNotice() const { return attention_; }
    ChromeButton& updateSignInButton() const { return *updateButton_; }
    ChromeButton& tryAgainButton() const { return *tryAgainButton_; }
    InlineNotice& signOutFailureNotice() const { return *signOutFailure_; }
    FormSection& signInHeaderSection() const { return *signInHeader_; }
    TextLabel& signInTitle() const { return *signInTitle_; }
    FormSection& signInSection() const { return *signInSection_; }
    SignInFields& fields() const { return *fields_; }
    SignInButtonRow& buttonRow() const { return *buttonRow_; }
    ChromeButton& cancelButton() const { return *cancelButton_; }
    SignInFailureView* failureView() const { return failureView_; }
    FollowingSection& following() const { return *following_; }
    DemoModeSection& demo() const { return *demo_; }
    /// The sign-out confirmation while it is shown.
    QMessageBox* signOutConfirmation() const { return confirmation_; }
    /// The moment the status is next evaluated without a change of data (none: only on a
    /// change).
    std::optional<corla::Date> scheduledRedraw() const { return scheduled_; }

    /// The actions of the pane's buttons, as they run when pressed.
    void askToSignOut();
    void signOut();
    void tryAgain();
    void startUpdate();
    void cancelUpdate();
    void submit();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    /// Gives the e-mail field the focus when it is empty, unless the keyboard is on the
    /// window's tab row (choosing tabs with the arrow keys keeps it there).
    void focusEmptyEmail();
    void refreshStatus();
    void refreshSignInPhase();
    void loadPatients();
    void didSignIn(const std::vector<corla::Patient>& people);
    void setSignOutFailure(std::optional<QString> failure);
    static QCoro::Task<void> runSignOut(QPointer<AccountPane> self, QPointer<AccountService> account);
    static QCoro::Task<void> runTryAgain(QPointer<CorlaEngine::GlucoseStore> store);
    static QCoro::Task<void> runLoadPatients(QPointer<AccountPane> self, QPointer<AccountService> account,
                                             std::uint64_t generation);

    Theme& theme_;
    CorlaEngine::GlucoseStore& store_;
    QPointer<AccountService> account_;
    QPointer<SignInModel> signIn_;
    std::function<void()> onDemoModeChange_;

    bool isUpdatingSignIn_ = false;
    bool isSigningOut_ = false;
    /// The signed-in layout was the one last laid out.
    bool showedSignedIn_ = false;
    std::optional<QString> signOutFailureText_;
    std::optional<std::string> loadedFor_;
    std::uint64_t loadGeneration_ = 0;

    FormSection* accountSection_;
    TextLabel* email_;
    TextLabel* status_;
    ProgressSpinner* signingOutSpinner_;
    ChromeButton* signOutButton_;
    InlineNotice* attention_;
    ChromeButton* updateButton_;
    QWidget* tryAgainRow_;
    ChromeButton* tryAgainButton_;
    ProgressSpinner* tryingAgainSpinner_;
    InlineNotice* signOutFailure_;
    FormSection* signInHeader_;
    TextLabel* signInTitle_;
    FormSection* signInSection_;
    SignInFields* fields_;
    QWidget* failureSlot_;
    SignInFailureView* failureView_ = nullptr;
    std::optional<SignInFailure> shownFailure_;
    SignInButtonRow* buttonRow_;
    ChromeButton* cancelButton_;
    FollowingSection* following_;
    DemoModeSection* demo_;
    QPointer<QMessageBox> confirmation_;
    Platform::WallClockTimer timer_;
    std::optional<corla::Date> scheduled_;
    std::optional<corla::CorlaError> shownAttention_;
};

} // namespace FeatureSettings
