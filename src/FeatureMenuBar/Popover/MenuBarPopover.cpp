/*
 * Draws the popover's content: a header, one of three bodies (signed out, no data, or the reading
 * with its sections), a divider and the action rows. Changes in the store and settings are
 * gathered into one queued redraw while visible, or only noted while hidden. Span changes,
 * showings, appearance changes and the timer redraw directly. Each redraw takes one moment as
 * "now", chooses the body, fills it and sets the time of the next redraw. Keys that the focused
 * section leaves alone arrive here and are passed to the action rows.
 */
#include "FeatureMenuBar/Popover/MenuBarPopover.h"

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Rendering/FocusRing.h"
#include "CorlaEngine/GlucoseStore.h"
#include "CorlaEngine/Settings/AppSettings.h"
#include "FeatureMenuBar/Popover/ActionRows.h"
#include "FeatureMenuBar/Popover/ChartSection.h"
#include "FeatureMenuBar/Popover/NoticeView.h"
#include "FeatureMenuBar/Popover/PopoverHeader.h"
#include "FeatureMenuBar/Popover/PopoverNotice.h"
#include "FeatureMenuBar/Popover/ReadingMinuteSchedule.h"
#include "Platform/WallClockTimer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace FeatureMenuBar {

namespace {

constexpr int sectionSpacing = 16;
/// How far the reading's focus ring stands off it, inside the sections' padding.
constexpr double heroRingOutset = 6;

/// The hairline between the sections and the action rows, inset from both sides.
class PopoverDivider final : public QWidget {
public:
    explicit PopoverDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }
    // Set by each redraw before it asks for a repaint; painting takes the hairline's colour from
    // it.
    corla::RenderContext context;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const double inset = MenuBarPopover::sectionPadding;
        p.fillRect(QRectF(inset, 0, width() - 2 * inset, 1), corla::color(corla::CorlaColor::hairline, context.variant()));
    }
};

PopoverKey keyOf(const QKeyEvent& event)
{
    // A key with Shift, Ctrl, Alt or Meta held is no popover key. The keypad flag is let through,
    // so the keypad's Enter counts as Return.
    if (event.modifiers() & ~(Qt::KeypadModifier)) {
        return PopoverKey::other;
    }
    switch (event.key()) {
    case Qt::Key_Down: return PopoverKey::down;
    case Qt::Key_Up: return PopoverKey::up;
    case Qt::Key_Return:
    case Qt::Key_Enter: return PopoverKey::returnKey;
    case Qt::Key_Space: return PopoverKey::space;
    case Qt::Key_Escape: return PopoverKey::escape;
    default: return PopoverKey::other;
    }
}

PopoverMessage messageView(PopoverTexts::Message message, std::function<void(PopoverCommand)> perform,
                           std::optional<QString> footnote)
{
    return PopoverMessage{std::move(message), std::move(perform), std::move(footnote), MenuBarPopover::contentWidth};
}

} // namespace

