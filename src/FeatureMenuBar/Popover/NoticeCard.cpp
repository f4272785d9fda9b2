/*
 * Measures and paints a small card: a symbol beside a wrapped title, with the message below across
 * the full inner width. Both sizeThatFits and paint take their text heights from measure and add
 * up the same paddings and spacing, so a change to the vertical layout must be made in both or the
 * drawing no longer fits the reported size.
 */
#include "FeatureMenuBar/Popover/NoticeCard.h"

#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Foundation/Symbols.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"

#include <algorithm>

namespace FeatureMenuBar {

namespace {

constexpr double spacing = 8;
constexpr double symbolWidth = 18;
constexpr double symbolHeight = 16;

corla::CorlaFont noticeTitleFont()
{
    return corla::font(corla::TextStyle::subheadline, corla::FontWeight::semibold);
}
corla::CorlaFont noticeMessageFont()
{
    return corla::font(corla::TextStyle::caption);
}

corla::CardSurface surface()
{
    return corla::CardSurface{NoticeCard::cornerRadius, corla::CorlaColor::card, corla::Corla::Elevation::flat};
}

struct Parts {
    double titleHeight = 0;
    double messageHeight = 0;
    double inner = 0;
};

Parts measure(const NoticeCard& card)
{
    Parts p;
    // At the default width of 328 the inner width is 328 - 24 = 304, and the title wraps at 304 -
    // 18 - 8 = 278. The floor of 40 keeps the title's width positive (14) on a very narrow card.
    p.inner = std::max(40.0, card.width - 2 * NoticeCard::padding);
    p.titleHeight = corla::WrappedText{card.card.title, noticeTitleFont()}.sizeFor(p.inner - symbolWidth - spacing).height();
    p.messageHeight = corla::WrappedText{card.card.message, noticeMessageFont()}.sizeFor(p.inner).height();
    return p;
}

} // namespace

QSizeF NoticeCard::sizeThatFits(const corla::RenderContext&) const
{
    const Parts p = measure(*this);
    // The first row is as tall as the larger of title and symbol. A title of 20 and a message of
    // 30 give 12 + 20 + 8 + 30 + 12 = 82.
    return {width, padding + std::max(p.titleHeight, symbolHeight) + spacing + p.messageHeight + padding};
}

void NoticeCard::paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const
{
    const corla::CardSurface s = surface();
    // Text and symbol take their colours from the surface's own content context, while background
    // and border are drawn in the outer one.
    const corla::RenderContext inner = s.contentContext(context);
    s.paintBackground(painter, rect, context);
    const Parts p = measure(*this);
    const double x = rect.left() + padding;
    double y = rect.top() + padding;
    const QColor secondary = corla::foregroundColor(corla::ForegroundStyle::secondary, inner);
    const QColor primary = corla::foregroundColor(corla::ForegroundStyle::primary, inner);
    // The symbol sits on the title's first line.
    const double firstLine = corla::TextLine::ascent(noticeTitleFont()) + corla::TextLine::descent(noticeTitleFont());
    const QRectF symbolFrame(x, y + (firstLine - symbolHeight) / 2, symbolWidth, symbolHeight);
    // The symbol is drawn in a 16 by 16 square centred in its 18-wide frame, which leaves 1 free
    // on either side.
    const double side = std::min(symbolWidth, symbolHeight);
    corla::Symbols::paint(painter, card.symbol.toStdString(),
                          QRectF(symbolFrame.center().x() - side / 2, symbolFrame.center().y() - side / 2, side, side),
                          secondary);
    corla::WrappedText{card.title, noticeTitleFont()}.paint(
        painter, QRectF(x + symbolWidth + spacing, y, p.inner - symbolWidth - spacing, p.titleHeight), primary);
    y += std::max(p.titleHeight, symbolHeight) + spacing;
    corla::WrappedText{card.message, noticeMessageFont()}.paint(painter, QRectF(x, y, p.inner, p.messageHeight), secondary);
    // The border comes last so that nothing of the card's content covers it.
    s.paintBorder(painter, rect, context);
}

corla::AccessibleText NoticeCard::accessibility(const corla::RenderContext&) const
{
    return {card.title, card.message, corla::AccessibleRole::staticText};
}

} // namespace FeatureMenuBar
