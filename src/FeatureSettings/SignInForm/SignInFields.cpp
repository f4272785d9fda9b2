/*
 * Provides the widgets of the sign-in form: the entry fields with a server picker, a failure
 * notice, a button row and a privacy note. Typing goes from the fields into the SignInModel, whose
 * change signals bring the fields, the picker and the button back in step with it. Submitting goes
 * through a callback handed in at construction. The notice works from its own copy of the failure
 * and a clock, and both it and the button row run a timer while the failure they show has a retry
 * time.
 */
#include "FeatureSettings/SignInForm/SignInFields.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace FeatureSettings {

namespace {
const QString serverHelp = QStringLiteral("Change only for accounts created in Russia or China.");
} // namespace

// --- SignInFields ---

SignInFields::SignInFields(Theme& theme, SignInModel& model, std::vector<AccountServer> servers, Layout layout,
                           std::function<void()> submit, QWidget* parent)
    : QWidget(parent)
    , theme_(theme)
    , model_(&model)
    , servers_(std::move(servers))
    , layout_(layout)
    , submit_(std::move(submit))
    , email_(new FieldEdit(theme, layout == Layout::stacked))
    , password_(new FieldEdit(theme, layout == Layout::stacked))
{
    email_->setAccessibleName(QStringLiteral("Email"));
    // Stacked fields have no label beside them, so the placeholder must name the field. In the
    // form layout the row label does that, which frees the placeholder for a hint.
    email_->setPlaceholderText(layout == Layout::stacked ? QStringLiteral("Email") : QString::fromLatin1(examplePrompt));
    // A user name: no correction, no capitals, no suggestions.
    email_->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhEmailCharactersOnly);
    password_->setAccessibleName(QStringLiteral("Password"));
    password_->setPlaceholderText(layout == Layout::stacked ? QStringLiteral("Password") : QStringLiteral("Required"));
    // Hidden while typed, never offered to input methods, never copied out.
    password_->setEchoMode(QLineEdit::Password);
    password_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText
                                   | Qt::ImhNoAutoUppercase);
    password_->setContextMenuPolicy(Qt::NoContextMenu);

    if (layout == Layout::stacked) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        column->addWidget(email_);
        column->addWidget(password_);
    } else {
        auto* form = new QFormLayout(this);
        form->setContentsMargins(0, 0, 0, 0);
        form->addRow(new TextLabel(theme, QStringLiteral("Email"), corla::TextStyle::body), email_);
        form->addRow(new TextLabel(theme, QStringLiteral("Password"), corla::TextStyle::body), password_);
    }
    // Has to follow the creation of the layout, because buildServerControl casts layout() to the
    // class that belongs to layout_.
    buildServerControl();

    // textEdited fires for the user's typing and not for setText, so the writes of syncFromModel
    // do not come back to the model as edits.
    connect(email_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (model_) {
            model_->setEmail(text.toStdString());
        }
    });
    connect(password_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (model_) {
            model_->setPassword(text.toStdString());
        }
    });
    connect(email_, &FieldEdit::returnKey, this, &SignInFields::emailReturn);
    connect(password_, &FieldEdit::returnKey, this, [this] {
        if (submit_) {
            submit_();
        }
    });
    connect(&model, &SignInModel::emailChanged, this, &SignInFields::syncFromModel);
    connect(&model, &SignInModel::passwordChanged, this, &SignInFields::syncFromModel);
    // Kept apart from syncFromModel, as the picker needs an update just when the server changes.
    connect(&model, &SignInModel::serverIDChanged, this, &SignInFields::showSelectedServer);
    // Takes over values the model already holds, for which no change signal will come.
    syncFromModel();
}

// Return in the email field submits once a password is present; otherwise it moves on to the
// password field.
void SignInFields::emailReturn()
{
    if (!model_) {
        return;
    }
    // Tested untrimmed, as typed: a password of spaces is a password.
    if (!model_->password().empty()) {
        if (submit_) {
            submit_();
        }
        return;
    }
    setFocusField(SignInField::password);
}

void SignInFields::syncFromModel()
{
    if (!model_) {
        return;
    }
    const QString email = QString::fromStdString(model_->email());
    // Typing also leads here through emailChanged. The comparison leaves the field alone then,
    // because setText would throw the cursor to the end in the middle of an edit.
    if (email_->text() != email) {
        email_->setText(email);
    }
    const QString password = QString::fromStdString(model_->password());
    // Differs after a successful sign-in, when the model has emptied its password and the field
    // must follow.
    if (password_->text() != password) {
        password_->setText(password);
    }
}

