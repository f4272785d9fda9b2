/*
 * Picks text colours, carries colour changes through animation channels, and measures and paints
 * text and push buttons. `WrappedText` sizes and paints through the same `lines()`, and its line
 * breaks are not kept, so a size matches the painting only when both use the same width. Its lines
 * and the button titles both end in `drawTextLine`, which places the baseline. An animated colour
 * takes two calls that must share a prefix: `appendChannels` sets the targets and `current` reads
 * the moving values back.
 */
#include "CorlaDesign/Rendering/ForegroundStyle.h"

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"

#include <algorithm>
#include <cmath>

namespace corla {

QColor foregroundColor(ForegroundStyle style, const RenderContext& context)
{
    // Opacities of the desktop's label colours: primary, secondary, tertiary.
    static constexpr std::array<double, 3> light { 0.85, 0.50, 0.26 };
    static constexpr std::array<double, 3> dark { 0.85, 0.55, 0.25 };
    static constexpr std::array<double, 3> lightIncreased { 1.0, 0.70, 0.45 };
    static constexpr std::array<double, 3> darkIncreased { 1.0, 0.75, 0.45 };
    // The style's value is the index into the tables, so the enumerators must keep the order
    // primary, secondary, tertiary. Secondary text in a light context takes 0.50, or 0.70 once the
    // contrast is increased or the text is on glass.
    const auto i = static_cast<std::size_t>(style);
    // Glass lets the backdrop through: over white, black or a busy picture the plain
    // opacities leave secondary text near 3:1, so text on glass takes the stronger ones.
    const bool increased = context.isIncreasedContrast() || context.isOnGlass;
    if (context.isDark()) {
        return QColor::fromRgbF(1, 1, 1, static_cast<float>(increased ? darkIncreased[i] : dark[i]));
    }
    return QColor::fromRgbF(0, 0, 0, static_cast<float>(increased ? lightIncreased[i] : light[i]));
}

QColor withOpacity(QColor color, double opacity)
{
    // The opacity scales the alpha the colour already has: 0.5 applied to an alpha of 0.5 gives
    // 0.25. The clamp keeps an opacity above 1 or below 0 from leaving the valid range.
    color.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

QColor mixColors(const QColor& a, const QColor& b, double t)
{
    // Clamping lets a NaN through, so a `t` that is not finite is caught first and yields `a`
    // unchanged.
    const double u = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
    const auto lerp = [u](float x, float y) { return static_cast<float>(x + (y - x) * u); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
        lerp(a.alphaF(), b.alphaF()));
}

namespace AnimatedColor {

namespace {
// Both halves of the animation build their keys from this one list, in the same order as
// `components`; reordering only one of the two would swap channels.
const std::array<QString, 4>& suffixes()
{
    static const std::array<QString, 4> s { QStringLiteral(".r"), QStringLiteral(".g"), QStringLiteral(".b"),
        QStringLiteral(".a") };
    return s;
}
std::array<double, 4> components(const QColor& c)
{
    return { c.redF(), c.greenF(), c.blueF(), c.alphaF() };
}
} // namespace

void appendChannels(std::vector<AnimationChannel>& channels, const QString& prefix, const QColor& target,
    const Corla::Animation& animation)
{
    const auto values = components(target);
    for (std::size_t i = 0; i < 4; ++i) {
        channels.push_back({ prefix + suffixes()[i], values[i], animation });
    }
}

QColor current(const RenderContext& context, const QString& prefix, const QColor& target)
{
    // The target's own channels go along as the second argument of each lookup, so `target` should
    // be the colour last given to `appendChannels`.
    const auto values = components(target);
    std::array<float, 4> now {};
    for (std::size_t i = 0; i < 4; ++i) {
        // A spring may overshoot: keep every channel a colour.
        now[i] = static_cast<float>(std::clamp(context.animated(prefix + suffixes()[i], values[i]), 0.0, 1.0));
    }
    return QColor::fromRgbF(now[0], now[1], now[2], now[3]);
}

} // namespace AnimatedColor

// Fills each line greedily, word by word. With room for seven letters, "one two three" gives "one
// two" and "three". Runs of spaces collapse to one, while an empty paragraph still yields an empty
// line, so blank lines keep their height and empty text counts as one line.
QStringList WrappedText::lines(double width) const
{
    QStringList result;
    const QStringList paragraphs = text.split(u'\n');
    for (const QString& paragraph : paragraphs) {
        const QStringList words = paragraph.split(u' ', Qt::SkipEmptyParts);
        QString line;
        for (const QString& word : words) {
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            // The first word is taken whatever its width; without that test a word too long for
            // the line would leave an empty line before it.
            if (line.isEmpty() || TextLine::width(candidate, font) <= width) {
                line = candidate;
            } else {
                result.append(line);
                line = word;
            }
        }
        result.append(line);
    }
    return result;
}

double WrappedText::lineHeight() const
{
    return std::ceil(TextLine::ascent(font) + TextLine::descent(font));
}

// Measures paragraphs unwrapped, with repeated spaces still in them. Rounding up keeps a fraction
// of a point from breaking the longest line when the text is laid out at this width.
double WrappedText::idealWidth() const
{
    double widest = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        widest = std::max(widest, TextLine::width(paragraph, font));
    }
    return std::ceil(widest);
}

// The width is that of the widest line, so it can be smaller than the `width` asked for, or larger
// when a single word does not fit.
QSizeF WrappedText::sizeFor(double width) const
{
    const QStringList l = lines(width);
    double widest = 0;
    for (const QString& line : l) {
        widest = std::max(widest, TextLine::width(line, font));
    }
    return { std::ceil(widest), lineHeight() * static_cast<double>(l.size()) };
}

// Only the rect's left, top and width count: lines that do not fit its height run on below it.
void WrappedText::paint(QPainter& painter, const QRectF& rect, const QColor& color, Qt::Alignment alignment) const
{
    double top = rect.top();
    for (const QString& line : lines(rect.width())) {
        drawTextLine(painter, QRectF(rect.left(), top, rect.width(), lineHeight()), line, font, color, alignment);
        top += lineHeight();
    }
}

void drawTextLine(QPainter& painter, const QRectF& box, const QString& text, const CorlaFont& font, const QColor& color,
    Qt::Alignment alignment)
{
    const double width = TextLine::width(text, font);
    double x = box.left();
    // Only the horizontal flags are looked at. Text wider than the box sticks out equally on both
    // sides when centred, and on the left when right-aligned.
    if (alignment & Qt::AlignHCenter) {
        x = box.left() + (box.width() - width) / 2;
    } else if (alignment & Qt::AlignRight) {
        x = box.right() - width;
    }
    const double ascent = TextLine::ascent(font);
    const double descent = TextLine::descent(font);
    // Centres ascent plus descent in the box, then goes down by the ascent: in a box 24 high with
    // ascent 11 and descent 3, the baseline lies 5 + 11 = 16 below the top.
    const double baseline = box.top() + (box.height() - ascent - descent) / 2 + ascent;
    painter.save();
    painter.setPen(color);
    TextLine::draw(painter, QPointF(x, baseline), text, font);
    painter.restore();
}

CorlaFont PushButtonLook::font() const
{
    switch (controlSize) {
    case ControlSize::small:
        return corla::font(TextStyle::caption, FontWeight::medium);
    case ControlSize::regular:
        return corla::font(TextStyle::body, FontWeight::medium);
    case ControlSize::large:
        return corla::font(TextStyle::body, FontWeight::semibold).withPointSize(14);
    }
    // Reached only by a value outside the enumeration.
    return corla::font(TextStyle::body);
}

QSizeF PushButtonLook::sizeThatFits() const
{
    const CorlaFont f = font();
    const double padH = controlSize == ControlSize::small ? 8 : controlSize == ControlSize::large ? 16 : 12;
    const double height = controlSize == ControlSize::small ? 20 : controlSize == ControlSize::large ? 32 : 24;
    // Only the width follows the title: at regular size a title 40.3 wide needs 40.3 + 24, rounded
    // up to 65, by a fixed 24.
    return { std::ceil(TextLine::width(title, f) + 2 * padH), height };
}

void PushButtonLook::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const double radius = controlSize == ControlSize::large ? Corla::Radius::control : 6;
    const QPainterPath shape = continuousRoundedRect(rect, radius);
    QColor fill;
    QColor text;
    if (kind == Kind::borderedProminent) {
        fill = tint.value_or(color(CorlaColor::accentFill, context.variant()));
        text = Qt::white;
    } else {
        fill = context.isDark() ? QColor::fromRgbF(1, 1, 1, 0.14f) : QColor::fromRgbF(0, 0, 0, 0.06f);
        // On a bordered button the tint colours the title and the fill stays neutral; on a
        // prominent one it is the fill.
        text = tint.value_or(foregroundColor(ForegroundStyle::primary, context));
    }
    painter.save();
    painter.fillPath(shape, fill);
    painter.restore();
    drawTextLine(painter, rect, title, font(), text, Qt::AlignHCenter);
}

} // namespace corla
