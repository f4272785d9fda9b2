/*
 * Lays out and draws a status message (symbol, wrapped title, optional detail, busy indicator and
 * demo tag) and a chip with a symbol and a one-line title. The message's rectangles all come from
 * layout(), and paint() only fills them. The indicator needs both a detail and the working flag, a
 * condition that layout(), paint() and animationChannels() each test and must keep alike. The chip
 * is measured by formSize() in a full and a symbol-only form, and paint() picks one by the width
 * it gets.
 */
#include "FeatureWidget/Skins/Glass/GlassMessage.h"

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/Symbols.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Views/DemoTag.h"
#include "CorlaDesign/Views/ErrorBanner.h"
#include "FeatureWidget/Parts/WorkingIndicator.h"

#include <algorithm>

namespace FeatureWidget {

using corla::RenderContext;

namespace {

// The length is passed along because a string_view need not end in a null character.
QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Message

corla::CorlaFont GlassMessage::titleFont()
{
    corla::CorlaFont f;
    f.pointSize = 14;
    f.weight = corla::FontWeight::semibold;
    return f;
}

corla::CorlaFont GlassMessage::detailFont()
{
    corla::CorlaFont f;
    f.pointSize = 11;
    return f;
}

GlassMessage::Layout GlassMessage::layout(const QRectF& rect, const RenderContext& context) const
{
    Layout l;
    const corla::WrappedText title{message.title, titleFont()};
    const bool hasDetail = message.detail.has_value();
    const bool working = hasDetail && message.isWorking;
    // The room the indicator and its gap take from the left of the detail. It is 0 when nothing is
    // in progress, so the detail then starts flush with the title.
    const double indicator = working ? WorkingIndicator{}.sizeThatFits(context).width() + detailSpacing : 0;

    // Measures both texts for a given width. The detail wraps in what the indicator leaves over,
    // and the gap between the texts counts towards the height only when there is a detail.
    const auto texts = [&](double left, double width) {
        const QSizeF titleSize = title.sizeFor(width);
        QSizeF detailSize;
        if (hasDetail) {
            detailSize = corla::WrappedText{*message.detail, detailFont()}.sizeFor(std::max(0.0, width - indicator));
        }
        const double height = titleSize.height() + (hasDetail ? textSpacing + detailSize.height() : 0);
        return std::tuple{titleSize, detailSize, height, left};
    };

    if (!isMedium()) {
        // Symbol at the top left, the texts pushed to the bottom left.
        l.symbolFrame = QRectF(rect.topLeft(), symbolFrame);
        const auto [titleSize, detailSize, height, left] = texts(rect.left(), rect.width());
        // The text block rests on the bottom edge, but starts no closer than 8 below the symbol; a
        // block too tall for that runs past the bottom. With the bottom at 142, a block 60 high
        // starts at 82 if the symbol's frame ends at 74 or higher.
        const double top = std::max(l.symbolFrame.bottom() + 8, rect.bottom() - height);
        l.title = QRectF(left, top, rect.width(), titleSize.height());
        if (hasDetail) {
            l.detail = QRectF(left + indicator, l.title.bottom() + textSpacing, rect.width() - indicator,
                              detailSize.height());
        }
    } else {
        const double textLeft = rect.left() + symbolFrame.width() + 16;
        // Stays at 0 when the rectangle is too narrow for the symbol and its gap, so the texts are
        // not measured with a negative width.
        const double textWidth = std::max(0.0, rect.right() - textLeft);
        const auto [titleSize, detailSize, height, left] = texts(textLeft, textWidth);
        l.symbolFrame = QRectF(rect.left(), rect.center().y() - symbolFrame.height() / 2, symbolFrame.width(),
                               symbolFrame.height());
        // Title and detail are centred as one block: with the centre at 71 and a block 50 high,
        // the title starts at 46.
        l.title = QRectF(left, rect.center().y() - height / 2, textWidth, titleSize.height());
        if (hasDetail) {
            l.detail = QRectF(left + indicator, l.title.bottom() + textSpacing, textWidth - indicator,
                              detailSize.height());
        }
    }
    const double side = symbolPointSize();
    // The medium form centres the symbol in its frame; the small one puts it in the frame's top
    // left corner, in line with the left edge of the texts.
    l.symbol = isMedium() ? QRectF(l.symbolFrame.center().x() - side / 2, l.symbolFrame.center().y() - side / 2, side, side)
                          : QRectF(l.symbolFrame.topLeft(), QSizeF(side, side));
    if (working) {
        const double s = WorkingIndicator::side;
        // The indicator belongs beside the first line of the detail. Centring it on the whole
        // detail would move it down as soon as the text wraps.
        const double lineMiddle = l.detail.top() + corla::WrappedText{QStringLiteral("X"), detailFont()}.lineHeight() / 2;
        // The detail was shifted right by this same amount, so subtracting it leads back to the
        // title's left edge.
        l.indicator = QRectF(l.detail.left() - indicator, lineMiddle - s / 2, s, s);
    }
    // The tag goes in the top right corner; the other rectangles do not depend on it.
    if (isDemo) {
        const QSizeF tag = corla::DemoTag{}.sizeThatFits(context);
        l.demoTag = QRectF(rect.right() - tag.width(), rect.top(), tag.width(), tag.height());
    }
    return l;
}

QSizeF GlassMessage::sizeThatFits(const RenderContext&) const
{
    // Fixed, whatever the texts need: 28 less each way than the panel sizes in WidgetPlacement
    // (364 by 170 and 170 by 170).
    return isMedium() ? QSizeF(336, 142) : QSizeF(142, 142);
}

void GlassMessage::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const Layout l = layout(rect, context);
    const QColor secondary = corla::foregroundColor(corla::ForegroundStyle::secondary, context);
    corla::Symbols::paint(painter, message.symbol.toStdString(), l.symbol, secondary);
    corla::WrappedText{message.title, titleFont()}.paint(
        painter, l.title, corla::foregroundColor(corla::ForegroundStyle::primary, context));
    if (message.detail) {
        corla::WrappedText{*message.detail, detailFont()}.paint(painter, l.detail, secondary);
        if (message.isWorking) {
            WorkingIndicator{}.paint(painter, l.indicator, context);
        }
    }
    if (isDemo) {
        corla::DemoTag{}.paint(painter, l.demoTag, context);
    }
}

corla::AccessibleText GlassMessage::accessibility(const RenderContext&) const
{
    return {message.title, message.detail.value_or(QString()), corla::AccessibleRole::staticText};
}

std::vector<corla::AnimationChannel> GlassMessage::animationChannels(const RenderContext& context) const
{
    // A message without the indicator asks for no channel, so it causes no endless animation.
    if (message.detail && message.isWorking) {
        return WorkingIndicator{}.animationChannels(context);
    }
    return {};
}

// ---------------------------------------------------------------------------------------
// Attention chip

corla::CorlaFont AttentionChip::font()
{
    return corla::font(corla::TextStyle::caption, corla::FontWeight::semibold);
}

// Without the title its gap goes too, leaving the symbol between the two insets. The height is
// that of the taller of symbol and text line in both forms, so dropping the title changes only the
// width.
QSizeF AttentionChip::formSize(bool full) const
{
    const corla::CorlaFont f = font();
    const double side = f.pointSize + 2;
    const double text = full ? spacing + corla::TextLine::width(title, f) : 0;
    const double height = std::max(side, corla::TextLine::ascent(f) + corla::TextLine::descent(f));
    return {horizontalInset * 2 + side + text, verticalInset * 2 + height};
}

QSizeF AttentionChip::sizeThatFits(const RenderContext&) const
{
    // Asks for room for the title; the symbol-only form is a fallback that paint() uses when it is
    // given less.
    return formSize(true);
}

void AttentionChip::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const bool full = fitsFull(rect.width());
    const QSizeF own = formSize(full);
    // Anchored to the right edge, so the shorter form draws in its left end while the right end
    // stays put.
    const QRectF chip(rect.right() - own.width(), rect.center().y() - own.height() / 2, own.width(), own.height());
    const corla::CorlaFont f = font();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const corla::PaletteVariant variant = context.variant();
    if (context.isIncreasedContrast()) {
        painter.setPen(QPen(corla::color(corla::CorlaColor::hairline, variant), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(corla::capsule(chip.adjusted(0.5, 0.5, -0.5, -0.5)));
    } else {
        painter.fillPath(corla::capsule(chip), corla::color(corla::CorlaColor::inset, variant));
    }
    const QColor primary = corla::foregroundColor(corla::ForegroundStyle::primary, context);
    const double side = f.pointSize + 2;
    const QRectF symbol(chip.left() + horizontalInset, chip.center().y() - side / 2, side, side);
    corla::Symbols::paint(painter, corla::symbolName(error), symbol, primary);
    if (full) {
        // The box runs from the gap after the symbol to the right inset. As formSize() added
        // exactly these parts, what remains is the title's measured width.
        corla::drawTextLine(painter,
                            QRectF(symbol.right() + spacing, chip.top() + verticalInset,
                                   chip.right() - horizontalInset - symbol.right() - spacing,
                                   chip.height() - 2 * verticalInset),
                            title, f, primary);
    }
    painter.restore();
}

corla::AccessibleText AttentionChip::accessibility(const RenderContext&) const
{
    return {title, {}, corla::AccessibleRole::staticText};
}

// The headline is the same in both forms, so it is still available when the chip shows only its
// symbol.
QString AttentionChip::helpText(const RenderContext&) const
{
    return qs(corla::headline(error));
}

} // namespace FeatureWidget
