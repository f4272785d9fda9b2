/*
 * Stacks a symbol, a title, an explanation and an optional button or spinner in one centred
 * column, with an optional footnote below. layout is the single source of positions: size,
 * painting and the clickable area all come from it, so the button is pressed where it is drawn.
 * That holds as long as paint and buttons receive the same rectangle. The struct keeps no state
 * between calls and measures the texts anew each time.
 */
#include "FeatureMenuBar/Popover/PopoverMessage.h"

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/Symbols.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Views/EmptyState.h"

#include <algorithm>

namespace FeatureMenuBar {

namespace {

constexpr double sidePadding = 16;
constexpr double topPadding = 12;
constexpr double bottomPadding = 8;
constexpr double spacing = 8;
// The symbol's square is smaller than its frame, which leaves 5 above and below it.
constexpr double symbolPointSize = 30;
constexpr double symbolFrameHeight = 40;
constexpr double actionsTopPadding = 4;
constexpr double spinnerSide = 16;
// The signed-out body's spacing between the block and the notice under it.
constexpr double footnoteSpacing = 16;

corla::CorlaFont titleFont()
{
    return corla::font(corla::TextStyle::headline);
}
corla::CorlaFont messageFont()
{
    return corla::font(corla::TextStyle::subheadline);
}
corla::CorlaFont footnoteFont()
{
    return corla::font(corla::TextStyle::caption);
}

// The fallback to an empty title just keeps this callable without a button; layout and paint check
// for one first.
corla::PushButtonLook buttonLook(const PopoverTexts::Message& m, const corla::RenderContext& context)
{
    return corla::PushButtonLook{m.button ? m.button->title : QString(), corla::PushButtonLook::Kind::borderedProminent,
                                 corla::PushButtonLook::ControlSize::regular,
                                 corla::color(corla::CorlaColor::accentFill, context.variant())};
}

} // namespace

// Walks down the column with y as the next free position. With a title 20 high, a message 18 and a
// button 24, the height is 12 + 40 + 8 + 20 + 8 + 18 + 12 + 24 + 8 = 150.
PopoverMessage::Layout PopoverMessage::layout(double w, const corla::RenderContext& context) const
{
    Layout l;
    // The floor of 40 keeps a usable wrapping width in a very narrow column: 360 gives 328, but 60
    // would leave 28 and gets 40.
    const double inner = std::max(40.0, w - 2 * sidePadding);
    double y = topPadding;
    l.symbol = QRectF(sidePadding, y, inner, symbolFrameHeight);
    y += symbolFrameHeight + spacing;
    const QSizeF title = corla::WrappedText{message.title, titleFont()}.sizeFor(inner);
    l.title = QRectF(sidePadding, y, inner, title.height());
    y += title.height() + spacing;
    // An empty message keeps its line, so the block does not jump.
    const corla::WrappedText text{message.message.isEmpty() ? QStringLiteral(" ") : message.message, messageFont()};
    const QSizeF body = text.sizeFor(inner);
    l.message = QRectF(sidePadding, y, inner, body.height());
    y += body.height();
    // A button takes the place of the spinner if both are asked for; paint must choose in the same
    // order.
    if (message.button) {
        const QSizeF b = buttonLook(message, context).sizeThatFits();
        y += spacing + actionsTopPadding;
        // Centred in the inner column: a button 100 wide in 328 starts at 16 + 114 = 130.
        l.action = QRectF(sidePadding + (inner - b.width()) / 2, y, b.width(), b.height());
        y += b.height();
    } else if (message.showsProgress) {
        y += spacing + actionsTopPadding;
        l.action = QRectF(sidePadding + (inner - spinnerSide) / 2, y, spinnerSide, spinnerSide);
        y += spinnerSide;
    }
    y += bottomPadding;
    // The bottom padding is already counted, so the footnote starts 8 + 16 = 24 below the block's
    // last item.
    if (footnote) {
        // As wide as the column, below the block.
        y += footnoteSpacing;
        const QSizeF f = corla::WrappedText{*footnote, footnoteFont()}.sizeFor(w);
        l.footnote = QRectF(0, y, w, f.height());
        y += f.height();
    }
    l.height = y;
    return l;
}

std::vector<corla::ViewButton> PopoverMessage::buttons(const QRectF& rect, const corla::RenderContext& context) const
{
    if (!message.button) {
        return {};
    }
    const Layout l = layout(rect.width(), context);
    const PopoverCommand command = message.button->command;
    // The callback and the command are copied into the click handler, so it does not depend on
    // this struct still existing when the click comes. An empty callback makes the click do
    // nothing.
    const auto run = perform;
    return {corla::ViewButton{l.action.translated(rect.topLeft()), message.button->title, [run, command] {
                                  if (run) {
                                      run(command);
                                  }
                              }, {}}};
}

QSizeF PopoverMessage::sizeThatFits(const corla::RenderContext& context) const
{
    return {width, layout(width, context).height};
}

void PopoverMessage::paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const
{
    // Uses the rectangle's width, while sizeThatFits uses the `width` field; if the two differ,
    // texts may wrap to another height than the one reported.
    const Layout l = layout(rect.width(), context);
    const QPointF o = rect.topLeft();
    const QColor secondary = corla::foregroundColor(corla::ForegroundStyle::secondary, context);
    const QColor primary = corla::foregroundColor(corla::ForegroundStyle::primary, context);
    const QRectF symbolFrame = l.symbol.translated(o);
    corla::Symbols::paint(painter, message.symbol.toStdString(),
                          QRectF(symbolFrame.center().x() - symbolPointSize / 2,
                                 symbolFrame.center().y() - symbolPointSize / 2, symbolPointSize, symbolPointSize),
                          secondary);
    corla::WrappedText{message.title, titleFont()}.paint(painter, l.title.translated(o), primary, Qt::AlignHCenter);
    corla::WrappedText{message.message, messageFont()}.paint(painter, l.message.translated(o), secondary,
                                                             Qt::AlignHCenter);
    if (message.button) {
        buttonLook(message, context).paint(painter, l.action.translated(o), context);
    } else if (message.showsProgress) {
        corla::ProgressSpinner{spinnerSide}.paint(painter, l.action.translated(o), context);
    }
    if (footnote) {
        corla::WrappedText{*footnote, footnoteFont()}.paint(painter, l.footnote.translated(o), secondary,
                                                            Qt::AlignHCenter);
    }
}

corla::AccessibleText PopoverMessage::accessibility(const corla::RenderContext&) const
{
    QString value = message.message;
    if (footnote) {
        // The joining space is added just when there is a message before the footnote, so the
        // value never starts with a blank.
        value += (value.isEmpty() ? QString() : QStringLiteral(" ")) + *footnote;
    }
    return {message.title, value, corla::AccessibleRole::group};
}

std::vector<corla::AnimationChannel> PopoverMessage::animationChannels(const corla::RenderContext& context) const
{
    // Without progress nothing in the message moves, so it asks for no channel.
    if (!message.showsProgress) {
        return {};
    }
    // The spinner turns on the empty state's channel.
    corla::EmptyState spinning;
    spinning.showsProgress = true;
    return spinning.animationChannels(context);
}

} // namespace FeatureMenuBar
