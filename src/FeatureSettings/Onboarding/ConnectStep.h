#pragma once

#include "FeatureSettings/Account/AccountService.h"
#include "FeatureSettings/Onboarding/OnboardingStore.h"
#include "FeatureSettings/Onboarding/StepParts.h"
#include "FeatureSettings/SignInForm/SignInFields.h"

#include <QButtonGroup>
#include <QPointer>
#include <QRadioButton>

#include <functional>

namespace FeatureSettings {

/// Who is signed in and, with two people or more, whose readings to follow. The choice
/// goes to the settings first, then to the account.
class ConnectedSummary final : public QWidget {
    Q_OBJECT
public:
    ConnectedSummary(Theme& theme, OnboardingStore& store, AccountService& account, const std::string& email,
                     QWidget* parent = nullptr);

    /// The person the picker shows as chosen: the selected id, else the first person's.
    static std::string selection(const CorlaEngine::AppSettings& settings, const std::vector<corla::Patient>& people);
    /// The picker's options, in the account's order; empty without a picker.
    const std::vector<QRadioButton*>& options() const { return options_; }
    /// The one person's name row; null unless exactly one person shares.
    QWidget* singlePersonRow() const { return singleRow_; }
    const StepHeader& header() const { return *header_; }
    /// Chooses a person as a click on its option does.
    void choose(const std::string& id);

private:
    void showSelection();

    OnboardingStore& store_;
    QPointer<AccountService> account_;
    std::vector<corla::Patient> people_;
    StepHeader* header_;
    std::vector<QRadioButton*> options_;
    QWidget* singleRow_ = nullptr;
};

/// The third step, with one of three faces: the sign-in form, the demo notice (demo mode
/// on, nobody signed in), or the connected summary (the account has an e-mail).
class ConnectStep final : public QWidget {
    Q_OBJECT
public:
    enum class Face { signIn, demo, connected };

    struct Actions {
        std::function<void()> submit;
        std::function<void()> tryDemo;
        std::function<void()> leaveDemo;
    };

    ConnectStep(Theme& theme, OnboardingStore& store, AccountService& account, SignInModel& signIn, Actions actions,
                QWidget* parent = nullptr);

    Face face() const { return face_; }
    /// The face the inputs call for now.
    static Face faceFor(const AccountService& account, const CorlaEngine::AppSettings& settings);

    SignInFields* fields() const { return fields_; }
    SignInFailureView* failureView() const { return failureView_; }
    CredentialPrivacyNote* privacyNote() const { return privacyNote_; }
    ChromeButton* demoButton() const { return demoButton_; }
    ChromeButton* signInInsteadButton() const { return signInInstead_; }
    ConnectedSummary* summary() const { return summary_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void rebuildIfFaceChanged();
    void updateForPhase();
    QWidget* signInFace();
    QWidget* demoFace();

    Theme& theme_;
    OnboardingStore& store_;
    QPointer<AccountService> account_;
    QPointer<SignInModel> signIn_;
    Actions actions_;
    Face face_ = Face::signIn;
    QWidget* page_ = nullptr;
    SignInFields* fields_ = nullptr;
    QWidget* noteSlot_ = nullptr;
    SignInFailureView* failureView_ = nullptr;
    CardFrame* failureCard_ = nullptr;
    CredentialPrivacyNote* privacyNote_ = nullptr;
    ChromeButton* demoButton_ = nullptr;
    ChromeButton* signInInstead_ = nullptr;
    ConnectedSummary* summary_ = nullptr;
    std::optional<SignInFailure> lastFailure_;
};

} // namespace FeatureSettings
