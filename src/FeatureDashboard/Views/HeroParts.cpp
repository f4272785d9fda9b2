/*
 * Draws the two hero bodies that stand in for a glucose value: the warm-up ring with its minutes,
 * and the placeholder before the first reading. Each one adds up its height in sizeThatFits() and
 * walks down the same gaps and line heights in paint(), so a change to one must be made in the
 * other. Fonts and line heights come from shared helpers to keep the two in agreement.
 */
#include "FeatureDashboard/Views/HeroParts.h"

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "FeatureDashboard/Views/DashboardSymbols.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace FeatureDashboard {

using corla::AccessibleText;
using corla::CorlaFont;
using corla::FontWeight;
using corla::RenderContext;
using corla::TextStyle;

namespace {
CorlaFont minutesFont()
{
    return CorlaFont{40, FontWeight::bold, corla::FontDesign::rounded, true};
}
CorlaFont minLabelFont()
{
    CorlaFont f = corla::font(TextStyle::subheadline, FontWeight::semibold);
    f.design = corla::FontDesign::rounded;
    return f;
}
// Rounded up to whole points, so an ascent of 14.3 and a descent of 3.9 give 19. Measuring and
// painting both use it, which keeps the lines where the size allowed for them.
double heroLineHeight(const CorlaFont& f)
{
    return std::ceil(corla::TextLine::ascent(f) + corla::TextLine::descent(f));
}
// Built on first use and then shared, so repeated painting does not make the font again.
const CorlaFont& captionTitleFont()
{
    static const CorlaFont f = corla::font(TextStyle::title2, FontWeight::semibold);
    return f;
}
const CorlaFont& heroCaptionFont()
{
    static const CorlaFont f = corla::font(TextStyle::subheadline).withMonospacedDigits();
    return f;
}
} // namespace

// --- WarmUpGauge ---

const QString WarmUpGauge::progressChannel = QStringLiteral("warmUp.progress");

// 61 seconds show as 2, 60 as 1 and 0 as 0. A negative or non-finite value counts as 0, since
// turning a NaN or an infinity into an integer is undefined.
long long WarmUpGauge::minutesLeft() const
{
    const double r = std::isfinite(remaining) ? std::max(remaining, 0.0) : 0.0;
    return static_cast<long long>(std::ceil(r / 60));
}

QString WarmUpGauge::readyText(const RenderContext& context) const
{
    return QStringLiteral("First readings around ") + corla::GlucoseText::time(readyAt, context.locale, context.timeZone);
}

QSizeF WarmUpGauge::sizeThatFits(const RenderContext& context) const
{
    // The widest of ring, title and ready line decides. The ready line depends on locale and time
    // zone, so the width can change with the context.
    const double width = std::max({ringSide, corla::TextLine::width(QStringLiteral("Sensor Warming Up"), captionTitleFont()),
                                   corla::TextLine::width(readyText(context), heroCaptionFont())});
    // The fixed parts come to 152 points, with two text lines added. The line heights are whole
    // already, so only the width needs rounding.
    const double height = 8 + ringSide + 16 + heroLineHeight(captionTitleFont()) + 4 + heroLineHeight(heroCaptionFont()) + 8;
    return {std::ceil(width), height};
}

void WarmUpGauge::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double midX = rect.center().x();
    const QRectF ring(midX - ringSide / 2, rect.top() + 8, ringSide, ringSide);
    // A pen is centred on its path, so the path moves in by half the line width: a diameter of 107
    // with a 9 point line fills the 116 point ring exactly.
    const QRectF circle = ring.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(corla::color(corla::CorlaColor::inset, context.variant()), lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);
    // A sliver always shows; the arc starts at the top and runs clockwise.
    const double shown = std::clamp(std::max(context.animated(progressChannel, progress), 0.02), 0.0, 1.0);
    painter.setPen(QPen(corla::color(corla::CorlaColor::accent, context.variant()), lineWidth, Qt::SolidLine, Qt::RoundCap));
    // Qt counts in sixteenths of a degree from three o'clock, and a negative span runs clockwise.
    // A quarter done is a span of -1440, from the top to three o'clock.
    painter.drawArc(circle, 90 * 16, -static_cast<int>(std::lround(shown * 360 * 16)));

    const QString minutes = context.locale.toString(minutesLeft());
    const CorlaFont big = minutesFont();
    const CorlaFont small = minLabelFont();
    const double stackHeight = heroLineHeight(big) + heroLineHeight(small);
    // The number and "min" are centred in the ring as one block, not each on its own.
    double y = ring.center().y() - stackHeight / 2;
    corla::drawTextLine(painter, QRectF(ring.left(), y, ring.width(), heroLineHeight(big)), minutes, big,
                        corla::foregroundColor(corla::ForegroundStyle::primary, context), Qt::AlignHCenter);
    y += heroLineHeight(big);
    corla::drawTextLine(painter, QRectF(ring.left(), y, ring.width(), heroLineHeight(small)), QStringLiteral("min"), small,
                        corla::foregroundColor(corla::ForegroundStyle::secondary, context), Qt::AlignHCenter);

    // From here the steps repeat the sums of sizeThatFits(): 16 below the ring, then 4 between the
    // two lines.
    y = ring.bottom() + 16;
    corla::drawTextLine(painter, QRectF(rect.left(), y, rect.width(), heroLineHeight(captionTitleFont())),
                        QStringLiteral("Sensor Warming Up"), captionTitleFont(),
                        corla::foregroundColor(corla::ForegroundStyle::primary, context), Qt::AlignHCenter);
    y += heroLineHeight(captionTitleFont()) + 4;
    corla::drawTextLine(painter, QRectF(rect.left(), y, rect.width(), heroLineHeight(heroCaptionFont())), readyText(context),
                        heroCaptionFont(), corla::foregroundColor(corla::ForegroundStyle::secondary, context),
                        Qt::AlignHCenter);
    painter.restore();
}

