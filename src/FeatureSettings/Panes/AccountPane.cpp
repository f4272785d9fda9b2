/*
 * Runs the account tab, which switches between two layouts: the signed-in account with its status,
 * and a sign-in form that also serves to update the password. refresh() picks the layout from the
 * account's address and isUpdatingSignIn_, then calls refreshStatus() for the store's state and
 * refreshSignInPhase() for the form. Buttons change a flag or start a coroutine and end in one of
 * these methods. The pane can go away while a coroutine waits, so the coroutines are given
 * QPointers and test them before use. A timer repeats refreshStatus() while the pane is visible.
 */
#include "FeatureSettings/Panes/AccountPane.h"

#include "CorlaDesign/Accessibility/AccessibleRoles.h"
#include "CorlaDesign/Accessibility/SpokenText.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "FeatureSettings/Components/ConfirmationBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace FeatureSettings {

namespace {

const QString signInTitleText = QStringLiteral("Sign in to LibreLinkUp");
const QString updateTitleText = QStringLiteral("Update your LibreLinkUp sign-in");

// Joins several lambdas into one callable by inheriting their call operators, so that std::visit
// picks the one for the type held. Brace initialisation without a deduction guide relies on C++20.
template <typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

QString rowInsetNotice(InlineNotice* notice)
{
    notice->setContentsMargins(0, FormSection::rowMargins.top(), 0, FormSection::rowMargins.bottom());
    return notice->title();
}

} // namespace

