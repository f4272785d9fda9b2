/*
 * Draws a three-quarter ring whose angle comes from a repeating animation channel, or a still
 * symbol in a snapshot. animationChannels() declares the channel and paint() reads its value from
 * the context, so both must use the same channelKey(). The struct itself keeps no progress.
 */
#include "FeatureWidget/Parts/WorkingIndicator.h"

#include "CorlaDesign/Foundation/Symbols.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"

#include <cmath>

namespace FeatureWidget {

using corla::AccessibleText;
using corla::ForegroundStyle;
using corla::RenderContext;

QSizeF WorkingIndicator::sizeThatFits(const RenderContext&) const { return {side, side}; }

void WorkingIndicator::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    const QColor secondary = corla::foregroundColor(ForegroundStyle::secondary, context);
    if (context.isSnapshotRendering) {
        corla::Symbols::paint(painter, "ellipsis", box, secondary);
        return;
    }
    const double turn = context.animated(channelKey(), 0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(secondary, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The stroke is 1.6 wide and reaches 0.8 beyond its path; the inset of 1 keeps it inside the
    // box.
    const QRectF ring = box.adjusted(1, 1, -1, -1);
    // Qt's angles are sixteenths of a degree, counter-clockwise: a clockwise turn subtracts.
    const int start = static_cast<int>(std::lround((90.0 - 360.0 * turn) * 16));
    // A negative span runs clockwise, leaving a quarter of the ring open. At turn 0 the arc starts
    // at 90 * 16 = 1440, the top; at turn 0.25 it starts at 0, the right.
    painter.drawArc(ring, start, -270 * 16);
    painter.restore();
}

AccessibleText WorkingIndicator::accessibility(const RenderContext&) const { return {}; }

std::vector<corla::AnimationChannel> WorkingIndicator::animationChannels(const RenderContext&) const
{
    corla::AnimationChannel turn;
    turn.key = channelKey();
    turn.target = 0;
    turn.animation.kind = corla::Corla::Animation::Kind::easeInOut;
    turn.animation.duration = period;
    turn.repeatsForever = true;
    return {turn};
}

} // namespace FeatureWidget