// Speaks the remaining time itself, not the rounded minutes in the ring, and holds it at 0 once
// the time has passed.
AccessibleText WarmUpGauge::accessibility(const RenderContext& context) const
{
    return {QStringLiteral("Sensor warming up"),
            QStringLiteral("Ready in ") + corla::GlucoseText::spokenDuration(std::max(remaining, 0.0))
                + QStringLiteral(", around ") + corla::GlucoseText::time(readyAt, context.locale, context.timeZone)};
}

// The channel's name must be the one paint() asks the context for, or the ring would not follow
// the animation. The motion is resolved against the reduced motion setting.
std::vector<corla::AnimationChannel> WarmUpGauge::animationChannels(const RenderContext& context) const
{
    return {{progressChannel, progress, corla::Corla::Motion::resolve(corla::Corla::Motion::smooth(), context.reduceMotion)}};
}

// --- NoReadingsHero ---

const QString NoReadingsHero::symbol = QStringLiteral("chart.xyaxis.line");
const QString NoReadingsHero::title = QStringLiteral("No Readings Yet");
const QString NoReadingsHero::message =
    QStringLiteral("Readings appear here a minute or so after the sensor shares them with LibreLinkUp.");

namespace {
constexpr double circleSide = 76;
constexpr double messageWidth = 380;
const CorlaFont& titleFont()
{
    static const CorlaFont f = corla::font(TextStyle::title2, FontWeight::semibold);
    return f;
}
const CorlaFont& messageFont()
{
    static const CorlaFont f = corla::font(TextStyle::subheadline);
    return f;
}
// Wraps at 380 points at most; a message with an ideal width of 300 keeps 300, so the block is no
// wider than its text.
QSizeF messageSize()
{
    const corla::WrappedText text{NoReadingsHero::message, messageFont()};
    return text.sizeFor(std::min(messageWidth, text.idealWidth()));
}
} // namespace

QSizeF NoReadingsHero::sizeThatFits(const RenderContext&) const
{
    const QSizeF m = messageSize();
    const double width = std::max({circleSide, corla::TextLine::width(title, titleFont()), m.width()});
    // The wrapped message may have a fractional height, so here the whole sum is rounded up.
    return {std::ceil(width), std::ceil(8 + circleSide + 16 + heroLineHeight(titleFont()) + 4 + m.height() + 8)};
}

void NoReadingsHero::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double midX = rect.center().x();
    const QRectF circle(midX - circleSide / 2, rect.top() + 8, circleSide, circleSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(corla::color(corla::CorlaColor::inset, context.variant()));
    painter.drawEllipse(circle);
    // A 30 point box in the middle of the 76 point circle leaves 23 on each side. The result is
    // not used: an unknown name leaves the circle empty.
    paintSymbol(painter, symbol.toStdString(), QRectF(midX - 15, circle.center().y() - 15, 30, 30),
                corla::foregroundColor(corla::ForegroundStyle::secondary, context));
    double y = circle.bottom() + 16;
    corla::drawTextLine(painter, QRectF(rect.left(), y, rect.width(), heroLineHeight(titleFont())), title, titleFont(),
                        corla::foregroundColor(corla::ForegroundStyle::primary, context), Qt::AlignHCenter);
    y += heroLineHeight(titleFont()) + 4;
    const QSizeF m = messageSize();
    // Painted at the width it was measured with, so the lines break where messageSize() broke
    // them.
    corla::WrappedText{message, messageFont()}.paint(painter, QRectF(midX - m.width() / 2, y, m.width(), m.height()),
                                                     corla::foregroundColor(corla::ForegroundStyle::secondary, context),
                                                     Qt::AlignHCenter);
    painter.restore();
}

AccessibleText NoReadingsHero::accessibility(const RenderContext&) const
{
    return {title, message, corla::AccessibleRole::group};
}

} // namespace FeatureDashboard
