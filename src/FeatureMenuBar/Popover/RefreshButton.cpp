/*
 * Draws a round button that shows either an arrow or a stepping spinner and accepts presses inside
 * its circle. The owner pushes state in through setState, which stores it, updates enablement and
 * texts, and then decides whether the timer should run. Show and hide events feed the same
 * decision, so ticks occur only while the button is on screen. Each tick advances a phase that
 * painting turns into the spinner's position.
 */
#include "FeatureMenuBar/Popover/RefreshButton.h"

#include "CorlaDesign/Accessibility/AccessibleRoles.h"
#include "CorlaDesign/Foundation/Symbols.h"
#include "CorlaDesign/Rendering/FocusRing.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Rendering/SnapshotMark.h"
#include "CorlaDesign/Views/EmptyState.h"
#include "FeatureMenuBar/Popover/PopoverTexts.h"

#include <QEnterEvent>
#include <QPainter>

namespace FeatureMenuBar {

namespace {
constexpr double buttonSymbolPointSize = 13;
constexpr double buttonSpinnerSide = 14;
constexpr double hoverOpacity = 0.1;
constexpr int spokes = 12;
} // namespace

RefreshButton::RefreshButton(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(side, side);
    // A Tab stop (Space presses it); the arrows and Return still walk the action rows.
    setFocusPolicy(Qt::TabFocus);
    setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    setCursor(Qt::PointingHandCursor);
    // Integer division gives 83 ms per step, so twelve steps make one turn in about a second.
    spin_.setInterval(1000 / spokes);
    connect(&spin_, &QTimer::timeout, this, [this] {
        phase_ = (phase_ + 1) % spokes;
        update();
    });
}

void RefreshButton::setState(bool isRefreshing, bool isPaused, std::optional<corla::Date> lastChecked,
                             const corla::RenderContext& context)
{
    // The flag and the context must be stored before followTurning runs, because turns() reads
    // both.
    refreshing_ = isRefreshing;
    context_ = context;
    setEnabled(!isRefreshing && !isPaused);
    setToolTip(PopoverTexts::refreshHelp(isPaused, lastChecked, context.locale, context.timeZone));
    corla::setAccessibleNameIfChanged(this, PopoverTexts::refreshSpokenLabel(isRefreshing));
    followTurning();
    update();
}

bool RefreshButton::turns() const
{
    // A picture taken of the popover shows the spinner still, whichever context its model
    // handed over: the mark on the drawn view counts as well.
    return refreshing_ && onScreen_ && !context_.isSnapshotRendering && !corla::isSnapshotRendering(this) &&
           !context_.reduceMotion;
}

void RefreshButton::followTurning()
{
    // Starting a QTimer that already runs restarts its interval, so frequent state updates would
    // keep putting off the next tick; hence the check. When turning stops, the phase returns to 0
    // and a still spinner looks the same each time.
    if (turns()) {
        if (!spin_.isActive()) {
            spin_.start();
        }
    } else {
        spin_.stop();
        phase_ = 0;
    }
}

void RefreshButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    // Set before followTurning, which would otherwise still see the button as off screen. A fetch
    // that began while hidden starts turning here.
    onScreen_ = true;
    followTurning();
}

void RefreshButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    // A closed popover (or a minimised one) turns nothing.
    onScreen_ = false;
    // `refreshing_` is left alone, so turning resumes from the first step if the button is shown
    // again during the same fetch.
    spin_.stop();
    phase_ = 0;
}

void RefreshButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    // The hover flag is kept while the button is disabled, so the disc comes back on enabling
    // without the pointer having to move.
    if (hovered_ && isEnabled()) {
        p.setPen(Qt::NoPen);
        p.setBrush(corla::withOpacity(corla::foregroundColor(corla::ForegroundStyle::primary, context_), hoverOpacity));
        p.drawEllipse(r);
    }
    // Reached by Tab only (a click does not take the focus): the round ring shows it.
    if (hasFocus()) {
        corla::FocusRing::paint(p, r, side / 2.0, context_);
    }
    if (refreshing_) {
        // Works on a copy of the context, so the phase reaches this one drawing and the stored
        // context stays as setState left it. The phase becomes a fraction of a turn: step 3 of 12
        // is 0.25. The early return keeps the arrow from being drawn over the spinner.
        corla::RenderContext c = context_;
        auto values = std::make_shared<QHash<QString, double>>();
        values->insert(corla::EmptyState::spinnerChannel, static_cast<double>(phase_) / spokes);
        c.animatedValues = values;
        const QRectF box(r.center().x() - buttonSpinnerSide / 2, r.center().y() - buttonSpinnerSide / 2, buttonSpinnerSide, buttonSpinnerSide);
        corla::ProgressSpinner{buttonSpinnerSide}.paint(p, box, c);
        return;
    }
    QColor ink = corla::foregroundColor(corla::ForegroundStyle::secondary, context_);
    // A running fetch has already returned above, so as setState sets things the dimmer ink marks
    // a pause.
    if (!isEnabled()) {
        ink = corla::foregroundColor(corla::ForegroundStyle::tertiary, context_);
    }
    const QRectF box(r.center().x() - buttonSymbolPointSize / 2, r.center().y() - buttonSymbolPointSize / 2, buttonSymbolPointSize,
                     buttonSymbolPointSize);
    corla::Symbols::paint(p, "arrow.clockwise", box, ink);
}

void RefreshButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RefreshButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

bool RefreshButton::hitButton(const QPoint& pos) const
{
    // The circle is the hit shape.
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    // Compares squared distances, which needs no square root. With a side of 28 the limit is 196:
    // a point 10 across and 9 down from the centre gives 181 and hits, while 10 and 10 gives 200
    // and misses, though it lies inside the square widget.
    return d.x() * d.x() + d.y() * d.y() <= (side / 2.0) * (side / 2.0);
}

} // namespace FeatureMenuBar
