/*
 * Turns a glance reading into the content of the tray label and leaves measuring and drawing to
 * MenuBarLabel. Both sizeThatFits and paint build a fresh label from the same adjusted context, so
 * the size a window reserves belongs to the picture it then gets.
 */
#include "FeatureMenuBar/Label/MenuBarLabelPreview.h"

#include "FeatureMenuBar/Label/MenuBarLabel.h"
#include "FeatureMenuBar/Label/MenuBarLabelRenderer.h"

namespace FeatureMenuBar {

namespace {

MenuBarLabel labelFor(const MenuBarLabelPreview& preview, const corla::RenderContext& context)
{
    const corla::PaletteVariant variant = context.variant();
    QColor ink = MenuBarLabelRenderer::ink(preview.tint, variant);
    if (preview.tint == CorlaEngine::MenuBarTint::monochrome) {
        // The panel recolours a template label to its foreground.
        ink = corla::isDark(variant) ? QColor(Qt::white) : QColor(Qt::black);
    }
    return MenuBarLabel{MenuBarLabelPreview::content(preview.reading), preview.style, preview.tint, ink,
                        context.renderingScale};
}

corla::RenderContext previewContext(const MenuBarLabelPreview& preview, corla::RenderContext context)
{
    // The clock is pinned to the reading's own time, so the label is judged at that moment and not
    // at the time of painting.
    context.now = preview.reading.now;
    return context;
}

} // namespace

MenuBarLabelContent MenuBarLabelPreview::content(const CorlaEngine::GlanceReading& reading)
{
    MenuBarLabelContent content;
    content.unit = reading.unit;
    // This test comes first because the two branches below dereference mgdL without checking it
    // again.
    if (!reading.mgdL || reading.freshness.kind() == corla::Freshness::Kind::signalLoss) {
        // A fresh reading without a status also ends up here, since Current needs a status to
        // dereference.
        content.state = MenuBarLabelContent::SignalLost{};
    } else if (!reading.freshness.isFresh() || !reading.status) {
        content.state = MenuBarLabelContent::Stale{*reading.mgdL};
    } else {
        // A missing trend becomes unknown, while the delta is passed on as it is.
        content.state = MenuBarLabelContent::Current{*reading.mgdL, reading.trend.value_or(corla::TrendArrow::unknown),
                                                     *reading.status, reading.delta};
    }
    return content;
}

QSizeF MenuBarLabelPreview::sizeThatFits(const corla::RenderContext& outer) const
{
    const corla::RenderContext context = previewContext(*this, outer);
    return labelFor(*this, context).sizeThatFits(context);
}

void MenuBarLabelPreview::paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& outer) const
{
    const corla::RenderContext context = previewContext(*this, outer);
    labelFor(*this, context).paint(painter, rect, context);
}

} // namespace FeatureMenuBar