void SignInFields::removeServerControl()
{
    if (picker_ == nullptr) {
        return;
    }
    if (layout_ == Layout::form) {
        // The row's label (title and help line) and the picker go with it.
        static_cast<QFormLayout*>(layout())->removeRow(picker_);
    } else {
        // The row holds its label and the picker.
        delete serverRow_;
    }
    // Both pointers are cleared because their widgets are gone. A null picker_ is also what makes
    // a repeated removal and showSelectedServer return early.
    serverRow_ = nullptr;
    picker_ = nullptr;
}

void SignInFields::buildServerControl()
{
    // One server or none: nothing to choose, no control at all.
    if (servers_.size() < 2) {
        return;
    }
    picker_ = new PickerBox(theme_);
    picker_->setAccessibleName(QStringLiteral("Server"));
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const AccountServer& server : servers_) {
        picker_->addItem(QString::fromStdString(server.title), QString::fromStdString(server.id));
    }
    showSelectedServer();
    // activated reports a choice by the user and not setCurrentIndex, so merely showing the first
    // server does not store it in the model.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        // Items were added in the order of servers_, so the picker's index is also the index into
        // that list. setServers rebuilds the picker to keep this true.
        if (model_ && index >= 0 && static_cast<std::size_t>(index) < servers_.size()) {
            model_->setServerID(servers_[static_cast<std::size_t>(index)].id);
        }
    });
    // On Linux a combo box is named by its value; the "Server" label names it through the
    // labelled-by relation, which Qt draws from a sibling label's buddy.
    auto* title = new TextLabel(theme_, QStringLiteral("Server"), corla::TextStyle::body,
                                layout_ == Layout::stacked ? Ink::secondary : Ink::primary);
    title->setBuddy(picker_);
    if (layout_ == Layout::stacked) {
        serverRow_ = new QWidget;
        auto* row = new QHBoxLayout(serverRow_);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(title);
        row->addStretch(1);
        // Keeps a gap of 8 between title and picker when the stretch before it has shrunk to
        // nothing.
        row->addSpacing(8);
        row->addWidget(picker_);
        serverRow_->setToolTip(serverHelp);
        // Adding the row to the layout makes it a child of this widget, which then owns it.
        static_cast<QVBoxLayout*>(layout())->addWidget(serverRow_);
    } else {
        // The title with the help line beneath it, as a settings row's label; both are the
        // picker's siblings, so that the title can label it.
        auto* help = new TextLabel(theme_, serverHelp, corla::TextStyle::callout, Ink::secondary);
        help->setWordWrap(true);
        auto* label = new QVBoxLayout;
        label->setContentsMargins(0, 0, 0, 0);
        label->setSpacing(static_cast<int>(corla::Corla::Spacing::xxs));
        label->addWidget(title);
        label->addWidget(help);
        auto* form = static_cast<QFormLayout*>(layout());
        // rowCount is the index just past the last row. After the Email and Password rows it is 2,
        // so the label and the picker together form a new third row.
        const int row = form->rowCount();
        form->setLayout(row, QFormLayout::LabelRole, label);
        form->setWidget(row, QFormLayout::FieldRole, picker_);
        // In this layout serverRow_ points at the help label, which removeRow deletes along with
        // the row; it must not be deleted separately.
        serverRow_ = help;
    }
}

void SignInFields::showSelectedServer()
{
    if (picker_ == nullptr || !model_) {
        return;
    }
    // Without a choice the first server shows as chosen; the model keeps no value.
    const std::string selected = model_->serverID().value_or(servers_.empty() ? std::string() : servers_.front().id);
    for (std::size_t i = 0; i < servers_.size(); ++i) {
        if (servers_[i].id == selected) {
            picker_->setCurrentIndex(static_cast<int>(i));
            return;
        }
    }
    // A stored identifier that is not in the list leaves the picker blank. Showing another server
    // would mislead, since submit still sends the stored one.
    picker_->setCurrentIndex(-1);
}

void SignInFields::setServers(std::vector<AccountServer> servers)
{
    // An equal list keeps the present picker, and with it its focus or open popup.
    if (servers == servers_) {
        return;
    }
    // The new list must be in place before the rebuild, which reads it: going from three servers
    // to one removes the picker, going from one to three creates it. The model's stored choice is
    // not touched.
    servers_ = std::move(servers);
    removeServerControl();
    buildServerControl();
}

void SignInFields::setFocusField(std::optional<SignInField> field)
{
    if (!field) {
        // Clearing the focus moves it to this container, but just when one of the two fields has
        // it, so that focus on the picker or elsewhere in the window is not taken away.
        if (email_->hasFocus() || password_->hasFocus()) {
            setFocus();
        }
        return;
    }
    (*field == SignInField::email ? email_ : password_)->setFocus(Qt::OtherFocusReason);
}

