/*
 * Restyles scroll bars, check boxes and radio buttons on top of Qt's Fusion style and passes
 * everything else through to it. For a scroll bar, pixelMetric() supplies the thickness,
 * subControlRect() divides the length into thumb and page areas, and drawComplexControl() paints
 * the thumb in the rectangle this gives. The indicators are drawn in one pass from the option's
 * state and palette. One shared instance serves the scroll areas passed to styleScrollBars().
 */
#include "CorlaDesign/Widgets/ChromeStyle.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QScrollBar>
#include <QStyleOption>

#include <algorithm>

namespace corla::widgets {

// The proxy takes ownership of the Fusion style it is given.
ChromeStyle::ChromeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

ChromeStyle* ChromeStyle::shared()
{
    // Owned by the application object, so that it goes before the widgets' style does.
    static ChromeStyle* style = [] {
        // Runs once, at the first call. The application object must exist by then, or the style
        // would get no parent.
        auto* s = new ChromeStyle;
        s->setParent(qApp);
        return s;
    }();
    return style;
}

void styleScrollBars(QAbstractScrollArea& area)
{
    // QWidget::setStyle() does not take ownership, so many bars can use the one shared style.
    area.verticalScrollBar()->setStyle(ChromeStyle::shared());
    area.horizontalScrollBar()->setStyle(ChromeStyle::shared());
}

namespace {
constexpr int scrollBarExtent = 12;
constexpr int thumbInset = 3;
constexpr int shortestThumb = 28;
} // namespace

int ChromeStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight || metric == PM_ExclusiveIndicatorWidth
        || metric == PM_ExclusiveIndicatorHeight) {
        return 16;
    }
    if (metric == PM_ScrollBarExtent) {
        return scrollBarExtent;
    }
    if (metric == PM_ScrollBarSliderMin) {
        return shortestThumb;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect ChromeStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                  const QWidget* widget) const
{
    // The cast gives null for an option of another type, which then goes to the base style like
    // any other control.
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr) {
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }
    // The whole length is the track: no arrow buttons.
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const QRect all = bar->rect;
    const int length = horizontal ? all.width() : all.height();
    const int range = bar->maximum - bar->minimum;
    int thumb = length;
    // The thumb takes the visible share of the content. With length 200, page 100 and range 300
    // the share is 0.25 and the thumb 50; with range 3900 it would be 5 and is raised to 28. With
    // no range it fills the track. Taking the smaller of 28 and the length keeps the lower bound
    // of std::clamp from passing the upper one on very short bars.
    if (range > 0) {
        const double share = double(bar->pageStep) / double(range + bar->pageStep);
        thumb = std::clamp(static_cast<int>(length * share), std::min(shortestThumb, length), length);
    }
    // The thumb can travel only the length it leaves free: with length 200 and thumb 50, the
    // middle value starts it at 75.
    const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - thumb,
                                              bar->upsideDown);
    const auto span = [&](int from, int size) {
        return horizontal ? QRect(all.left() + from, all.top(), size, all.height())
                          : QRect(all.left(), all.top() + from, all.width(), size);
    };
    // The three parts cover the track without gap or overlap: in that example 0 to 75, 75 to 125
    // and 125 to 200.
    switch (sub) {
    case SC_ScrollBarSlider:
        return span(start, thumb);
    case SC_ScrollBarSubPage:
        return span(0, start);
    case SC_ScrollBarAddPage:
        return span(start + thumb, length - start - thumb);
    case SC_ScrollBarGroove:
        return all;
    default:
        return {}; // arrow buttons and the first and last line
    }
}

void ChromeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                     const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || bar == nullptr) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // With nothing to scroll, neither track nor thumb is painted.
    if (bar->maximum <= bar->minimum) {
        return;
    }
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const QRect slider = subControlRect(control, option, SC_ScrollBarSlider, widget);
    // Insets 3 pixels across the bar and 2 at each end: a bar 12 thick gets a thumb 6 thick, whose
    // radius of 3 rounds its ends fully.
    const QRectF thumb = QRectF(slider).adjusted(horizontal ? 2 : thumbInset, horizontal ? thumbInset : 2,
                                                 horizontal ? -2 : -thumbInset, horizontal ? -thumbInset : -2);
    // The thumb darkens only when it is itself the active part and is hovered or pressed, not when
    // the pointer is over the track.
    const bool active = (bar->activeSubControls & SC_ScrollBarSlider)
                        && (bar->state & (State_MouseOver | State_Sunken));
    // Reading the Active colour group keeps the colours the same when the window loses focus; the
    // indicators below do likewise.
    QColor ink = bar->palette.color(QPalette::Active, QPalette::WindowText);
    ink.setAlphaF(active ? 0.5f : 0.3f);
    const double radius = std::min(thumb.width(), thumb.height()) / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ink);
    painter->drawRoundedRect(thumb, radius, radius);
    painter->restore();
}

void ChromeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const bool on = option->state & State_On;
    const bool enabled = option->state & State_Enabled;
    const QPalette& palette = option->palette;
    // The half-pixel inset puts the centre of the 1-pixel edge between pixel borders, so it covers
    // whole pixels. A 16-pixel indicator leaves a box with side 15.
    QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const double side = std::min(box.width(), box.height());
    box = QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    QPainterPath shape;
    if (element == PE_IndicatorRadioButton) {
        shape.addEllipse(box);
    } else {
        shape.addRoundedRect(box, 4, 4);
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Set before any drawing, so it fades fill, mark and focus ring alike until the painter is
    // restored.
    if (!enabled) {
        painter->setOpacity(0.45);
    }
    if (on) {
        painter->fillPath(shape, palette.color(QPalette::Active, QPalette::Highlight));
        const QColor mark = palette.color(QPalette::Active, QPalette::HighlightedText);
        if (element == PE_IndicatorRadioButton) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(mark);
            painter->drawEllipse(box.center(), side * 0.19, side * 0.19);
        } else {
            QPen pen(mark, side * 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter->setPen(pen);
            QPainterPath tick;
            // The tick scales with the box: at side 15 it runs from (3.75, 7.8) down to (6.45,
            // 10.5) and up to (11.4, 4.8), measured from the top left corner.
            tick.moveTo(box.left() + side * 0.25, box.top() + side * 0.52);
            tick.lineTo(box.left() + side * 0.43, box.top() + side * 0.70);
            tick.lineTo(box.left() + side * 0.76, box.top() + side * 0.32);
            painter->drawPath(tick);
        }
    } else {
        painter->fillPath(shape, palette.color(QPalette::Active, QPalette::Base));
        QColor edge = palette.color(QPalette::Active, QPalette::WindowText);
        edge.setAlphaF(0.38f);
        painter->setPen(QPen(edge, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(shape);
    }
    // Drawn in addition to either state. A 2-pixel pen on an outline 1.5 outside the box covers
    // 0.5 to 2.5 beyond it, so the ring begins where the unchecked edge ends and reaches 2 pixels
    // past a square option rectangle.
    if (option->state & State_HasFocus) {
        QColor ring = palette.color(QPalette::Active, QPalette::Highlight);
        ring.setAlphaF(0.5f);
        painter->setPen(QPen(ring, 2));
        painter->setBrush(Qt::NoBrush);
        QPainterPath outer;
        const QRectF around = box.adjusted(-1.5, -1.5, 1.5, 1.5);
        if (element == PE_IndicatorRadioButton) {
            outer.addEllipse(around);
        } else {
            outer.addRoundedRect(around, 5, 5);
        }
        painter->drawPath(outer);
    }
    painter->restore();
}

} // namespace corla::widgets
