/*
 * Measures, paints and describes one notice card: a round symbol tile on the left, headline over
 * message in the middle, buttons on the right, all centred on one horizontal line. Everything
 * rests on layout, which works from the card's own top left corner; paint and buttons both call it
 * with the width of their rect and shift the result by the rect's origin, so a button is clicked
 * where it is drawn. Nothing is cached, so each call works from the current card, width and
 * context.
 */
#include "QuarnelBrenlowe/AlertDelivery/Notices/NoticeCardView.h"

#include "CorlaDesign/Accessibility/SpokenText.h"
#include "CorlaDesign/Foundation/ColorStyles.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Foundation/Symbols.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace QuarnelBrenlowe {

namespace {

using corla::Corla::Spacing::l;
using corla::Corla::Spacing::m;
using corla::Corla::Spacing::s;
using corla::Corla::Spacing::xxs;

// Used both for measuring in layout and for drawing in paint, so a change of font here keeps the
// two in step.
corla::WrappedText headlineText(const NoticeCardModel& card)
{
    return {card.headline, corla::font(corla::TextStyle::headline)};
}

corla::WrappedText messageText(const NoticeCardModel& card)
{
    return {card.message, corla::font(corla::TextStyle::subheadline)};
}

corla::RangeStatus bandOf(GlucoseAlertKind tone)
{
    switch (tone) {
    case GlucoseAlertKind::urgentLow:
    case GlucoseAlertKind::urgentLowSoon:
        return corla::RangeStatus::urgentLow;
    case GlucoseAlertKind::low:
        return corla::RangeStatus::low;
    // For tones set by toneOf, which yields only urgentLow, low and high, the default stands for
    // high.
    default:
        return corla::RangeStatus::high;
    }
}

} // namespace

// Keeps the order of card.buttons, which layout, buttons and paint rely on when they match buttons
// and rectangles by index. The context affects only the tint of prominent buttons.
std::vector<corla::PushButtonLook> NoticeCardView::buttonLooks(const corla::RenderContext& context) const
{
    std::vector<corla::PushButtonLook> looks;
    for (const auto& button : card.buttons) {
        corla::PushButtonLook look;
        look.title = button.title;
        look.kind = button.prominent ? corla::PushButtonLook::Kind::borderedProminent
                                     : corla::PushButtonLook::Kind::bordered;
        if (button.prominent) {
            look.tint = corla::corlaTint(context, corla::CorlaColor::accentFill).tint;
        }
        looks.push_back(std::move(look));
    }
    return looks;
}

// Buttons claim their ideal width first and the tile its fixed side; the text wraps in what is
// left. The height is a result, not an input: the tallest of text, tile and buttons plus the
// padding m above and below. Two buttons 80 and 60 wide take 140 + s, so the text ends at w - l -
// 140 - s - m.
NoticeCardView::Layout NoticeCardView::layout(double w, const corla::RenderContext& context) const
{
    Layout out;
    const auto looks = buttonLooks(context);
    double buttonsWidth = 0;
    double buttonsHeight = 0;
    for (const auto& look : looks) {
        const QSizeF size = look.sizeThatFits();
        buttonsWidth += size.width();
        buttonsHeight = std::max(buttonsHeight, size.height());
    }
    // There is one gap fewer than there are buttons. The check also keeps the unsigned size() - 1
    // from wrapping round when there are none.
    if (looks.size() > 1) {
        buttonsWidth += s * static_cast<double>(looks.size() - 1);
    }
    const double left = l;
    const double right = w - l;
    const double textLeft = left + tileSide + m;
    const double textRight = looks.empty() ? right : right - buttonsWidth - m;
    // The floor of 40 keeps the wrapping width positive even when the card is given a width of 0.
    const double textWidth = std::max(textRight - textLeft, 40.0);
    const QSizeF headSize = headlineText(card).sizeFor(textWidth);
    const bool hasMessage = !card.message.isEmpty();
    const QSizeF bodySize = hasMessage ? messageText(card).sizeFor(textWidth) : QSizeF();
    // Without a message the gap goes too, so the headline alone is centred.
    const double textHeight = headSize.height() + (hasMessage ? xxs + bodySize.height() : 0);
    const double rowHeight = std::max({textHeight, tileSide, buttonsHeight});
    // The shared centre line; each part starts half its own height above it. With text 60 high as
    // the tallest part, a button 24 high starts at m + 30 - 12 = m + 18.
    const double mid = m + rowHeight / 2;
    out.symbol = QRectF(left, mid - tileSide / 2, tileSide, tileSide);
    out.headline = QRectF(textLeft, mid - textHeight / 2, textWidth, headSize.height());
    if (hasMessage) {
        out.message = QRectF(textLeft, out.headline.bottom() + xxs, textWidth, bodySize.height());
    }
    // The buttons keep their ideal size, never squeezed, left to right ending at the margin.
    double x = right - buttonsWidth;
    for (const auto& look : looks) {
        const QSizeF size = look.sizeThatFits();
        out.buttons.emplace_back(x, mid - size.height() / 2, size.width(), size.height());
        x += size.width() + s;
    }
    // Rounded up because widget heights are whole numbers: 75.2 becomes 76, so the bottom edge
    // isn't cut.
    out.size = QSizeF(w, std::ceil(rowHeight + 2 * m));
    return out;
}

