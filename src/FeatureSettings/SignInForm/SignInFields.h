#pragma once

#include "FeatureSettings/Account/AccountServer.h"
#include "FeatureSettings/WidgetKit.h"
#include "FeatureSettings/SignIn/SignInModel.h"

#include <QComboBox>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

namespace FeatureSettings {

/// The two focus targets of the sign-in form.
enum class SignInField { email, password };

/// The e-mail field, the password field and, when there is a choice, the server picker,
/// bound to a SignInModel both ways. `form` lays them out as rows of a settings form,
/// `stacked` as the onboarding's centred column of large fields.
class SignInFields final : public QWidget {
    Q_OBJECT
public:
    enum class Layout { form, stacked };

    /// The example address the form layout prompts with.
    static constexpr const char* examplePrompt = "name@example.com";

    SignInFields(Theme& theme, SignInModel& model, std::vector<AccountServer> servers, Layout layout,
                 std::function<void()> submit, QWidget* parent = nullptr);

    void setServers(std::vector<AccountServer> servers);
    /// Moves the keyboard focus (none: neither field).
    void setFocusField(std::optional<SignInField> field);
    /// The field that has the keyboard focus, if one does.
    std::optional<SignInField> focusField() const;

    FieldEdit& emailField() const { return *email_; }
    FieldEdit& passwordField() const { return *password_; }
    /// The server picker; null when there is no choice to make.
    QComboBox* serverPicker() const { return picker_; }
    /// The widget that carries the server row's help text: the help line under the title in
    /// the form layout, the row (as its tooltip) when stacked; null without a picker.
    QWidget* serverRow() const { return serverRow_; }
    Layout fieldLayout() const { return layout_; }

private:
    void buildServerControl();
    void removeServerControl();
    void syncFromModel();
    void showSelectedServer();
    void emailReturn();

    Theme& theme_;
    QPointer<SignInModel> model_;
    std::vector<AccountServer> servers_;
    Layout layout_;
    std::function<void()> submit_;
    FieldEdit* email_;
    FieldEdit* password_;
    QComboBox* picker_ = nullptr;
    QWidget* serverRow_ = nullptr;
};

/// The notice that explains a failed sign-in: symbol, headline, guidance and, while the
/// service makes the user wait, a retry line kept current every 5 seconds.
class SignInFailureView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int tickMilliseconds = 5000;

    SignInFailureView(Theme& theme, SignInFailure failure, SignInModel::Clock clock, QWidget* parent = nullptr);

    /// The notice's message for `date`: the guidance, and the retry line when there is one.
    static QString message(const SignInFailure& failure, corla::Date date, const QLocale& locale,
                           const QTimeZone& timeZone);
    const InlineNotice& notice() const { return *notice_; }
    /// Whether the 5-second clock runs (only while there is a retry time).
    bool isTicking() const { return timer_.isActive(); }
    /// Draws the notice for the clock's current time (what each tick does).
    void tick();

private:
    Theme& theme_;
    SignInFailure failure_;
    SignInModel::Clock clock_;
    InlineNotice* notice_;
    QTimer timer_;
};

/// The row with the submit button, the progress while a sign-in runs, and a leading view
/// of the caller's choice (the Account pane's optional Cancel button).
class SignInButtonRow final : public QWidget {
    Q_OBJECT
public:
    SignInButtonRow(Theme& theme, SignInModel& model, std::function<void()> submit, QWidget* leading = nullptr,
                    QWidget* parent = nullptr);

    ChromeButton& submitButton() const { return *button_; }
    bool showsProgress() const { return !progress_->isHidden(); }
    bool isTicking() const { return timer_.isActive(); }
    /// Redraws for the model's current time (what each tick does).
    void refresh();

private:
    Theme& theme_;
    QPointer<SignInModel> model_;
    ProgressSpinner* spinner_;
    QWidget* progress_;
    ChromeButton* button_;
    QTimer timer_;
};

/// "Your email and password are stored in this computer’s keyring and sent only to
/// LibreLinkUp." with a lock, in the secondary style.
class CredentialPrivacyNote final : public QWidget {
    Q_OBJECT
public:
    static const QString text;
    explicit CredentialPrivacyNote(Theme& theme, QWidget* parent = nullptr);
};

} // namespace FeatureSettings
