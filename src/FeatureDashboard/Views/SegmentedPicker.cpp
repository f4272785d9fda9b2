/*
 * A painted, single-choice segment control. The segment rectangles are computed afresh from the
 * titles and serve sizing, painting and hit testing alike, so the three agree. Clicks, arrow keys
 * and assistive technologies all go through one choosing method, which reports the pick; setting
 * the segments from code changes the selection without reporting it.
 */
#include "FeatureDashboard/Views/SegmentedPicker.h"

#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"

#include <QKeyEvent>
#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace FeatureDashboard {

namespace {
const corla::CorlaFont& segmentFont()
{
    static const corla::CorlaFont font = corla::font(corla::TextStyle::subheadline, corla::FontWeight::medium);
    return font;
}
} // namespace

SegmentedPicker::SegmentedPicker(corla::widgets::Theme& theme, const QString& accessibleName, QWidget* parent)
    : QWidget(parent)
    , theme_(theme)
{
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    corla::renewAccessibleObject(this, QAccessible::PageTabList);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&theme_, &corla::widgets::Theme::changed, this, qOverload<>(&QWidget::update));
}

void SegmentedPicker::setSegments(std::vector<Segment> segments, int selected)
{
    // Compared before the move below empties the argument. Only titles affect the width, so a
    // change of accessible labels alone needs no new geometry.
    const bool sameTitles = segments.size() == segments_.size()
        && std::equal(segments.begin(), segments.end(), segments_.begin(),
                      [](const Segment& a, const Segment& b) { return a.title == b.title; });
    segments_ = std::move(segments);
    const bool moved = selected_ != selected;
    // Stored without a range check: an index that matches no segment, such as -1, simply leaves
    // none drawn as chosen. It is set before the notification, so a listener that asks back reads
    // the new choice.
    selected_ = selected;
    if (moved) {
        choicesChanged(this);
    }
    if (!sameTitles) {
        updateGeometry();
    }
    update();
}

void SegmentedPicker::choose(int index)
{
    // Indexes from outside may be stale or out of range; they are ignored without a signal.
    if (index < 0 || index >= static_cast<int>(segments_.size())) {
        return;
    }
    const bool moved = selected_ != index;
    selected_ = index;
    update();
    if (moved) {
        choicesChanged(this);
    }
    // Emitted last, once the selection is updated, so a slot may call back into the picker. It
    // also fires when the segment was already chosen, unlike the accessibility notification.
    emit picked(index);
}

QStringList SegmentedPicker::accessibleChoices() const
{
    QStringList choices;
    for (const Segment& s : segments_) {
        choices << (s.accessibleLabel.isEmpty() ? s.title : s.accessibleLabel);
    }
    return choices;
}

void SegmentedPicker::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Announces the current choice when focus arrives, even though the selection has not moved.
    choicesChanged(this);
}

std::vector<QRectF> SegmentedPicker::segmentRects() const
{
    // Equal segments, each as wide as the widest title needs.
    double widest = 0;
    for (const Segment& s : segments_) {
        widest = std::max(widest, corla::TextLine::width(s.title, segmentFont()));
    }
    // If the widest title measures 41.3, each segment is 62 wide. Three of them start at 2, 64 and
    // 126, and the size hint adds the right margin of 2 for a total of 190.
    const double w = std::ceil(widest + 2 * segmentPadding);
    std::vector<QRectF> rects;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        rects.emplace_back(2 + static_cast<double>(i) * w, 2, w, height - 4);
    }
    return rects;
}

QSize SegmentedPicker::sizeHint() const
{
    const auto rects = segmentRects();
    // With no segments only the two margins remain, which also avoids reading the back of an empty
    // vector.
    const double w = rects.empty() ? 4 : rects.back().right() + 2;
    return {static_cast<int>(std::ceil(w)), static_cast<int>(height)};
}

void SegmentedPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const corla::RenderContext& c = theme_.context();
    const QRectF track(0, 0, sizeHint().width(), height);
    painter.fillPath(corla::continuousRoundedRect(track, 7), corla::color(corla::CorlaColor::inset, c.variant()));
    const auto rects = segmentRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const bool chosen = static_cast<int>(i) == selected_;
        if (chosen) {
            const corla::CardSurface thumb{5, corla::CorlaColor::card, corla::Corla::Elevation::flat};
            const QPainterPath shape = corla::continuousRoundedRect(rects[i], 5);
            // The shadow goes down first so that the thumb's fill and border lie over it.
            corla::paintShadows(painter, shape, {corla::Corla::Shadow{c.isDark() ? 0.35 : 0.12, 2, 0, 0.5}});
            thumb.paintBackground(painter, rects[i], c);
            thumb.paintBorder(painter, rects[i], c);
        } else if (i > 0 && static_cast<int>(i) - 1 != selected_) {
            // A hairline between two segments that are not chosen.
            painter.fillRect(QRectF(rects[i].left() - 0.5, 6, 1, height - 12),
                             corla::color(corla::CorlaColor::hairline, c.variant()));
        }
        QColor ink = corla::foregroundColor(chosen ? corla::ForegroundStyle::primary : corla::ForegroundStyle::secondary, c);
        if (!isEnabled()) {
            ink = corla::foregroundColor(corla::ForegroundStyle::tertiary, c);
        }
        corla::drawTextLine(painter, rects[i], segments_[i].title, segmentFont(), ink, Qt::AlignHCenter);
    }
    if (hasFocus()) {
        painter.setPen(QPen(corla::withOpacity(corla::color(corla::CorlaColor::accent, c.variant()), 0.55), 2));
        painter.setBrush(Qt::NoBrush);
        // Inset by 1 because the pen is 2 wide and centred on the path, which keeps the whole ring
        // inside the widget.
        painter.drawPath(corla::continuousRoundedRect(track.adjusted(1, 1, -1, -1), 7));
    }
}

void SegmentedPicker::mousePressEvent(QMouseEvent* event)
{
    const auto rects = segmentRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        // Growing each rectangle by 2 makes the track's margin clickable too. Neighbours then
        // overlap in a strip 4 wide, where the earlier segment wins because the loop returns at
        // the first hit.
        if (rects[i].adjusted(-2, -2, 2, 2).contains(event->position())) {
            choose(static_cast<int>(i));
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event)
{
    // The choice does not wrap around: at either end the key goes to the base class, which leaves
    // it for the parent. With nothing chosen (-1), Right picks segment 0 and Left picks nothing.
    if (event->key() == Qt::Key_Left && selected_ > 0) {
        choose(selected_ - 1);
    } else if (event->key() == Qt::Key_Right && selected_ + 1 < static_cast<int>(segments_.size())) {
        choose(selected_ + 1);
    } else {
        QWidget::keyPressEvent(event);
    }
}

} // namespace FeatureDashboard
