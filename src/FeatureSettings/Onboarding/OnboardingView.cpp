/*
 * Drives the first-run window from one value, `step_`. Navigation sets it and calls showStep,
 * which builds a new view for the step and then calls updateFooter to work out the buttons and the
 * primary action. Signals from the sign-in model, the account, the demo setting and the retry
 * timer lead back to updateFooter as well, so footer state is decided in one place. The
 * acknowledgement and the sign-in model belong to the window, not to the step views, because those
 * are thrown away at each change. Settings are written before the host's callbacks run.
 */
#include "FeatureSettings/Onboarding/OnboardingView.h"

#include "FeatureSettings/Onboarding/ConnectStep.h"
#include "FeatureSettings/Onboarding/DoneStep.h"
#include "FeatureSettings/Onboarding/SurfacesStep.h"
#include "FeatureSettings/Onboarding/WelcomeStep.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace FeatureSettings {

using CorlaEngine::AppSettings;

namespace {

// The caller's image wins; otherwise the application's window icon is asked for at 256 by 256. The
// result is null when neither exists.
QImage resolvedIcon(QImage given)
{
    if (!given.isNull()) {
        return given;
    }
    const QIcon icon = QGuiApplication::windowIcon();
    return icon.isNull() ? QImage() : icon.pixmap(256, 256).toImage();
}

} // namespace