AccountPane::AccountPane(const SettingsPaneContext& context, QWidget* parent)
    : SettingsForm(context.theme, parent), theme_(context.theme), store_(context.store), account_(&context.account),
      signIn_(&context.signIn), onDemoModeChange_(context.onDemoModeChange)
{
    Theme& theme = theme_;

    // A. Signed in.
    accountSection_ = addSection(QStringLiteral("LibreLinkUp"));
    auto* statusRow = new QWidget;
    auto* statusLayout = new QHBoxLayout(statusRow);
    statusLayout->setContentsMargins(0, FormSection::rowMargins.top() + 4, 0, FormSection::rowMargins.bottom() + 4);
    statusLayout->setSpacing(12);
    statusLayout->addWidget(new SymbolView(theme, "person.crop.circle.fill", 36, QSizeF(44, 40), Ink::secondary));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Address and status start empty; the refresh() at the end of the constructor fills them.
    email_ = new TextLabel(theme, QString(), corla::TextStyle::headline);
    email_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    email_->setWordWrap(true);
    status_ = new TextLabel(theme, QString(), corla::TextStyle::callout, Ink::secondary);
    status_->setWordWrap(true);
    texts->addWidget(email_);
    texts->addWidget(status_);
    statusLayout->addLayout(texts, 1);
    signingOutSpinner_ = new ProgressSpinner(theme, QStringLiteral("Signing out"));
    statusLayout->addWidget(signingOutSpinner_);
    signOutButton_ = new ChromeButton(theme, QStringLiteral("Sign Out…"), ChromeButton::Kind::bordered);
    statusLayout->addWidget(signOutButton_);
    accountSection_->addRow(statusRow);
    connect(signOutButton_, &QAbstractButton::clicked, this, &AccountPane::askToSignOut);

    auto* attentionAccessory = new QWidget;
    auto* accessoryRow = new QHBoxLayout(attentionAccessory);
    accessoryRow->setContentsMargins(0, 4, 0, 0);
    accessoryRow->setSpacing(8);
    updateButton_ = new ChromeButton(theme, QStringLiteral("Update Sign-In…"), ChromeButton::Kind::bordered);
    accessoryRow->addWidget(updateButton_);
    // Button and spinner share one widget, so refreshStatus() can swap the pair against the update
    // button with a single call.
    tryAgainRow_ = new QWidget;
    auto* tryRow = new QHBoxLayout(tryAgainRow_);
    tryRow->setContentsMargins(0, 0, 0, 0);
    tryRow->setSpacing(8);
    tryAgainButton_ = new ChromeButton(theme, QStringLiteral("Try Again"), ChromeButton::Kind::bordered);
    tryingAgainSpinner_ = new ProgressSpinner(theme, QStringLiteral("Trying again"));
    tryRow->addWidget(tryAgainButton_);
    tryRow->addWidget(tryingAgainSpinner_);
    accessoryRow->addWidget(tryAgainRow_);
    accessoryRow->addStretch(1);
    // Title and message stay empty until refreshStatus() has an error to show; the accessory with
    // the two possible remedies is built once and kept.
    attention_ = new InlineNotice(theme, "person.crop.circle.badge.questionmark", QString(), QString(), attentionAccessory);
    rowInsetNotice(attention_);
    accountSection_->addRow(attention_);
    connect(updateButton_, &QAbstractButton::clicked, this, &AccountPane::startUpdate);
    connect(tryAgainButton_, &QAbstractButton::clicked, this, &AccountPane::tryAgain);

    signOutFailure_ = new InlineNotice(theme, "exclamationmark.triangle", QStringLiteral("Couldn’t sign out"), QString());
    rowInsetNotice(signOutFailure_);
    accountSection_->addRow(signOutFailure_);
    accountSection_->setFooter(new CredentialPrivacyNote(theme));

    following_ = new FollowingSection(*this, context, this);

    // B. Sign-in form.
    signInHeader_ = addSection();
    auto* headerRow = new QWidget;
    auto* headerLayout = new QHBoxLayout(headerRow);
    headerLayout->setContentsMargins(0, FormSection::rowMargins.top() + 4, 0, FormSection::rowMargins.bottom() + 4);
    headerLayout->setSpacing(12);
    headerLayout->addWidget(new SymbolView(theme, "person.crop.circle.badge.plus", 34, QSizeF(44, 40), Ink::accent));
    auto* headerTexts = new QVBoxLayout;
    headerTexts->setSpacing(2);
    signInTitle_ = new TextLabel(theme, signInTitleText, corla::TextStyle::headline);
    signInTitle_->setWordWrap(true);
    auto* subtitle = new TextLabel(theme, QStringLiteral("Use the account that follows the sensor in the LibreLinkUp app "
                                                         "on your phone."),
                                   corla::TextStyle::callout, Ink::secondary);
    subtitle->setWordWrap(true);
    headerTexts->addWidget(signInTitle_);
    headerTexts->addWidget(subtitle);
    headerLayout->addLayout(headerTexts, 1);
    signInHeader_->addRow(headerRow);

    signInSection_ = addSection();
    // The fields and the button row below get the same callback, so both ways of sending the form
    // go through submit() and its checks.
    fields_ = new SignInFields(theme, context.signIn, context.account.servers(), SignInFields::Layout::form,
                               [this] { submit(); });
    fields_->setContentsMargins(0, FormSection::rowMargins.top(), 0, FormSection::rowMargins.bottom());
    signInSection_->addRow(fields_);
    // An empty holder that keeps the failure's place between fields and buttons.
    // refreshSignInPhase() fills it after a failed attempt and hides it otherwise.
    failureSlot_ = new QWidget;
    auto* slotLayout = new QVBoxLayout(failureSlot_);
    slotLayout->setContentsMargins(0, FormSection::rowMargins.top(), 0, FormSection::rowMargins.bottom());
    signInSection_->addRow(failureSlot_);
    cancelButton_ = new ChromeButton(theme, QStringLiteral("Cancel"), ChromeButton::Kind::bordered);
    buttonRow_ = new SignInButtonRow(theme, context.signIn, [this] { submit(); }, cancelButton_);
    buttonRow_->setContentsMargins(0, FormSection::rowMargins.top(), 0, FormSection::rowMargins.bottom());
    signInSection_->addRow(buttonRow_);
    signInSection_->setFooter(new CredentialPrivacyNote(theme));
    connect(cancelButton_, &QAbstractButton::clicked, this, &AccountPane::cancelUpdate);

    // C. Demo data, in both layouts.
    demo_ = new DemoModeSection(*this, context, this);

    // refresh() comes first, so following_ already knows whether it may show when the look-up for
    // the new address starts.
    connect(&context.account, &AccountService::emailChanged, this, [this] {
        refresh();
        loadPatients();
    });
    connect(&context.account, &AccountService::serversChanged, this, [this] {
        if (account_) {
            fields_->setServers(account_->servers());
        }
    });
    connect(&context.signIn, &SignInModel::phaseChanged, this, &AccountPane::refreshSignInPhase);
    // Changes in the store affect the status and the notice, not the choice of layout, so they
    // call refreshStatus() and not the whole refresh().
    for (const auto signal : {&CorlaEngine::GlucoseStore::phaseChanged, &CorlaEngine::GlucoseStore::lastErrorChanged,
                              &CorlaEngine::GlucoseStore::isRefreshingChanged,
                              &CorlaEngine::GlucoseStore::displayInputsChanged,
                              &CorlaEngine::GlucoseStore::rateLimitedUntilChanged,
                              &CorlaEngine::GlucoseStore::failingSinceChanged,
                              &CorlaEngine::GlucoseStore::latestChanged, &CorlaEngine::GlucoseStore::isDemoChanged}) {
        connect(&store_, signal, this, &AccountPane::refreshStatus);
    }
    connect(&store_.settings(), &CorlaEngine::AppSettings::isDemoModeEnabledChanged, this, &AccountPane::refreshStatus);
    // The theme's context also carries the locale and time zone with which the status writes its
    // time.
    connect(&theme_, &Theme::changed, this, &AccountPane::refreshStatus);
    connect(&timer_, &Platform::WallClockTimer::timeout, this, &AccountPane::refreshStatus);
    refresh();
}

