/*
 * Turns the glucose store's state into the window's visible face, status line, toolbar state,
 * command target and announcements. Changes to the store, the settings, the pending refresh or the
 * window's activation go through scheduleRender, which queues one render on the event loop, while
 * the redraw timer calls render directly. render works out phase_ and availability_ first, because
 * the face, the toolbar and the command target are derived from them, and plans the next redraw
 * last. The dashboard content is kept once built; the other faces are disposed of when they are
 * replaced.
 */
#include "FeatureDashboard/Window/DashboardView.h"

#include "CorlaDesign/Accessibility/Announcer.h"
#include "FeatureDashboard/Model/DashboardRedrawTimer.h"
#include "FeatureDashboard/Model/DashboardSchedule.h"
#include "FeatureDashboard/Views/DashboardContent.h"
#include "FeatureDashboard/Views/StateFaces.h"
#include "FeatureDashboard/Window/DashboardToolbar.h"
#include "CorlaDesign/Widgets/Widgets.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>


namespace FeatureDashboard {

namespace {

/// Paints the window's background colour under everything.
class WindowBackground final : public QWidget {
public:
    WindowBackground(corla::widgets::Theme& theme, QWidget* parent)
        : QWidget(parent)
        , theme_(theme)
    {
        // QWidget::update is overloaded, so qOverload<> picks the version without arguments.
        // Without this connection the old colour would stay until something else caused a repaint.
        connect(&theme_, &corla::widgets::Theme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), theme_.chrome(corla::CorlaColor::window));
    }

private:
    corla::widgets::Theme& theme_;
};

} // namespace