// The children copy the member perform_, as the parameter has already been moved from. The order
// in which they are made is also their order in the child list, and reading_ has to exist before
// the sections that take it as parent.
MenuBarPopover::MenuBarPopover(const CorlaEngine::GlucoseStore& store, const CorlaEngine::AppSettings& settings,
                               PopoverModel& model, std::function<void(PopoverCommand)> perform, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , settings_(settings)
    , model_(model)
    , perform_(std::move(perform))
    , header_(new PopoverHeader(perform_, this))
    , signedOut_(new corla::ButtonHost<PopoverMessage>(
          messageView(PopoverTexts::signedOut(), perform_, PopoverTexts::medicalNotice()), this))
    , noData_(new corla::ButtonHost<PopoverMessage>(messageView({}, perform_, std::nullopt), this))
    , reading_(new QWidget(this))
    , hero_(new corla::ViewHost<PopoverHero>(PopoverHero{}, reading_))
    , notice_(new NoticeView(perform_, reading_))
    , chart_(new ChartSection(store, model, reading_))
    , today_(new corla::ViewHost<TodaySection>(TodaySection{}, reading_))
    , divider_(new PopoverDivider(this))
    , rows_(new ActionRows(model, perform_, this))
    , timer_(std::make_unique<Platform::WallClockTimer>())
{
    hero_->setFocusPolicy(Qt::TabFocus);
    // The reading is drawn to its edges: its ring goes round it, in the padding.
    hero_->setDrawsOwnFocusRing(false);
    // The reading's focus ring is painted by this widget, outside the reading's own rectangle, so
    // a focus change there has to repaint the whole popover.
    focusConnection_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* before, QWidget* now) {
        if (before == hero_ || now == hero_) {
            update();
        }
    });
    signedOut_->viewHost().setFocusPolicy(Qt::TabFocus);
    noData_->viewHost().setFocusPolicy(Qt::TabFocus);
    setFixedWidth(panelWidth);
    setAttribute(Qt::WA_TranslucentBackground);
    // Keys the focused section leaves alone (arrows, Return, Escape) reach the root, which
    // walks the action rows with them; the root itself is no Tab stop: a screen reader would
    // land on a bare panel there.
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(QStringLiteral("Quarnel Brenlowe"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header_);
    // Each message body sits in a padded holder that hides with it, margins included.
    const auto padded = [this](QWidget* w) {
        auto* holder = new QWidget(this);
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(sectionPadding, 0, sectionPadding, sectionPadding);
        layout->addWidget(w);
        return holder;
    };
    // The holders are made after the sections below them: screen readers read a widget's
    // children in the order of its child list, so they are moved up to follow the header.
    for (QWidget* body : {padded(signedOut_), padded(noData_)}) {
        column->addWidget(body);
        // Each holder goes directly beneath reading_, so the signed-out one lands there first and
        // the no-data one then slips in after it: header, signed out, no data, reading.
        body->stackUnder(reading_);
    }
    auto* sections = new QVBoxLayout(reading_);
    sections->setContentsMargins(sectionPadding, 0, sectionPadding, sectionPadding);
    sections->setSpacing(sectionSpacing);
    sections->addWidget(hero_);
    sections->addWidget(notice_);
    sections->addWidget(chart_);
    sections->addWidget(today_);
    column->addWidget(reading_);
    column->addWidget(divider_);
    column->addWidget(rows_);

    connect(timer_.get(), &Platform::WallClockTimer::timeout, this, &MenuBarPopover::redrawNow);

    // One fetch can set off several of these, so they go through requestRedraw(), which folds them
    // into one redraw.
    for (auto signal : {&CorlaEngine::GlucoseStore::phaseChanged, &CorlaEngine::GlucoseStore::patientChanged,
                        &CorlaEngine::GlucoseStore::latestChanged, &CorlaEngine::GlucoseStore::historyChanged,
                        &CorlaEngine::GlucoseStore::lastSuccessfulFetchChanged,
                        &CorlaEngine::GlucoseStore::lastErrorChanged, &CorlaEngine::GlucoseStore::isRefreshingChanged,
                        &CorlaEngine::GlucoseStore::rateLimitedUntilChanged, &CorlaEngine::GlucoseStore::isDemoChanged,
                        &CorlaEngine::GlucoseStore::serverClockOffsetChanged,
                        &CorlaEngine::GlucoseStore::readingDelayChanged,
                        &CorlaEngine::GlucoseStore::futureReadingsIgnoredChanged,
                        &CorlaEngine::GlucoseStore::displayInputsChanged}) {
        connect(&store_, signal, this, &MenuBarPopover::requestRedraw);
    }
    for (auto signal : {&CorlaEngine::AppSettings::showsFloatingWidgetChanged,
                        &CorlaEngine::AppSettings::unitPreferenceChanged}) {
        connect(&settings_, signal, this, &MenuBarPopover::requestRedraw);
    }
    // A new span needs other readings and redraws everything at once. A moving pointer changes
    // only the title line, so the selection refreshes just the header.
    connect(&model_, &PopoverModel::spanChanged, this, &MenuBarPopover::redrawNow);
    connect(&model_, &PopoverModel::chartSelectionChanged, chart_, &ChartSection::updateHeader);
    connect(&model_, &PopoverModel::presentationChanged, this, [this] {
        // Each showing starts from what the store holds now, with the keys going to the root.
        redrawNow();
        focusFirst();
    });
    // Chooses the visible body before the first showing; until then all three would count as
    // shown.
    redrawNow();
}

MenuBarPopover::~MenuBarPopover()
{
    // The focus leaves the reading while the widgets go: nothing is drawn for it any more.
    disconnect(focusConnection_);
}

void MenuBarPopover::setContext(const corla::RenderContext& context)
{
    context_ = context;
    // The appearance source is applied on top, so its settings win over those of the context
    // passed in.
    if (appearance_) {
        context_.apply(appearance_->current());
    }
    redrawNow();
}