AccountPane::~AccountPane()
{
    // Takes an open sign-out question away with the pane. With none open the pointer is null, and
    // deleting null does nothing.
    delete confirmation_.data();
}

// An address is enough to count as signed in; the password is not looked at. During an update the
// address is still there, which is why the flag must be tested as well to bring up the form.
bool AccountPane::showsSignedInLayout() const
{
    return account_ && account_->email().has_value() && !isUpdatingSignIn_;
}

// Picks one line by priority: demo data first, then a connection notice, then an error that needs
// the user, and last the state of the readings. The time, locale and zone are passed in, so the
// pane's own state plays no part.
QString AccountPane::statusText(const CorlaEngine::GlucoseStore& store, corla::Date now, const QLocale& locale,
                                const QTimeZone& timeZone)
{
    if (store.settings().isDemoModeEnabled()) {
        return QStringLiteral("Paused while demo data is on");
    }
    using Notice = CorlaEngine::ConnectionNotice;
    if (const std::optional<Notice> notice = store.connectionNotice(now)) {
        // No catch-all here: a new kind of notice does not compile until it has words of its own.
        return std::visit(
            Overloaded{
                [](const Notice::Offline&) { return QStringLiteral("Can’t reach LibreLinkUp · retrying"); },
                [&](const Notice::RateLimited& r) {
                    return QStringLiteral("Paused by LibreLinkUp until ")
                           + corla::GlucoseText::time(r.until, locale, timeZone);
                },
                [](const Notice::NeedsAttention&) { return QStringLiteral("Needs your attention"); },
                [](const Notice::Connecting&) { return QStringLiteral("Connecting…"); },
            },
            notice->value);
    }
    // Reached with demo data off and no connection notice, so the error found here is the one for
    // missing credentials in a signed-out store. Without this test the line would go by the
    // display state alone.
    if (attentionError(store, now)) {
        return QStringLiteral("Needs your attention");
    }
    using State = CorlaEngine::GlucoseDisplayState;
    // The last lambda takes any state not named above and calls it connected. The named ones win
    // over it, since overload resolution prefers an exact non-template match. A new state
    // therefore compiles silently as connected unless it is added here.
    return std::visit(Overloaded{
                          [](const State::SensorWarmingUp&) {
                              return QStringLiteral("Connected · new sensor warming up");
                          },
                          [](const State::SignalLost&) { return QStringLiteral("Connected · no new readings"); },
                          [](const State::Delayed&) { return QStringLiteral("Connected · readings delayed"); },
                          [](const State::SensorEnded&) { return QStringLiteral("Connected · sensor ended"); },
                          [](const State::NoReadings&) { return QStringLiteral("Connected · no readings yet"); },
                          [](const State::SignedOut&) { return QStringLiteral("Not connected"); },
                          [](const auto&) { return QStringLiteral("Connected"); },
                      },
                      store.displayState(now).value);
}