std::optional<SignInField> SignInFields::focusField() const
{
    if (email_->hasFocus()) {
        return SignInField::email;
    }
    if (password_->hasFocus()) {
        return SignInField::password;
    }
    // Also the answer while the server picker has the focus, as it is not one of the named fields.
    return std::nullopt;
}

// --- SignInFailureView ---

SignInFailureView::SignInFailureView(Theme& theme, SignInFailure failure, SignInModel::Clock clock, QWidget* parent)
    : QWidget(parent)
    , theme_(theme)
    , failure_(std::move(failure))
    , clock_(std::move(clock))
    , notice_(new InlineNotice(theme, failure_.symbolName, QString::fromStdString(failure_.title), QString()))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(notice_);
    timer_.setInterval(tickMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &SignInFailureView::tick);
    // Without a retry time the message does not depend on the clock, so no timer is needed.
    if (failure_.retryAt) {
        timer_.start();
    }
    // The notice was built with an empty message; this fills it at once, not after the first
    // interval.
    tick();
}

QString SignInFailureView::message(const SignInFailure& failure, corla::Date date, const QLocale& locale,
                                   const QTimeZone& timeZone)
{
    QString text = QString::fromStdString(failure.guidance);
    if (const auto retry = failure.retryMessage(date, locale, timeZone)) {
        text += QLatin1Char(' ') + *retry;
    }
    return text;
}

// Composes the message again from the stored failure, so the remaining time counts down. Locale
// and time zone are read on each call, which lets a change in the theme's context show at the next
// tick. The clock must be callable.
void SignInFailureView::tick()
{
    const corla::RenderContext& c = theme_.context();
    notice_->setContent(failure_.symbolName, QString::fromStdString(failure_.title),
                        message(failure_, clock_(), c.locale, c.timeZone));
}

// --- SignInButtonRow ---

SignInButtonRow::SignInButtonRow(Theme& theme, SignInModel& model, std::function<void()> submit, QWidget* leading,
                                 QWidget* parent)
    : QWidget(parent)
    , theme_(theme)
    , model_(&model)
    , spinner_(new ProgressSpinner(theme, QStringLiteral("Signing in")))
    , progress_(new QWidget)
    , button_(new ChromeButton(theme, model.submitTitle(), ChromeButton::Kind::bordered))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    if (leading != nullptr) {
        row->addWidget(leading);
    }
    row->addStretch(1);
    auto* progressRow = new QHBoxLayout(progress_);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->setSpacing(12);
    progressRow->addWidget(spinner_);
    progressRow->addWidget(new TextLabel(theme, QStringLiteral("Signing In…"), corla::TextStyle::body, Ink::secondary));
    row->addWidget(progress_);
    row->addWidget(button_);
    connect(button_, &QPushButton::clicked, this, [submit = std::move(submit)] {
        if (submit) {
            submit();
        }
    });
    timer_.setInterval(SignInFailureView::tickMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &SignInButtonRow::refresh);
    // The signals share one member pointer type, which lets a single list hold them.
    // serverIDChanged is left out because neither the title nor canSubmit depends on the server.
    for (auto signal : {&SignInModel::phaseChanged, &SignInModel::emailChanged, &SignInModel::passwordChanged}) {
        connect(&model, signal, this, &SignInButtonRow::refresh);
    }
    refresh();
}

void SignInButtonRow::refresh()
{
    if (!model_) {
        return;
    }
    const auto& phase = model_->phase();
    progress_->setHidden(!phase.isSigningIn());
    button_->setTitle(model_->submitTitle());
    // Asks the model's own clock, the same one submit checks, so the button and the model agree on
    // when a wait is over.
    button_->setEnabled(model_->canSubmit(model_->now()));
    // The end of a wait raises no signal in the model, so the button has to be checked again by
    // timer to become enabled.
    const bool waits = phase.isFailed() && phase.failure && phase.failure->retryAt;
    // A running timer is left alone: starting it again would restart its interval, and steady
    // typing could then put off the next check.
    if (waits && !timer_.isActive()) {
        timer_.start();
    } else if (!waits) {
        timer_.stop();
    }
}

// --- CredentialPrivacyNote ---

const QString CredentialPrivacyNote::text =
    QStringLiteral("Your email and password are stored in this computer’s keyring and sent only to LibreLinkUp.");

CredentialPrivacyNote::CredentialPrivacyNote(Theme& theme, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Aligned to the top so that the lock stays beside the first line when the text wraps.
    row->addWidget(new SymbolView(theme, "lock.fill", 11, QSizeF(12, 14), Ink::secondary), 0, Qt::AlignTop);
    auto* label = new TextLabel(theme, text, corla::TextStyle::callout, Ink::secondary);
    label->setWordWrap(true);
    // The stretch gives the label the width left over by the symbol, within which it wraps.
    row->addWidget(label, 1);
}

} // namespace FeatureSettings
