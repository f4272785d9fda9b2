/*
 * Shows the chosen skin at the chosen layout and cross-fades when either changes.
 * animationChannels() publishes both settings as numbers under their own keys, and paint() looks
 * up the same keys in the context to learn which value is being left and how far the change has
 * come. The skin's view is built anew from the state on each call, so the stage holds no drawing
 * state.
 */
#include "FeatureWidget/View/WidgetStage.h"

#include "FeatureWidget/Style/WidgetStyle.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace FeatureWidget {

using CorlaEngine::WidgetSize;
using CorlaEngine::WidgetSkin;

namespace {

/// A change of the channel `key` under way, as the two raw values and how far it is.
struct Blend {
    int from = 0;
    double progress = 1;
};

std::optional<Blend> blendOf(const corla::RenderContext& context, const QString& key, int to)
{
    // No change, a finished one, a progress that isn't finite and a change back to the same value
    // all count as no blend, so the caller draws the target alone at full strength.
    const auto change = context.transition(key);
    if (!change || !std::isfinite(change->progress) || change->progress >= 1) {
        return std::nullopt;
    }
    // Channels carry doubles; rounding turns 0.999 back into 1, where a plain cast would give 0.
    const int from = static_cast<int>(std::lround(change->from));
    if (from == to) {
        return std::nullopt;
    }
    return Blend{from, std::clamp(change->progress, 0.0, 1.0)};
}

void withOpacity(QPainter& painter, double opacity, const std::function<void()>& draw)
{
    if (opacity <= 0.001) {
        return;
    }
    painter.save();
    // Multiplied into the painter's current opacity, so a fade already set by the caller still
    // applies.
    painter.setOpacity(painter.opacity() * std::min(1.0, opacity));
    draw();
    painter.restore();
}

} // namespace

corla::Corla::Animation WidgetStage::relayout(WidgetSize size)
{
    // Growing to medium uses the spring; shrinking eases out over the shrink duration.
    if (size == WidgetSize::medium) {
        return WidgetStyle::layoutSpring();
    }
    corla::Corla::Animation ease;
    ease.kind = corla::Corla::Animation::Kind::easeOut;
    ease.duration = WidgetStyle::shrink().duration;
    return ease;
}

corla::AnyView WidgetStage::skinView(WidgetSkin which, WidgetSize size) const
{
    return skins.make(which, state, state.faceOnShow(face), size);
}

QSizeF WidgetStage::sizeThatFits(const corla::RenderContext& context) const
{
    return skinView(skin, layout).sizeThatFits(context);
}

void WidgetStage::paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const
{
    const auto layoutBlend = blendOf(context, layoutChannel(), static_cast<int>(layout));
    const auto drawSkin = [&](WidgetSkin which, double opacity) {
        // Both changes can run at once, and then four views are drawn. With the skin at 0.25 and
        // the layout at 0.5, the old skin is drawn twice at 0.75 * 0.5 = 0.375 and the new one
        // twice at 0.125.
        if (layoutBlend) {
            // Held to 0 or 1 before the cast, so that a stray channel value can't become a size
            // outside those two.
            const auto from = static_cast<WidgetSize>(std::clamp(layoutBlend->from, 0, 1));
            withOpacity(painter, opacity * (1 - layoutBlend->progress),
                        [&] { skinView(which, from).paint(painter, rect, context); });
            withOpacity(painter, opacity * layoutBlend->progress,
                        [&] { skinView(which, layout).paint(painter, rect, context); });
        } else {
            withOpacity(painter, opacity, [&] { skinView(which, layout).paint(painter, rect, context); });
        }
    };
    if (const auto skinBlend = blendOf(context, skinChannel(), static_cast<int>(skin))) {
        // The old skin fades out while the new one fades in.
        drawSkin(static_cast<WidgetSkin>(std::clamp(skinBlend->from, 0, 1)), 1 - skinBlend->progress);
        drawSkin(skin, skinBlend->progress);
    } else {
        drawSkin(skin, 1);
    }
}

corla::AccessibleText WidgetStage::accessibility(const corla::RenderContext&) const { return {}; }

std::vector<corla::AnimationChannel> WidgetStage::animationChannels(const corla::RenderContext& context) const
{
    // The skin's own channels come first, taken from the target skin and layout, so its animations
    // run alongside the stage's two.
    std::vector<corla::AnimationChannel> channels = skinView(skin, layout).animationChannels(context);
    channels.push_back({skinChannel(), static_cast<double>(skin), corla::Corla::Motion::smooth()});
    channels.push_back({layoutChannel(), static_cast<double>(layout), layoutAnimation});
    return channels;
}

QString WidgetStage::helpText(const corla::RenderContext& context) const
{
    return skinView(skin, layout).helpText(context);
}

} // namespace FeatureWidget