// Returns the error the user has to act on, or nothing. statusText() and refreshStatus() both ask
// here, so the status line and the notice below it agree. Demo data suppresses it, as the account
// is paused then.
std::optional<corla::CorlaError> AccountPane::attentionError(const CorlaEngine::GlucoseStore& store, corla::Date now)
{
    if (store.settings().isDemoModeEnabled()) {
        return std::nullopt;
    }
    const auto notice = store.connectionNotice(now);
    if (!notice) {
        // The store counts a saved address without its password as signed out; the account
        // still knows the address, and the fix is to enter the password again.
        const auto& error = store.lastError();
        if (error && error->kind() == corla::CorlaError::Kind::missingCredentials && store.phase().isSignedOut()) {
            return error;
        }
        return std::nullopt;
    }
    if (const auto* attention = notice->as<CorlaEngine::ConnectionNotice::NeedsAttention>()) {
        return attention->error;
    }
    return std::nullopt;
}

std::string AccountPane::attentionSymbol(const corla::CorlaError& error)
{
    using Kind = corla::CorlaError::Kind;
    // Has no default, so a compiler that checks switches can point out a kind without a symbol.
    // The return after it covers values outside the listed kinds.
    switch (error.kind()) {
    case Kind::rateLimited: return "lock.badge.clock";
    case Kind::network: return "wifi.exclamationmark";
    case Kind::server: return "exclamationmark.icloud";
    case Kind::unsupportedAppVersion: return "arrow.triangle.2.circlepath";
    case Kind::decoding: return "exclamationmark.bubble";
    case Kind::missingCredentials: return "person.crop.circle.badge.questionmark";
    case Kind::invalidCredentials: return "person.crop.circle.badge.exclamationmark";
    case Kind::termsAcceptanceRequired: return "iphone.badge.exclamationmark";
    case Kind::noConnectedPatients: return "person.2.slash";
    }
    return "exclamationmark.triangle";
}

// Brings the whole pane in line with its flags and the account. Safe order matters here: texts and
// visibility first, then status and form, and the focus last. Code that changes isUpdatingSignIn_
// or isSigningOut_ has to call it afterwards.
void AccountPane::refresh()
{
    const bool signedIn = showsSignedInLayout();
    // The sign-in form coming on screen in place of the account (after a sign-out).
    const bool signInCame = showedSignedIn_ && !signedIn && isVisible();
    // Stored after the comparison above. Set any earlier, old and new would be equal and the
    // arrival of the form would go unnoticed.
    showedSignedIn_ = signedIn;
    accountSection_->setVisible(signedIn);
    following_->setAllowed(signedIn);
    signInHeader_->setVisible(!signedIn);
    signInSection_->setVisible(!signedIn);
    signInTitle_->setText(isUpdatingSignIn_ ? updateTitleText : signInTitleText);
    cancelButton_->setVisible(isUpdatingSignIn_);
    // Must precede refreshStatus(), which joins this text into the spoken name of the status row.
    email_->setText(account_ ? QString::fromStdString(account_->email().value_or(std::string())) : QString());
    signingOutSpinner_->setVisible(isSigningOut_);
    signOutButton_->setEnabled(!isSigningOut_);
    signOutFailure_->setVisible(signOutFailureText_.has_value());
    refreshStatus();
    refreshSignInPhase();
    // Left to the end, when the form is visible and its fields have been enabled or disabled: a
    // hidden or disabled field cannot take the focus.
    if (signInCame) {
        focusEmptyEmail();
    }
}

void AccountPane::focusEmptyEmail()
{
    // Acts just when the form is showing and has no address yet. With an address already in the
    // model the focus stays where it is.
    if (showsSignedInLayout() || !signIn_ || !signIn_->email().empty()) {
        return;
    }
    const QWidget* focused = QApplication::focusWidget();
    // Someone moving along the tabs by keyboard keeps the focus there. The class is compared by
    // its full name as text, so renaming it or its namespace breaks this test without a compile
    // error.
    if (focused != nullptr && focused->inherits("FeatureSettings::PaneTabBar")) {
        return;
    }
    fields_->setFocusField(SignInField::email);
}

