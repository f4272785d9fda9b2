/*
 * Measures and draws a notice card whose text wraps. One layout function places the symbol,
 * headline and message for a given width, and both the size query and the painting go through it,
 * so what is measured matches what is drawn. It works in card coordinates from (0, 0), and
 * painting shifts the result to the target rectangle.
 */
#include "FeatureDashboard/Views/NoticeBanner.h"

#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "FeatureDashboard/Views/DashboardSymbols.h"

#include <algorithm>
#include <cmath>

namespace FeatureDashboard {

namespace {
// Built on first use and then shared, so measuring and drawing wrap the headline with the same
// font.
const corla::CorlaFont& headlineFont()
{
    static const corla::CorlaFont f = corla::font(corla::TextStyle::headline);
    return f;
}
const corla::CorlaFont& messageFont()
{
    static const corla::CorlaFont f = corla::font(corla::TextStyle::subheadline);
    return f;
}
corla::CardSurface card()
{
    return {NoticeBanner::cornerRadius, corla::CorlaColor::card, corla::Corla::Elevation::flat};
}
} // namespace

NoticeBanner::Layout NoticeBanner::layout(double w) const
{
    Layout l;
    const double left = 16;
    const double textLeft = left + symbolFrame + 12;
    // At the default width of 480 the text starts at 64 and gets 400; below a card width of 120
    // the floor of 40 takes over.
    const double textWidth = std::max(w - 16 - textLeft, 40.0);
    const QSizeF head = corla::WrappedText{headline, headlineFont()}.sizeFor(textWidth);
    const QSizeF body = corla::WrappedText{message, messageFont()}.sizeFor(textWidth);
    const double textHeight = head.height() + 2 + body.height();
    const double rowHeight = std::max(textHeight, symbolFrame);
    // Symbol and text share this centre line. With a text height of 50 it lies at 37, so the text
    // starts at 12, the symbol at 19, and the card is 74 high. Shorter text than the symbol gives
    // 60.
    const double mid = 12 + rowHeight / 2;
    l.symbol = QRectF(left, mid - symbolFrame / 2, symbolFrame, symbolFrame);
    l.headline = QRectF(textLeft, mid - textHeight / 2, textWidth, head.height());
    l.message = QRectF(textLeft, l.headline.bottom() + 2, textWidth, body.height());
    l.size = QSizeF(w, std::ceil(rowHeight + 24));
    return l;
}

QSizeF NoticeBanner::sizeThatFits(const corla::RenderContext&) const
{
    return layout(width).size;
}

void NoticeBanner::paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const
{
    const corla::CardSurface surface = card();
    const corla::RenderContext inner = surface.contentContext(context);
    surface.paintBackground(painter, rect, context);
    // Laid out again for the width actually given, which may differ from the preferred one.
    const Layout l = layout(rect.width());
    const QPointF origin = rect.topLeft();
    const QRectF frame = l.symbol.translated(origin);
    paintSymbol(painter, symbol.toStdString(),
                QRectF(frame.center().x() - symbolSize / 2, frame.center().y() - symbolSize / 2, symbolSize, symbolSize),
                corla::foregroundColor(corla::ForegroundStyle::primary, inner));
    corla::WrappedText{headline, headlineFont()}.paint(painter, l.headline.translated(origin),
                                                       corla::foregroundColor(corla::ForegroundStyle::primary, inner));
    corla::WrappedText{message, messageFont()}.paint(painter, l.message.translated(origin),
                                                     corla::foregroundColor(corla::ForegroundStyle::secondary, inner));
    surface.paintBorder(painter, rect, context);
}

corla::AccessibleText NoticeBanner::accessibility(const corla::RenderContext&) const
{
    return {headline, message, corla::AccessibleRole::group};
}

} // namespace FeatureDashboard
