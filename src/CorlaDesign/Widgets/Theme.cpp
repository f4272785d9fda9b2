/*
 * Holds the drawing context that a window's widgets share, lays an appearance source's settings
 * over it, and announces each change with one signal.
 */
#include "CorlaDesign/Widgets/Theme.h"

namespace corla::widgets {

Theme::Theme(corla::RenderContext context, QObject* parent) : QObject(parent), context_(std::move(context)) {}

void Theme::setContext(const corla::RenderContext& context)
{
    context_ = context;
    if (source_) {
        // The source has the last word: what it applies replaces the same settings in the context
        // just given.
        context_.apply(source_->current());
    }
    emit changed();
}

void Theme::setAppearanceSource(Platform::AppearanceSource* source)
{
    disconnect(connection_);
    // Must be set before setContext() below, which reads the source's current settings at once.
    source_ = source;
    if (source != nullptr) {
        connection_ = connect(source, &Platform::AppearanceSource::changed, this,
                              [this](const Platform::AppearanceSettings&) { setContext(context_); });
    }
    setContext(context_);
}

QFont Theme::font(corla::TextStyle style, std::optional<corla::FontWeight> weight)
{
    return font(corla::font(style, weight));
}

QFont Theme::font(const corla::CorlaFont& corlaFont)
{
    // Widgets lay text out in device-independent pixels, as the views measure points.
    QFont f = corlaFont.qfont(72);
    // Rounds to whole pixels: 12.5 points become 13.
    f.setPixelSize(qRound(corlaFont.pointSize));
    return f;
}

} // namespace corla::widgets