void AccountPane::refreshStatus()
{
    // Taken once, so the status line, the notice and the next scheduled redraw all refer to the
    // same moment.
    const corla::Date now = store_.now();
    const corla::RenderContext& context = theme_.context();
    status_->setText(statusText(store_, now, context.locale, context.timeZone));
    // Refreshed on every change of the store and every minute: named only when the words
    // change, since a screen reader says a name again whenever it is set.
    corla::setAccessibleNameIfChanged(email_->parentWidget(), corla::SpokenText::join({email_->text(), status_->text()}));
    const std::optional<corla::CorlaError> error = attentionError(store_, now);
    attention_->setVisible(error.has_value());
    if (error) {
        using Kind = corla::CorlaError::Kind;
        // The account's own advice comes first; the general guidance stands in when the account is
        // gone or has none for this error.
        std::optional<std::string> advice = account_ ? account_->recoverySuggestion(*error) : std::nullopt;
        const std::string message = advice.value_or(SignInFailure::defaultGuidance(*error));
        attention_->setContent(attentionSymbol(*error), QString::fromStdString(error->errorDescription()),
                               QString::fromStdString(message));
        // Entering the sign-in again helps with credential errors alone, so exactly one remedy is
        // visible: invalidCredentials shows the update button, network shows Try Again.
        const bool signInFix = error->kind() == Kind::missingCredentials || error->kind() == Kind::invalidCredentials;
        updateButton_->setVisible(signInFix);
        tryAgainRow_->setVisible(!signInFix);
        // Disabled while the store is fetching, with the spinner beside it, so a second request
        // cannot be started from this button meanwhile.
        tryAgainButton_->setEnabled(!store_.isRefreshing());
        tryingAgainSpinner_->setVisible(store_.isRefreshing());
    }
    shownAttention_ = error;
    // Drawn again at the next moment the display can change without new data.
    scheduled_ = store_.nextDisplayChange(now);
    // Each timeout comes back to this method, which sets the next one, so the chain keeps itself
    // going. A hidden pane breaks it, and showEvent() starts it again. Without a next change the
    // timer stops, and a signal has to bring the next redraw.
    if (scheduled_ && isVisible()) {
        timer_.startAt(*scheduled_);
    } else {
        timer_.stop();
    }
    accountSection_->card()->update();
}

void AccountPane::refreshSignInPhase()
{
    if (!signIn_) {
        return;
    }
    const SignInModel::Phase& phase = signIn_->phase();
    // Locked while an attempt runs, so the address and password being sent cannot be edited under
    // it.
    fields_->setEnabled(!phase.isSigningIn());
    if (phase.isFailed() && phase.failure) {
        // A new view is built just for a different failure; the same one reported again keeps the
        // view on screen. The first time through failureView_ is null, so dispose() is called with
        // null here.
        if (failureView_ == nullptr || shownFailure_ != phase.failure) {
            dispose(failureView_);
            // The view takes the time from the model, as the rest of the sign-in does, and from
            // the system once the model is gone.
            failureView_ = new SignInFailureView(theme_, *phase.failure, [model = signIn_] {
                return model ? model->now() : corla::systemNow();
            });
            shownFailure_ = phase.failure;
            failureSlot_->layout()->addWidget(failureView_);
        }
        failureSlot_->show();
    } else {
        dispose(failureView_);
        // Pointer and remembered failure are cleared together. If the failure were kept, the same
        // one after another attempt would look already shown; if the pointer were kept, it would
        // refer to a disposed view.
        failureView_ = nullptr;
        shownFailure_.reset();
        failureSlot_->hide();
    }
    signInSection_->card()->update();
}

// Catches up on what a hidden pane leaves out: the status may have aged and its timer is stopped,
// and loadPatients() does nothing until the pane is visible.
void AccountPane::showEvent(QShowEvent* event)
{
    SettingsForm::showEvent(event);
    refreshStatus();
    loadPatients();
    focusEmptyEmail();
}