// refresh_ takes its sleep from options_, not from the parameter, which has been moved from by
// then. This relies on options_ being declared before refresh_ in the class, since members are
// initialised in declaration order.
DashboardView::DashboardView(CorlaEngine::GlucoseStore& store, CorlaEngine::SettingsStorage& defaults,
                             DashboardActions actions, Options options, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , defaults_(defaults)
    , actions_(std::move(actions))
    , options_(std::move(options))
    , refresh_(store, options_.sleep)
    , savedStatisticsWindow_(loadStatisticsWindow(defaults))
{
    setMinimumSize(minimumWidth, minimumHeight);
    setAttribute(Qt::WA_StyledBackground, false);
    // Staged before pendingRefreshChanged is connected further down, so it queues no render; the
    // render at the end of the constructor picks it up.
    if (options_.pendingRefresh) {
        refresh_.setPendingRefresh(options_.pendingRefresh);
    }
    if (options_.context) {
        theme_.setContext(*options_.context);
    }
    if (options_.appearance != nullptr) {
        theme_.setAppearanceSource(options_.appearance);
    }

    auto* background = new WindowBackground(theme_, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background);
    auto* stack = new QVBoxLayout(background);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // The callbacks handed to child widgets hold a QPointer instead of a bare this, so a call that
    // arrives after the view is gone does nothing.
    const QPointer<DashboardView> self(this);
    announcer_ = new corla::Announcer(this);
    // The actions are matched by position: sign in, refresh, widget visibility, settings. Refresh
    // goes to this view's own refresher; the other three are passed on from the caller.
    toolbar_ = new DashboardToolbar(theme_, DashboardToolbar::Actions{
                                                actions_.signIn,
                                                [self] {
                                                    if (self) {
                                                        self->refresh();
                                                    }
                                                },
                                                actions_.setWidgetVisible,
                                                actions_.openSettings,
                                            });
    stack->addWidget(toolbar_);
    noticesLayout_ = new QVBoxLayout;
    noticesLayout_->setContentsMargins(24, 0, 24, 0);
    stack->addLayout(noticesLayout_);
    faceLayout_ = new QVBoxLayout;
    faceLayout_->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the face the height left over by the toolbar and the notices.
    stack->addLayout(faceLayout_, 1);

    // Everything the window shows comes from these; one render per turn of the event loop.
    using Store = CorlaEngine::GlucoseStore;
    // A braced list in a range-for needs one common element type, so a signal with a different
    // signature needs its own connect call.
    for (auto signal : {&Store::displayInputsChanged, &Store::phaseChanged, &Store::latestChanged,
                        &Store::patientChanged, &Store::historyChanged, &Store::isRefreshingChanged,
                        &Store::lastSuccessfulFetchChanged, &Store::rateLimitedUntilChanged, &Store::isDemoChanged,
                        &Store::serverClockOffsetChanged, &Store::lastErrorChanged}) {
        connect(&store_, signal, this, &DashboardView::scheduleRender);
    }
    using Settings = CorlaEngine::AppSettings;
    for (auto signal : {&Settings::chartSpanChanged, &Settings::showsFloatingWidgetChanged,
                        &Settings::unitPreferenceChanged}) {
        connect(&store_.settings(), signal, this, &DashboardView::scheduleRender);
    }
    connect(&refresh_, &DashboardRefresh::pendingRefreshChanged, this, &DashboardView::scheduleRender);
    // The timer has to exist before the first render, because planRedraw arms it there. Without it
    // redrawTimer_ stays null and later redraws come from changes or from direct calls to render.
    if (options_.schedulesRedraws) {
        redrawTimer_ = new DashboardRedrawTimer(store_, this);
        connect(redrawTimer_, &DashboardRedrawTimer::redraw, this, &DashboardView::render);
    }
    // Rendering at once, not through the queue, means the face, phase, subtitle and command target
    // can be read as soon as the constructor returns.
    render();
}

DashboardView::DashboardView(CorlaEngine::GlucoseStore& store, CorlaEngine::SettingsStorage& defaults,
                             DashboardActions actions, QWidget* parent)
    : DashboardView(store, defaults, std::move(actions), Options{}, parent)
{
}

DashboardView::~DashboardView() = default;

void DashboardView::setNoticesWidget(QWidget* notices)
{
    // notices_ is a QPointer, so it reads as null if the widget was already deleted elsewhere, and
    // nothing is disposed of twice.
    if (notices_ != nullptr) {
        corla::widgets::dispose(notices_);
    }
    notices_ = notices;
    if (notices != nullptr) {
        notices->setMaximumWidth(760);
        // The top margin of 12 applies only while there is a widget; with none it returns to 0, so
        // the empty slot adds no gap under the toolbar.
        noticesLayout_->setContentsMargins(24, 12, 24, 0);
        noticesLayout_->addWidget(notices, 0, Qt::AlignHCenter);
    } else {
        noticesLayout_->setContentsMargins(24, 0, 24, 0);
    }
}

StatisticsWindow DashboardView::statisticsWindow() const
{
    return options_.pinnedStatisticsWindow.value_or(savedStatisticsWindow_);
}

void DashboardView::setStatisticsWindow(StatisticsWindow window)
{
    // A pinned period is changed only in this window's options and the stored choice stays
    // untouched; otherwise the new period is also written to the settings storage.
    if (options_.pinnedStatisticsWindow) {
        options_.pinnedStatisticsWindow = window;
    } else {
        savedStatisticsWindow_ = window;
        saveStatisticsWindow(defaults_, window);
    }
    scheduleRender();
}

// Merges bursts of changes: if three signals arrive in one turn, the first sets renderQueued_ and
// starts the timer, the other two return early, and a single render follows.
void DashboardView::scheduleRender()
{
    if (renderQueued_) {
        return;
    }
    renderQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        // A direct call to render may have run since the timer was started. It clears the flag, so
        // the queued call then has nothing left to do.
        if (renderQueued_) {
            render();
        }
    });
}

void DashboardView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        // The last change stays unspoken while inactive; the gate only tracks it.
        scheduleRender();
    }
}