// The ink belongs to the same band as the fill from tileColor; both test card.tone, so a toned
// symbol never lands on the neutral tile.
QColor NoticeCardView::symbolColor(const corla::RenderContext& context) const
{
    if (card.tone) {
        return corla::glucose(bandOf(*card.tone), corla::GlucoseColorRole::ink).resolve(context);
    }
    return corla::foregroundColor(corla::ForegroundStyle::primary, context);
}

QColor NoticeCardView::tileColor(const corla::RenderContext& context) const
{
    if (card.tone) {
        return corla::glucose(bandOf(*card.tone), corla::GlucoseColorRole::fill).resolve(context);
    }
    return corla::corlaInset.resolve(context);
}

// Gives the clickable areas in the coordinates of rect, each with its title, action and help text.
std::vector<corla::ViewButton> NoticeCardView::buttons(const QRectF& rect, const corla::RenderContext& context) const
{
    const Layout at = layout(rect.width(), context);
    std::vector<corla::ViewButton> result;
    for (std::size_t i = 0; i < card.buttons.size() && i < at.buttons.size(); ++i) {
        const auto& button = card.buttons[i];
        result.push_back({at.buttons[i].translated(rect.topLeft()), button.title, button.action, button.help});
    }
    return result;
}

void NoticeCardView::paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const
{
    const Layout at = layout(rect.width(), context);
    // The height comes from layout, not from rect, so a rect of another height neither stretches
    // nor squeezes the card.
    const QRectF cardRect(rect.topLeft(), QSizeF(rect.width(), at.size.height()));
    const corla::CardSurface surface{cornerRadius, corla::CorlaColor::card, corla::Corla::Elevation::flat};
    // What lies on the card takes its colours from this inner context; the surface's own
    // background and border use the outer one.
    const corla::RenderContext inner = surface.contentContext(context);
    const QPointF o = rect.topLeft();
    painter.save();
    surface.paintBackground(painter, cardRect, context);

    const QRectF tile = at.symbol.translated(o);
    QPainterPath disc;
    disc.addEllipse(tile);
    painter.fillPath(disc, tileColor(inner));
    // A 16-point symbol; the glyph's box is a fifth larger than its ink.
    const double side = 16 * 1.2;
    // The box is 19.2 on each side, so it starts 9.6 to the left of and above the tile's centre.
    corla::Symbols::paint(painter, card.symbol.toStdString(),
                          QRectF(tile.center().x() - side / 2, tile.center().y() - side / 2, side, side),
                          symbolColor(inner));

    headlineText(card).paint(painter, at.headline.translated(o),
                             corla::foregroundColor(corla::ForegroundStyle::primary, inner));
    if (!card.message.isEmpty()) {
        messageText(card).paint(painter, at.message.translated(o),
                                corla::foregroundColor(corla::ForegroundStyle::secondary, inner));
    }
    // Built again with the inner context so that the tint suits the card's content; layout needed
    // its looks only for their sizes.
    const auto looks = buttonLooks(inner);
    for (std::size_t i = 0; i < looks.size() && i < at.buttons.size(); ++i) {
        looks[i].paint(painter, at.buttons[i].translated(o), inner);
    }
    // The border comes after the contents so that nothing painted on the card covers it.
    surface.paintBorder(painter, cardRect, context);
    painter.restore();
}

corla::AccessibleText NoticeCardView::accessibility(const corla::RenderContext&) const
{
    // The symbol is decoration; headline and message read as one element, the buttons on
    // their own.
    QStringList parts{card.headline};
    // An empty message is left out, so that no empty part is joined into the spoken text.
    if (!card.message.isEmpty()) {
        parts << card.message;
    }
    return {corla::SpokenText::join(parts), QString(), corla::AccessibleRole::group};
}

} // namespace QuarnelBrenlowe