// Members are initialised in the order of their declaration: `theme_` has to come before the
// buttons that refer to it, and `footer_` before the dots, which are its children. The sign-in
// model gets the store's clock, so its times and the footer's agree. The store is held by
// reference and must outlive the window.
OnboardingView::OnboardingView(OnboardingStore& store, AccountService& account, NotificationPermission& notifications,
                               QImage appIcon, SurfaceArt art, std::function<void()> onDemoModeChange,
                               std::function<void()> onFinish, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , account_(&account)
    , notifications_(&notifications)
    , icon_(resolvedIcon(std::move(appIcon)))
    , art_(std::move(art))
    , onDemoModeChange_(std::move(onDemoModeChange))
    , onFinish_(std::move(onFinish))
    , signIn_([&store] { return store.now(); })
    , stepArea_(new QWidget)
    , footer_(new QWidget)
    , back_(new ChromeButton(theme_, QStringLiteral("Back"), ChromeButton::Kind::bordered, ChromeButton::Size::large))
    , spinner_(new ProgressSpinner(theme_, QStringLiteral("Signing in")))
    , primary_(new ChromeButton(theme_, QStringLiteral("Continue"), ChromeButton::Kind::prominent,
                                ChromeButton::Size::large))
    , dots_(new StepDots(theme_, OnboardingStep::welcome, footer_))
{
    setFixedWidth(width);
    setMinimumHeight(minimumHeight);
    setAutoFillBackground(true);
    setAccessibleName(QStringLiteral("Welcome to Quarnel Brenlowe"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* areaLayout = new QVBoxLayout(stepArea_);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(stepArea_, 1);
    column->addWidget(footer_);

    auto* footerRow = new QHBoxLayout(footer_);
    footerRow->setContentsMargins(24, 12, 24, 24);
    footerRow->setSpacing(12);
    footerRow->addWidget(back_);
    footerRow->addStretch(1);
    auto* primaryRow = new QHBoxLayout;
    primaryRow->setSpacing(8);
    primaryRow->addWidget(spinner_, 0, Qt::AlignVCenter);
    primaryRow->addWidget(primary_);
    footerRow->addLayout(primaryRow);
    // The dots belong to the footer but to no layout, so eventFilter has to place them whenever
    // the row changes. They are raised because the row's widgets became children of the footer
    // after them.
    footer_->installEventFilter(this);
    dots_->raise();

    connect(back_, &QPushButton::clicked, this, &OnboardingView::goBack);
    // The action is looked up at the moment of the click, so updateFooter can give the button a
    // new meaning without reconnecting it.
    connect(primary_, &QPushButton::clicked, this, [this] {
        if (primaryAction_ && primary_->isEnabled()) {
            primaryAction_();
        }
    });
    retryTimer_.setInterval(retryTickMilliseconds);
    connect(&retryTimer_, &QTimer::timeout, this, &OnboardingView::redrawForCurrentTime);

    // The title and the enabled state of the sign-in button are read from the model, so each of
    // these changes has to refresh the footer.
    for (auto signal : {&SignInModel::phaseChanged, &SignInModel::emailChanged, &SignInModel::passwordChanged}) {
        connect(&signIn_, signal, this, &OnboardingView::updateFooter);
    }
    // The account's e-mail and demo mode both decide footerSignsIn. A change in either turns the
    // button between signing in and "Continue" while the connect step stays open.
    connect(&account, &AccountService::emailChanged, this, &OnboardingView::updateFooter);
    connect(&store.settings(), &AppSettings::isDemoModeEnabledChanged, this, &OnboardingView::updateFooter);
    connect(&theme_, &Theme::changed, this, &OnboardingView::restyle);

    restyle();
    // Comes last, since it ends in updateFooter, which touches the buttons, the spinner and the
    // timer. The first step appears without a fade.
    showStep(false);
}

OnboardingView::~OnboardingView()
{
    // No sign-in outlives the window.
    signIn_.cancel();
}

void OnboardingView::restyle()
{
    applyPalette(*this, theme_);
}

// The view is returned without a parent; showStep's layout call gives it to `stepArea_`.
QWidget* OnboardingView::makeStepView()
{
    switch (step_) {
    case OnboardingStep::welcome:
        return new WelcomeStep(theme_, icon_);
    case OnboardingStep::notice:
        // The new view starts from the stored acknowledgement, so going Back and returning keeps
        // it. The callback refreshes the footer because this value alone enables "Continue" here.
        return new NoticeStep(theme_, hasAcknowledged_, [this](bool on) {
            hasAcknowledged_ = on;
            updateFooter();
        });
    case OnboardingStep::connect:
        // The step shares `signIn_` with the footer, so the form's own submit action and the
        // primary button both end in submitSignIn.
        return new ConnectStep(theme_, store_, *account_, signIn_,
                               ConnectStep::Actions{[this] { submitSignIn(); }, [this] { tryDemo(); },
                                                    [this] { leaveDemo(); }});
    case OnboardingStep::surfaces:
        return new SurfacesStep(theme_, store_, art_, thumbnailSize);
    case OnboardingStep::done:
        return new DoneStep(theme_, store_, *account_, *notifications_, icon_);
    }
    return new QWidget;
}

void OnboardingView::showStep(bool animate)
{
    // Every step change builds the step afresh, with fresh local state.
    if (stepView_ != nullptr) {
        // Hidden at once but deleted later: the change may have been started by a callback of this
        // very view, as with tryDemo, and its code must be able to return first.
        stepView_->hide();
        stepView_->deleteLater();
    }
    stepView_ = makeStepView();
    stepArea_->layout()->addWidget(stepView_);
    dots_->setCurrent(step_);
    updateFooter();
    // The keyboard starts on the step's heading, so a screen reader reads the new step from
    // its title (Return still presses the default button); a step may move it, as the
    // sign-in form does to its e-mail field when it appears.
    primary_->setFocus(Qt::OtherFocusReason);
    // Waits for the next turn of the event loop, so a step that places the focus itself has had
    // its chance; focus already inside the view is left alone. With the view as context the call
    // is dropped if the view is deleted first, and the captured pointer keeps it from acting on a
    // later step.
    QTimer::singleShot(0, stepView_, [this, view = stepView_] {
        const QWidget* focused = QApplication::focusWidget();
        if (focused != nullptr && view->isAncestorOf(focused)) {
            return;
        }
        if (auto* header = view->findChild<StepHeader*>()) {
            header->focusTitle();
        }
    });
    if (animate && animated_ && isVisible() && !theme_.context().isSnapshotRendering) {
        const corla::Corla::Animation& animation =
            corla::Corla::Motion::resolve(corla::Corla::Motion::smooth(), theme_.context().reduceMotion);
        auto* effect = new QGraphicsOpacityEffect(stepView_);
        effect->setOpacity(0);
        stepView_->setGraphicsEffect(effect);
        auto* fade = new QPropertyAnimation(effect, "opacity", stepView_);
        // Qt wants whole milliseconds, so 0.25 seconds becomes 250. An ease has a set duration;
        // the other kind runs for its settling time.
        fade->setDuration(static_cast<int>(animation.kind == corla::Corla::Animation::Kind::easeInOut
                                               ? animation.duration * 1000
                                               : animation.settlingDuration() * 1000));
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setEasingCurve(animation.kind == corla::Corla::Animation::Kind::easeInOut ? QEasingCurve::InOutQuad
                                                                                         : QEasingCurve::OutCubic);
        QWidget* view = stepView_;
        // Removing the effect, which Qt then deletes, lets the view paint directly again once it
        // is fully opaque.
        connect(fade, &QPropertyAnimation::finished, view, [view] { view->setGraphicsEffect(nullptr); });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

// True only on the connect step with no account signed in and demo mode off. In the other cases, a
// vanished account service among them, the footer offers "Continue".
bool OnboardingView::footerSignsIn() const
{
    return step_ == OnboardingStep::connect && account_ && !account_->email()
        && !store_.settings().isDemoModeEnabled();
}

// Works everything out anew from the current state, so it can be called at any time and any number
// of times.
void OnboardingView::updateFooter()
{
    back_->setHidden(step_ == OnboardingStep::welcome);
    // Back rests while a sign-in runs; goBack checks the same condition itself.
    back_->setEnabled(!signIn_.phase().isSigningIn());
    const bool signsIn = footerSignsIn();
    spinner_->setHidden(!(signsIn && signIn_.phase().isSigningIn()));
    const auto& phase = signIn_.phase();
    // No signal is sent when time merely passes, so a failure that carries a retry time needs the
    // timer to ask the model again. If the wait ends after 12 seconds, the ticks at 5 and 10 come
    // too early and the one at 15 is the first to see it.
    const bool waits = signsIn && phase.isFailed() && phase.failure && phase.failure->retryAt;
    // Started only when idle: starting a running timer resets it, and steady typing would then
    // keep pushing the next tick away.
    if (waits && !retryTimer_.isActive()) {
        retryTimer_.start();
    } else if (!waits) {
        retryTimer_.stop();
    }
    switch (step_) {
    case OnboardingStep::welcome:
        primary_->setTitle(QStringLiteral("Continue"));
        setPrimaryEnabled(true);
        primaryAction_ = [this] { advance(OnboardingStep::notice); };
        break;
    case OnboardingStep::notice:
        primary_->setTitle(QStringLiteral("Continue"));
        // This is the gate of the safety notice: advance itself checks nothing, so the disabled
        // button is what holds the person here.
        setPrimaryEnabled(hasAcknowledged_);
        primaryAction_ = [this] { advance(OnboardingStep::connect); };
        break;
    case OnboardingStep::connect:
        if (signsIn) {
            primary_->setTitle(signIn_.submitTitle());
            setPrimaryEnabled(signIn_.canSubmit(store_.now()));
            primaryAction_ = [this] { submitSignIn(); };
        } else {
            primary_->setTitle(QStringLiteral("Continue"));
            setPrimaryEnabled(true);
            primaryAction_ = [this] { advance(OnboardingStep::surfaces); };
        }
        break;
    case OnboardingStep::surfaces:
        primary_->setTitle(QStringLiteral("Continue"));
        setPrimaryEnabled(true);
        primaryAction_ = [this] { advance(OnboardingStep::done); };
        break;
    case OnboardingStep::done:
        primary_->setTitle(QStringLiteral("Start Using Quarnel Brenlowe"));
        setPrimaryEnabled(true);
        primaryAction_ = [this] { finish(); };
        break;
    }
    footer_->updateGeometry();
}

bool OnboardingView::focusNextPrevChild(bool next)
{
    // After a step change the keyboard rests on the window itself (its default button may be
    // disabled); the step's controls joined the focus chain after the footer, so Tab would
    // reach Back first, and Tab, Space would go back a step. From the window, Tab goes into
    // the step first.
    if (next && stepView_ != nullptr && (focusWidget() == nullptr || focusWidget() == this)) {
        // The focus chain is a ring, so the walk ends when it comes back to the window. Hidden,
        // disabled and non-Tab widgets are passed over; if the step offers none, Qt's usual order
        // applies.
        for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
            if (stepView_->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()
                && w->isVisibleTo(this)) {
                w->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void OnboardingView::setPrimaryEnabled(bool enabled)
{
    // A button losing the keyboard as it is disabled would hand it on to the next one as
    // if Tab had been pressed; the window keeps it instead, and Return still reaches it.
    if (!enabled && primary_->hasFocus()) {
        setFocus(Qt::OtherFocusReason);
    }
    // Follows the focus change above, because Qt moves the focus on at the moment the button is
    // disabled.
    primary_->setEnabled(enabled);
}

void OnboardingView::redrawForCurrentTime()
{
    updateFooter();
}

void OnboardingView::goBack()
{
    if (signIn_.phase().isSigningIn() || step_ == OnboardingStep::welcome) {
        return;
    }
    // Relies on the steps being numbered without gaps: connect (2) goes to notice (1). The check
    // for welcome above keeps the value from reaching -1.
    step_ = static_cast<OnboardingStep>(rawValue(step_) - 1);
    showStep(true);
}

void OnboardingView::openAt(OnboardingStep step, bool acknowledged)
{
    // A sign-in still running belongs to the step being left, so it is stopped before the state is
    // replaced.
    signIn_.cancel();
    step_ = step;
    hasAcknowledged_ = acknowledged;
    showStep(false);
}

void OnboardingView::advance(OnboardingStep step)
{
    step_ = step;
    showStep(true);
}

void OnboardingView::submitSignIn()
{
    if (!account_) {
        return;
    }
    // The result may arrive after the window is gone; the guarded pointer is null by then and the
    // result is dropped.
    signIn_.submit(*account_, [self = QPointer<OnboardingView>(this)](const std::vector<corla::Patient>& people) {
        if (self) {
            self->didSignIn(people);
        }
    });
}

// Brings the settings in line with the new account but does not change the step: the person stays
// on the connect step, where the footer moves to "Continue" once the account has an e-mail.
void OnboardingView::didSignIn(const std::vector<corla::Patient>& people)
{
    AppSettings& settings = store_.settings();
    if (const auto& selected = settings.selectedPatientID()) {
        const bool listed = std::any_of(people.begin(), people.end(),
                                        [&](const corla::Patient& person) { return person.id == *selected; });
        // A choice left from another account would name nobody in this list. Once it is cleared,
        // followedPerson falls back to the first person.
        if (!listed) {
            settings.setSelectedPatientID(std::nullopt);
        }
    }
    // Real data replaces the demo. The host is told only when the mode really changes.
    if (settings.isDemoModeEnabled()) {
        settings.setDemoModeEnabled(false);
        if (onDemoModeChange_) {
            onDemoModeChange_();
        }
    }
}

void OnboardingView::tryDemo()
{
    // Cancelled before demo mode is set, since didSignIn would turn it off again.
    signIn_.cancel();
    AppSettings& settings = store_.settings();
    if (!settings.isDemoModeEnabled()) {
        settings.setDemoModeEnabled(true);
        if (onDemoModeChange_) {
            onDemoModeChange_();
        }
    }
    advance(OnboardingStep::surfaces);
}

// Stays on the connect step; the setting's change signal refreshes the footer, which returns to
// signing in if no account is connected.
void OnboardingView::leaveDemo()
{
    store_.settings().setDemoModeEnabled(false);
    if (onDemoModeChange_) {
        onDemoModeChange_();
    }
}

void OnboardingView::finish()
{
    // Written before the callback, so the host already finds onboarding marked as completed.
    store_.settings().setHasCompletedOnboarding(true);
    if (onFinish_) {
        onFinish_();
    }
}

void OnboardingView::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // Return is the one prominent button's, while it is enabled.
        if (primaryAction_ && primary_->isEnabled()) {
            primaryAction_();
        }
        // Accepted even while the button is disabled, so Return ends here and does not travel on
        // to a parent widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for example on minimising, and leaves the
    // sign-in running. Only a hide made by the application cancels it.
    if (!event->spontaneous()) {
        signIn_.cancel();
    }
}

bool OnboardingView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == footer_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        // The dots lie over the footer row, centred on it, and take no clicks.
        const QRect area = footer_->rect().adjusted(24, 12, -24, -24);
        // The insets repeat the footer row's margins and must change with them. In a footer 640
        // wide the area runs from 24 to 615, its centre is 319, and dots 80 wide start at 279.
        dots_->move(area.center().x() - dots_->width() / 2, area.center().y() - dots_->height() / 2);
    }
    // The event is only observed, so the footer still handles its own resize and layout.
    return QWidget::eventFilter(watched, event);
}

} // namespace FeatureSettings