void DashboardView::render()
{
    // Cleared before any work, so a change signalled during this render can queue another one
    // instead of being dropped.
    renderQueued_ = false;
    // One instant is used for the whole pass, so the phase, the subtitle, the face and the next
    // redraw agree about what time it is.
    const corla::Date now = store_.now();
    const corla::RenderContext& context = theme_.context();
    const CorlaEngine::GlucoseDisplayState state = store_.displayState(now);
    const bool hasReading = store_.latest().has_value();
    phase_ = contentPhase(state, hasReading, now);
    availability_ = refresh_.availability(now, context.locale, context.timeZone);

    Face face = Face::content;
    if (phase_.isSignedOut()) {
        face = Face::welcome;
    } else if (phase_.isConnecting()) {
        face = Face::connecting;
    } else if (phase_.error()) {
        face = Face::failure;
    }
    showFace(face, state, now);

    setWindowTitle(dashboardWindowTitle());
    subtitle_ = dashboardSubtitle(store_, state, phase_, now, context.locale, context.timeZone);
    toolbar_->update(phase_, store_.isDemo(), availability_, store_.settings().showsFloatingWidget(), subtitle_);

    const QPointer<DashboardView> self(this);
    // The target can be copied out and kept by others, hence the guarded pointer in its refresh
    // callback.
    target_ = FeatureDashboard::commandTarget(phase_, availability_, hasReading, store_.settings(), actions_, [self] {
        if (self) {
            self->refresh();
        }
    });
    emit commandTargetChanged();

    const std::optional<QString> standing = announcement(state);
    if (const auto spoken = announcements_.update(standing, isActiveWindow())) {
        announcer_->announce(*spoken);
        emit announced(*spoken);
    } else if (!standing) {
        // Reached only when nothing stands to be announced. A standing announcement that is merely
        // not spoken this time leaves the announcer as it is.
        announcer_->clear();
    }
    planRedraw(now);
}

void DashboardView::showFace(Face face, const CorlaEngine::GlucoseDisplayState& state, corla::Date now)
{
    const QPointer<DashboardView> self(this);
    const auto refresh = [self] {
        if (self) {
            self->refresh();
        }
    };
    QString failureKey;
    std::optional<FailureView::Inputs> failure;
    if (face == Face::failure) {
        failure = FailureView::Inputs{*phase_.error(), store_.rateLimitedUntil(), now, availability_};
        // The face words times at the render date: it is built again when what it says changes.
        const corla::RenderContext& c = theme_.context();
        // The key joins the texts the face would show with the busy state. If a refresh starts
        // while the texts stay the same, the ending changes from "idle" to "busy" and the face is
        // rebuilt; if nothing differs, the existing widget stays.
        failureKey = FailureView::title(failure->error) + FailureView::message(*failure, c)
            + FailureView::note(*failure, c).value_or(QString()) + (availability_.isBusy ? QStringLiteral("busy") : QStringLiteral("idle"));
    }
    const bool rebuild = !hasFace_ || face != face_ || (face == Face::failure && failureKey != failureKey_);
    if (rebuild) {
        // The content widget is hidden, not disposed of. Going from content to failure and back
        // hides content_, builds a FailureView, then disposes of that and shows the same content_
        // again.
        if (faceWidget_ != nullptr && faceWidget_ != content_) {
            corla::widgets::dispose(faceWidget_);
        }
        if (content_ != nullptr) {
            content_->hide();
        }
        faceWidget_ = nullptr;
        switch (face) {
        case Face::welcome:
            faceWidget_ = new WelcomeView(theme_, actions_, options_.applicationIcon);
            break;
        case Face::connecting:
            faceWidget_ = new ConnectingView(theme_);
            break;
        case Face::failure:
            faceWidget_ = new FailureView(theme_, *failure, actions_, refresh);
            break;
        case Face::content:
            // Built on first use and added to the layout only here, which is why the shared
            // addWidget below skips it.
            if (content_ == nullptr) {
                content_ = new DashboardContent(theme_, store_, actions_, refresh,
                                                [self](StatisticsWindow window) {
                                                    if (self) {
                                                        self->setStatisticsWindow(window);
                                                    }
                                                },
                                                options_.chartHighlight);
                faceLayout_->addWidget(content_);
            }
            content_->show();
            faceWidget_ = content_;
            break;
        }
        if (faceWidget_ != content_) {
            faceLayout_->addWidget(faceWidget_);
        }
        face_ = face;
        hasFace_ = true;
        failureKey_ = failureKey;
    }
    // Runs on every render, rebuilt or not, because the content face takes new values in place.
    if (face == Face::content) {
        content_->update(DashboardContent::Inputs{state, now, availability_.isBusy, statisticsWindow()});
    }
}

// With a timer, the reported date is the one it is really armed for. Without one, the date is only
// calculated and nothing fires at that time.
void DashboardView::planRedraw(corla::Date now)
{
    if (redrawTimer_ != nullptr) {
        redrawTimer_->replan();
        scheduledRedraw_ = redrawTimer_->armedAt();
    } else {
        scheduledRedraw_ = DashboardSchedule::make(store_).nextRedraw(now);
    }
}

} // namespace FeatureDashboard