void MenuBarPopover::setOpaqueBackground(bool opaque)
{
    if (opaqueBackground_ != opaque) {
        opaqueBackground_ = opaque;
        update();
    }
}

void MenuBarPopover::setAppearanceSource(Platform::AppearanceSource* source)
{
    // Drops the former source first, or its changes would still be applied beside the new one's.
    // With a null source, context_ keeps what was applied last.
    disconnect(appearanceConnection_);
    appearance_ = source;
    if (source) {
        appearanceConnection_ = connect(source, &Platform::AppearanceSource::changed, this,
                                        [this](const Platform::AppearanceSettings& a) {
                                            context_.apply(a);
                                            redrawNow();
                                        });
        context_.apply(source->current());
    }
    redrawNow();
}

corla::RenderContext MenuBarPopover::contentContext() const
{
    // The sections lie on the glass and draw with the context the glass derives for its content;
    // paintEvent() gives the glass itself the plain context_.
    return corla::GlassSurface::withCornerRadius(cornerRadius).contentContext(context_);
}

const PopoverMessage& MenuBarPopover::message() const
{
    return body_ == Body::signedOut ? signedOut_->view() : noData_->view();
}

QPushButton* MenuBarPopover::messageButton() const
{
    // Null while the reading is shown, or when the current message has no button.
    const auto* host = body_ == Body::signedOut ? signedOut_ : body_ == Body::noData ? noData_ : nullptr;
    return host && !host->pushButtons().empty() ? host->pushButtons().front() : nullptr;
}

void MenuBarPopover::requestRedraw()
{
    // While hidden nothing is drawn: the next showing draws afresh.
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    // If five signals arrive in one turn of the event loop, the first queues a redraw and the
    // other four return here.
    if (redrawPending_) {
        return;
    }
    redrawPending_ = true;
    // One redraw for the burst of changes a fetch makes.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct redrawNow() in the meantime has cleared the flag and drawn the same
            // changes, so the queued call has nothing left to do.
            if (redrawPending_) {
                redrawNow();
            }
        },
        Qt::QueuedConnection);
}

void MenuBarPopover::redrawNow()
{
    redrawPending_ = false;
    stale_ = false;
    ++redrawCount_;
    const corla::Date now = store_.now();
    const CorlaEngine::GlucoseDisplayState display = store_.displayState(now);
    corla::RenderContext c = contentContext();
    c.now = now;
    // Until the store knows the offset, the service's clock is taken to agree with the local one.
    c.serviceClockOffset = store_.serverClockOffset().value_or(0);

    header_->update(store_, now, c);
    const Body before = body_;
    // Asked before any body is hidden, because Qt moves the focus away from a widget that hides.
    // Focus on the root counts as the body's; focus in the header or the action rows does not, and
    // stays where it is.
    const QWidget* focused = QApplication::focusWidget();
    const bool bodyHadFocus = focused != nullptr && isVisible()
        && (focused == this || signedOut_->isAncestorOf(focused) || noData_->isAncestorOf(focused)
            || reading_->isAncestorOf(focused));
    // Being signed out comes first, even if the store still holds a latest reading.
    if (display.as<CorlaEngine::GlucoseDisplayState::SignedOut>()) {
        body_ = Body::signedOut;
    } else if (!store_.latest()) {
        body_ = Body::noData;
    } else {
        body_ = Body::reading;
    }
    // Hides the padded holder, not just the message, so that its margins take no room.
    signedOut_->parentWidget()->setVisible(body_ == Body::signedOut);
    noData_->parentWidget()->setVisible(body_ == Body::noData);
    reading_->setVisible(body_ == Body::reading);
    if (body_ != before && bodyHadFocus) {
        // The focus does not drift to whatever follows the body that went away.
        focusFirst();
    }
    switch (body_) {
    case Body::signedOut:
        // The signed-out text was set at construction and does not depend on the time; the no-data
        // message below does, and is built anew on each redraw.
        signedOut_->setContext(c);
        break;
    case Body::noData:
        noData_->setView(messageView(PopoverTexts::noData(display, now, c.locale, c.timeZone), perform_, std::nullopt));
        noData_->setContext(c);
        break;
    case Body::reading: {
        PopoverHero hero = PopoverHero::make(store_, display, now, c.locale, c.timeZone);
        hero.width = contentWidth;
        hero_->setContext(c);
        hero_->setView(hero);
        notice_->setNotice(PopoverNotice::make(NoticeInputs::read(store_, display, now)), c, contentWidth);
        chart_->update(now, display.isLive(), c);
        TodaySection today = TodaySection::make(store_, now, c.timeZone, c.serviceClockOffset);
        today.width = contentWidth;
        today_->setContext(c);
        today_->setView(today);
        break;
    }
    }
    // The cast holds because the constructor makes divider_ a PopoverDivider.
    static_cast<PopoverDivider*>(divider_)->context = c;
    divider_->update();
    rows_->update(settings_.showsFloatingWidget(), c);
    armSchedule(now);
    update();
}