void AccountPane::hideEvent(QHideEvent* event)
{
    SettingsForm::hideEvent(event);
    timer_.stop();
    // The people look-up belongs to the pane on screen; one still running is forgotten.
    ++loadGeneration_;
    // Forgetting the address makes the next showing look the people up again, even for the same
    // account.
    loadedFor_.reset();
}

// Starts one look-up per address for each time the pane is shown. Two empty addresses compare
// equal, so a signed-out pane returns early.
void AccountPane::loadPatients()
{
    if (!account_ || !isVisible()) {
        return;
    }
    const std::optional<std::string> email = account_->email();
    if (email == loadedFor_) {
        return;
    }
    loadedFor_ = email;
    // Raised even when there is no address to look up. If look-up 3 is running and the user signs
    // out, the counter goes to 4, and the result of 3 is no longer acted on.
    const std::uint64_t generation = ++loadGeneration_;
    if (email) {
        auto task = runLoadPatients(QPointer<AccountPane>(this), account_, generation);
        (void)task;
    }
}

// The arguments are copied into the coroutine, so they stay valid after loadPatients() has
// returned. The account is tested before the wait, the pane after it, since either may be gone by
// then.
QCoro::Task<void> AccountPane::runLoadPatients(QPointer<AccountPane> self, QPointer<AccountService> account,
                                               std::uint64_t generation)
{
    if (!account) {
        co_return;
    }
    auto loading = account->loadPatients();
    co_await loading;
    // The account tells its people through its own signal; nothing is kept here.
    if (self && self->loadGeneration_ == generation) {
        self->following_->refresh();
    }
}

void AccountPane::askToSignOut()
{
    // One question at a time, and none during a sign-out, so repeated clicks do not stack boxes.
    if (confirmation_ || isSigningOut_) {
        return;
    }
    const ConfirmationBox question = ConfirmationBox::make(
        theme_, this, QMessageBox::Question, QStringLiteral("Sign out of LibreLinkUp?"),
        QStringLiteral("Quarnel Brenlowe stops showing readings and alerts from this account, removes its password "
                       "from the keyring and deletes the glucose history saved on this computer."),
        QStringLiteral("Cancel"), QStringLiteral("Sign Out"));
    QMessageBox* box = question.box;
    connect(question.confirm, &QAbstractButton::clicked, this, &AccountPane::signOut);
    confirmation_ = box;
    // open() returns at once and does not wait for an answer; the sign-out begins in the handler
    // of the confirm button.
    box->open();
}

void AccountPane::signOut()
{
    if (QMessageBox* box = confirmation_.data()) {
        confirmation_ = nullptr;
        box->hide();
        // This runs inside the click of one of the box's own buttons, so the box must not be
        // destroyed until control is back in the event loop.
        box->deleteLater();
    }
    if (isSigningOut_) {
        return;
    }
    // Set before refresh(), which then shows the spinner and disables the button. It also turns
    // away a second call until runSignOut() clears it. The message of an earlier failure is
    // removed before the new attempt.
    isSigningOut_ = true;
    setSignOutFailure(std::nullopt);
    refresh();
    auto task = runSignOut(QPointer<AccountPane>(this), account_);
    (void)task;
}

QCoro::Task<void> AccountPane::runSignOut(QPointer<AccountPane> self, QPointer<AccountService> account)
{
    if (!account) {
        co_return;
    }
    auto signingOut = account->signOut();
    const AccountResult<void> result = co_await signingOut;
    // The window may have closed meanwhile: the account acted, the pane is gone.
    if (!self) {
        co_return;
    }
    self->isSigningOut_ = false;
    if (result) {
        // The chosen person belongs to the account just left, so the choice is dropped with it.
        // After a failed sign-out the account remains, and so does the choice.
        self->store_.settings().setSelectedPatientID(std::nullopt);
    } else {
        const AccountError& error = result.error();
        QString text;
        // Two kinds of error bring a text of their own; whatever else the variant holds is
        // reported as a cancelled sign-out.
        if (const auto* corlaError = std::get_if<corla::CorlaError>(&error)) {
            text = QString::fromStdString(corlaError->recoverySuggestion());
        } else if (const auto* failure = std::get_if<AccountFailure>(&error)) {
            text = QString::fromStdString(failure->localizedDescription);
        } else {
            text = QStringLiteral("The sign-out was cancelled.");
        }
        self->setSignOutFailure(text);
    }
    // Needed after success and failure alike, to hide the spinner and enable the button again.
    self->refresh();
}

