/*
 * Turns pointer, key and focus events into changes of one selected date, and leaves drawing and
 * speech to a body built afresh from the chart on each call. Hover and keys both end in `select`,
 * which writes to the caller's binding when there is one and otherwise to `localSelection_`, then
 * announces the change and refreshes the view. Layout, hover and key stepping work in the model's
 * local dates, so dates pass through `toLocal` on the way in and `toService` on the way out.
 */
#include "CorlaDesign/Chart/Views/GlucoseChartHost.h"

#include "CorlaDesign/Chart/Views/ReadingLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace corla {

// The own selection is read from `chart_`, since `chart` has been moved from by then; this relies
// on `chart_` being declared before `localSelection_`.
GlucoseChartHost::GlucoseChartHost(GlucoseChart chart, QWidget* parent)
    : ViewHostBase(parent), chart_(std::move(chart)), localSelection_(chart_.highlightedDate)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Without tracking, Qt sends move events only while a button is held, and plain hovering would
    // select nothing.
    setMouseTracking(true);
    updateFocusPolicy();
    viewChanged();
}

void GlucoseChartHost::setChart(GlucoseChart chart)
{
    // Compared before the move below overwrites the old chart. An unchanged highlight leaves the
    // user's selection in place when new data arrives.
    const bool highlightMoved = chart.highlightedDate != chart_.highlightedDate;
    chart_ = std::move(chart);
    if (highlightMoved && !chart_.selection) {
        localSelection_ = chart_.highlightedDate;
    }
    updateFocusPolicy();
    viewChanged();
}

void GlucoseChartHost::updateFocusPolicy()
{
    // Keys step the selection of the full chart only.
    setFocusPolicy(chart_.style == ChartStyle::full ? Qt::StrongFocus : Qt::NoFocus);
}

// A date from the binding wins. A binding that holds none falls back to the own selection, which
// `select` leaves alone while a binding exists.
std::optional<Date> GlucoseChartHost::selectedDate() const
{
    if (chart_.selection && chart_.selection->get) {
        if (const auto date = chart_.selection->get()) {
            return date;
        }
    }
    return localSelection_;
}

QSize GlucoseChartHost::sizeHint() const { return ViewHostBase::sizeHint(); }

void GlucoseChartHost::paintView(QPainter& p, const QRectF& r, const RenderContext& c) const
{
    chart_.body(c, localSelection_).paint(p, r, c);
}

AccessibleText GlucoseChartHost::viewAccessibility(const RenderContext& c) const
{
    const GlucoseChartBody body = chart_.body(c, localSelection_);
    // While the keys step through the readings the chart is read as the reading they
    // reached, so each step is spoken.
    if (const auto point = body.selectedPoint(); point && hasFocus()) {
        const GlucoseChartReadingLabel label{GlucoseReading{point->date, point->mgdL, std::nullopt}, body.model.targetRange,
                                             body.model.unit, point->status};
        AccessibleText text = label.accessibility(c);
        // The label describes itself as static text; the chart stays an image while it borrows the
        // label's words.
        text.role = AccessibleRole::image;
        return text;
    }
    return body.accessibility(c);
}

std::vector<AnimationChannel> GlucoseChartHost::viewAnimationChannels(const RenderContext& c) const
{
    if (chart_.style == ChartStyle::sparkline || chart_.callout == ChartCalloutPlacement::hidden) {
        return {};
    }
    // Moving from one reading to another keeps the target at 1; only gaining or losing a selected
    // point changes it.
    const bool selected = chart_.body(c, localSelection_).selectedPoint().has_value();
    return {AnimationChannel{QStringLiteral("chart.selection"), selected ? 1.0 : 0.0, Corla::Motion::snappy()}};
}

void GlucoseChartHost::select(std::optional<Date> date)
{
    if (chart_.selection) {
        if (chart_.selection->set) {
            chart_.selection->set(date);
        }
    } else {
        // Mouse moves that stay nearest the same reading stop here, without a signal or a repaint.
        if (localSelection_ == date) {
            return;
        }
        localSelection_ = date;
    }
    emit selectionChanged(date);
    viewChanged();
}

bool GlucoseChartHost::handleKey(ChartKeyboard::Key key)
{
    if (chart_.style != ChartStyle::full) {
        return false;
    }
    const RenderContext c = paintContext();
    const GlucoseChartModel model = chart_.model(c);
    const auto outcome = ChartKeyboard::handle(model, GlucoseChart::toLocal(selectedDate(), c), key);
    if (outcome.handled) {
        select(GlucoseChart::toService(outcome.selection, c));
    }
    return outcome.handled;
}

void GlucoseChartHost::hoverAt(std::optional<QPointF> location)
{
    const RenderContext c = paintContext();
    const GlucoseChartBody body = chart_.body(c, localSelection_);
    GlucoseChartBody::Hover hover{GlucoseChartBody::Hover::Kind::leave, std::nullopt};
    if (location) {
        hover = body.hover(*location, body.layout(QRectF(rect()), c));
    } else if (chart_.style == ChartStyle::sparkline) {
        // A sparkline keeps its selection when the pointer leaves the widget.
        hover.kind = GlucoseChartBody::Hover::Kind::unchanged;
    }
    switch (hover.kind) {
    case GlucoseChartBody::Hover::Kind::unchanged:
        return;
    case GlucoseChartBody::Hover::Kind::select:
        // With no reading near the pointer the date is empty, and this clears the selection
        // instead of returning to the highlight.
        select(GlucoseChart::toService(hover.date, c));
        return;
    case GlucoseChartBody::Hover::Kind::leave:
        // A caller's selection is cleared; the chart's own rests on the highlighted date.
        select(chart_.selection ? std::nullopt : chart_.highlightedDate);
        return;
    }
}

void GlucoseChartHost::keyPressEvent(QKeyEvent* event)
{
    std::optional<ChartKeyboard::Key> key;
    switch (event->key()) {
    case Qt::Key_Left:
        key = ChartKeyboard::Key::left;
        break;
    case Qt::Key_Right:
        key = ChartKeyboard::Key::right;
        break;
    case Qt::Key_Escape:
        key = ChartKeyboard::Key::escape;
        break;
    default:
        break;
    }
    // Only bare keys step the selection; Shift+Left, for example, goes on to the base class.
    if (key && event->modifiers() == Qt::NoModifier && handleKey(*key)) {
        event->accept();
        return;
    }
    // Not used: it travels on to the chart's surroundings.
    ViewHostBase::keyPressEvent(event);
}

void GlucoseChartHost::mouseMoveEvent(QMouseEvent* event)
{
    hoverAt(event->position());
    ViewHostBase::mouseMoveEvent(event);
}

void GlucoseChartHost::leaveEvent(QEvent* event)
{
    hoverAt(std::nullopt);
    ViewHostBase::leaveEvent(event);
}

// What the chart says depends on whether the keys are stepping through it.
void GlucoseChartHost::focusInEvent(QFocusEvent* event)
{
    ViewHostBase::focusInEvent(event);
    viewChanged();
}

void GlucoseChartHost::focusOutEvent(QFocusEvent* event)
{
    ViewHostBase::focusOutEvent(event);
    viewChanged();
}

} // namespace corla
