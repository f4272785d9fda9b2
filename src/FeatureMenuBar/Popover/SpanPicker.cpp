/*
 * Draws a row of equal segments, one per entry of `allChartSpans`, and keeps one of them chosen.
 * Mouse, arrow keys and screen readers all lead to pick(), which moves the choice through
 * setSpan() and then calls `onPick`; setSpan() called from outside moves the choice without
 * telling the owner. Painting, hit testing and the accessible index all rest on indexOf(), so a
 * segment's place follows from its span's position in `allChartSpans`.
 */
#include "FeatureMenuBar/Popover/SpanPicker.h"

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Rendering/FocusRing.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"

#include <QKeyEvent>
#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace FeatureMenuBar {

using CorlaEngine::ChartSpan;

namespace {

constexpr int segmentWidth = 38;
constexpr double inset = 2;

corla::CorlaFont segmentFont(bool selected)
{
    return corla::font(corla::TextStyle::caption, selected ? corla::FontWeight::semibold : corla::FontWeight::medium);
}

QString segmentTitle(ChartSpan span)
{
    return QString::fromStdString(CorlaEngine::shortTitle(span));
}

// Searches the list from the front. A span that is not in it maps to 0, so callers get a usable
// segment rather than an error.
int indexOf(ChartSpan span)
{
    for (std::size_t i = 0; i < CorlaEngine::allChartSpans.size(); ++i) {
        if (CorlaEngine::allChartSpans[i] == span) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

} // namespace

SpanPicker::SpanPicker(QWidget* parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    // Tab focus alone: a click picks a segment without taking the keyboard from whichever widget
    // has it.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Chart span"));
    setSpan(span_);
    corla::renewAccessibleObject(this, QAccessible::PageTabList);
}

QSize SpanPicker::sizeHint() const
{
    return {segmentWidth * static_cast<int>(CorlaEngine::allChartSpans.size()), height};
}

void SpanPicker::setSpan(ChartSpan span)
{
    // Compared before the assignment, since afterwards the two would be equal. The notification
    // follows the assignment, so accessibleChosen() already gives the new index to anyone who asks
    // in response.
    const bool moved = span != span_;
    span_ = span;
    if (moved) {
        choicesChanged(this);
    }
    update();
}

void SpanPicker::setContext(const corla::RenderContext& context)
{
    context_ = context;
    update();
}

QRect SpanPicker::segmentRect(ChartSpan span) const
{
    // Segments touch, with no gap between them: the third one (index 2) starts at 2 * 38 = 76 and
    // covers the pixels 76 to 113.
    return {indexOf(span) * segmentWidth, 0, segmentWidth, height};
}

void SpanPicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect());
    const double radius = track.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(corla::withOpacity(corla::foregroundColor(corla::ForegroundStyle::primary, context_),
                                  context_.isDark() ? 0.10 : 0.06));
    p.drawRoundedRect(track, radius, radius);
    // The chosen pill lies 2 inside its segment on every side, so 38 by 22 becomes 34 by 18, and
    // its corner radius of 9 makes the ends full half circles like the track's.
    const QRectF chosen = QRectF(segmentRect(span_)).adjusted(inset, inset, -inset, -inset);
    p.setBrush(context_.isDark() ? corla::withOpacity(Qt::white, 0.22) : QColor(Qt::white));
    if (!context_.isDark()) {
        p.setPen(QPen(corla::color(corla::CorlaColor::hairline, context_.variant()), 0.5));
    }
    p.drawRoundedRect(chosen, chosen.height() / 2, chosen.height() / 2);
    for (ChartSpan span : CorlaEngine::allChartSpans) {
        const bool selected = span == span_;
        const corla::CorlaFont f = segmentFont(selected);
        const QRectF segment = QRectF(segmentRect(span));
        // The line's box is as high as ascent plus descent and is centred on the segment: with 14
        // in a height of 22 it starts at 11 - 7 = 4.
        const double h = corla::TextLine::ascent(f) + corla::TextLine::descent(f);
        corla::drawTextLine(p, QRectF(segment.left(), segment.center().y() - h / 2, segment.width(), h),
                            segmentTitle(span), f,
                            corla::foregroundColor(selected ? corla::ForegroundStyle::primary
                                                            : corla::ForegroundStyle::secondary,
                                                   context_),
                            Qt::AlignHCenter);
    }
    // A Tab stop only: with the focus it draws the ring round the whole track.
    if (hasFocus()) {
        corla::FocusRing::paint(p, track, radius, context_);
    }
}

void SpanPicker::mousePressEvent(QMouseEvent* event)
{
    for (ChartSpan span : CorlaEngine::allChartSpans) {
        // The position is rounded to whole pixels first, so x = 37.6 counts as 38 and falls in the
        // second segment. A press on the chosen segment is accepted too, though pick() then does
        // nothing.
        if (segmentRect(span).contains(event->position().toPoint())) {
            pick(span);
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void SpanPicker::pick(ChartSpan span)
{
    // Picking the chosen span again is no change and stays silent. The choice moves before the
    // callback runs, so an owner that reads span() inside `onPick` sees the new one.
    if (span != span_) {
        setSpan(span);
        if (onPick) {
            onPick(span);
        }
    }
}

void SpanPicker::keyPressEvent(QKeyEvent* event)
{
    const int index = indexOf(span_);
    const int last = static_cast<int>(CorlaEngine::allChartSpans.size()) - 1;
    // The choice does not wrap round. At either end the arrow goes to the base class like any
    // other key, which leaves it for the parent widget.
    if (event->key() == Qt::Key_Left && index > 0) {
        pick(CorlaEngine::allChartSpans[static_cast<std::size_t>(index - 1)]);
    } else if (event->key() == Qt::Key_Right && index < last) {
        pick(CorlaEngine::allChartSpans[static_cast<std::size_t>(index + 1)]);
    } else {
        QWidget::keyPressEvent(event);
    }
}

void SpanPicker::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Sent although the choice is the same, so that arriving by keyboard gives the same
    // notification as a moved choice.
    choicesChanged(this);
}

QStringList SpanPicker::accessibleChoices() const
{
    QStringList choices;
    for (ChartSpan span : CorlaEngine::allChartSpans) {
        choices << QString::fromStdString(CorlaEngine::title(span));
    }
    return choices;
}

int SpanPicker::accessibleChosen() const { return indexOf(span_); }

void SpanPicker::accessibleChoose(int index)
{
    // The index comes from outside the widget, so one out of range is dropped before it can reach
    // the array.
    if (index >= 0 && index < static_cast<int>(CorlaEngine::allChartSpans.size())) {
        pick(CorlaEngine::allChartSpans[static_cast<std::size_t>(index)]);
    }
}

} // namespace FeatureMenuBar