void MenuBarPopover::armSchedule(corla::Date now)
{
    // The reading's date is turned into local time so that it can be set against `now`, which is
    // local too.
    const std::optional<corla::GlucoseReading>& latest = store_.latest();
    const ReadingMinuteSchedule schedule{latest ? std::optional<corla::Date>(store_.localDate(latest->date))
                                                : std::nullopt,
                                         store_.nextDisplayChange(now)};
    auto entries = schedule.entries(now);
    entries.next(); // the start itself: what was just drawn
    // Stored even while hidden, when the timer is stopped, so that showEvent() can start the timer
    // from it.
    scheduledRedraw_ = entries.next();
    if (isVisible()) {
        timer_->startAt(*scheduledRedraw_);
    } else {
        timer_->stop();
    }
}

void MenuBarPopover::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    corla::GlassSurface glass = corla::GlassSurface::withCornerRadius(cornerRadius);
    // The panel around it casts the shadow (into a margin of its window).
    glass.castsShadow = false;
    // A copy, so that an opaque window forces the glass opaque here without changing the user's
    // own transparency setting in context_.
    corla::RenderContext c = context_;
    c.reduceTransparency = c.reduceTransparency || opaqueBackground_;
    glass.paintBackground(p, QRectF(rect()), c);
    glass.paintBorder(p, QRectF(rect()), c);
    if (hero_->isVisible() && hero_->showsFocusRing()) {
        // The ring's rectangle in this widget's coordinates, 6 wider on every side: a reading at
        // (20, 60) sized 300 by 80 gives (14, 54) and 312 by 92.
        const QRectF reading(QPointF(hero_->mapTo(this, QPoint(0, 0))), QSizeF(hero_->size()));
        corla::FocusRing::paint(p, reading.adjusted(-heroRingOutset, -heroRingOutset, heroRingOutset, heroRingOutset),
                                10, contentContext());
    }
}

void MenuBarPopover::keyPressEvent(QKeyEvent* event)
{
    const PopoverKey key = keyOf(*event);
    // Return and Space that a focused control passed on (the reading, the refresh button,
    // the span picker) are that control's: they never perform a row highlighted elsewhere.
    const QWidget* focused = QApplication::focusWidget();
    // Only Return and Space are held back. Arrows and Escape go on to the popover from any
    // control, as do Return and Space when the root or an action row has the focus.
    if ((key == PopoverKey::returnKey || key == PopoverKey::space) && focused != nullptr && focused != this
        && isAncestorOf(focused) && !qobject_cast<const ActionRowButton*>(focused)) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (handlePopoverKey(key, model_, perform_)) {
        event->accept();
        return;
    }
    // The base class ignores the event, which lets it travel on to the parent widget.
    QWidget::keyPressEvent(event);
}

void MenuBarPopover::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Changes that came while hidden are drawn now, and that redraw also starts the timer. Without
    // any, the last drawing stands and only the timer, stopped by hideEvent(), is started again.
    if (stale_) {
        redrawNow();
    } else if (scheduledRedraw_) {
        timer_->startAt(*scheduledRedraw_);
    }
    focusFirst();
}

void MenuBarPopover::focusFirst()
{
    // The reading, or the message shown in its place, is said first when the popover opens.
    if (hero_->isVisibleTo(this)) {
        hero_->setFocus(Qt::OtherFocusReason);
    } else if (signedOut_->isVisibleTo(this)) {
        signedOut_->viewHost().setFocus(Qt::OtherFocusReason);
    } else if (noData_->isVisibleTo(this)) {
        noData_->viewHost().setFocus(Qt::OtherFocusReason);
    } else {
        setFocus(Qt::OtherFocusReason);
    }
}

void MenuBarPopover::hideEvent(QHideEvent* event)
{
    // No wake-ups while hidden; scheduledRedraw_ keeps its time for the next showing.
    timer_->stop();
    QWidget::hideEvent(event);
}

} // namespace FeatureMenuBar