void AccountPane::setSignOutFailure(std::optional<QString> failure)
{
    // The text is kept in a member because refresh() also sets the notice's visibility and must
    // come to the same result. An empty optional hides the notice.
    signOutFailureText_ = std::move(failure);
    if (signOutFailureText_) {
        signOutFailure_->setContent("exclamationmark.triangle", QStringLiteral("Couldn’t sign out"), *signOutFailureText_);
    }
    signOutFailure_->setVisible(signOutFailureText_.has_value());
}

void AccountPane::tryAgain()
{
    // Only asks the store: its own rules decide whether a fetch happens, and the pane
    // shows the effect through the store's state.
    auto task = runTryAgain(QPointer<CorlaEngine::GlucoseStore>(&store_));
    (void)task;
    // A task of this kind runs until its first wait before control returns here, so a fetch that
    // has already begun shows its spinner at once.
    refreshStatus();
}

// Holds the store by QPointer and drops the outcome: the signals connected in the constructor
// bring any change to the pane.
QCoro::Task<void> AccountPane::runTryAgain(QPointer<CorlaEngine::GlucoseStore> store)
{
    if (!store) {
        co_return;
    }
    auto refreshing = store->refresh();
    const CorlaEngine::RefreshOutcome outcome = co_await refreshing;
    (void)outcome;
}

void AccountPane::startUpdate()
{
    if (!signIn_) {
        return;
    }
    // The known address is filled in and an old password removed before the form appears, leaving
    // the password as the one thing to type.
    signIn_->setEmail(account_ ? account_->email().value_or(std::string()) : std::string());
    signIn_->setPassword(std::string());
    isUpdatingSignIn_ = true;
    refresh();
    // After refresh(), since the field has to be visible to take the focus. It also overrides the
    // move to the email field that refresh() makes when the address is empty.
    fields_->setFocusField(SignInField::password);
}

void AccountPane::cancelUpdate()
{
    if (!signIn_) {
        return;
    }
    // Stops a running attempt first, then clears what was typed, so the form does not come back
    // with an old password. Dropping the flag returns to the account, provided it still has an
    // address.
    signIn_->cancel();
    signIn_->setPassword(std::string());
    isUpdatingSignIn_ = false;
    refresh();
}

void AccountPane::submit()
{
    if (!signIn_ || !account_) {
        return;
    }
    // The answer may arrive after the pane has closed, so the callback holds a guarded pointer and
    // does nothing once it is null.
    const QPointer<AccountPane> self(this);
    signIn_->submit(*account_, [self](const std::vector<corla::Patient>& people) {
        if (self) {
            self->didSignIn(people);
        }
    });
}

void AccountPane::didSignIn(const std::vector<corla::Patient>& people)
{
    CorlaEngine::AppSettings& settings = store_.settings();
    if (const auto& selected = settings.selectedPatientID()) {
        // Keeps the chosen person if the new sign-in still follows them. With B chosen and A and C
        // returned, the choice is cleared; with B among them it stays. An empty list clears it as
        // well.
        const bool known = std::any_of(people.begin(), people.end(),
                                       [&](const corla::Patient& p) { return p.id == *selected; });
        if (!known) {
            settings.setSelectedPatientID(std::nullopt);
        }
    }
    isUpdatingSignIn_ = false;
    // Signing in ends demo data, so that the account's readings show. The callback runs just when
    // the mode really changed.
    if (settings.isDemoModeEnabled()) {
        settings.setDemoModeEnabled(false);
        if (onDemoModeChange_) {
            onDemoModeChange_();
        }
    }
    // Comes last, with the update flag down and demo data off, so the layout and status are worked
    // out from the final state.
    refresh();
}

} // namespace FeatureSettings
