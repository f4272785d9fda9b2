/*
 * Draws a glucose change and the time it covers as one centred line of two text runs: the change
 * in semibold, then the interval in the label's own font. Measuring, painting and speech all start
 * from deltaMgdL; without it the change run is dropped and the interval run becomes the no-data
 * text. The change is also given out as an animation channel under the key that paint looks up,
 * which is how a new value comes to fade in over the old one.
 */
#include "CorlaDesign/Views/DeltaLabel.h"

#include "CorlaDesign/Rendering/CrossFade.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Foundation/GlucoseText.h"

#include <algorithm>
#include <cmath>

namespace corla {

namespace {
const QString changeChannel = QStringLiteral("deltaLabel.change");
const QString noChange = QStringLiteral("No change data");
} // namespace

// llround takes halves away from zero, so 90 s is 1.5 and gives 2. NaN has to leave early: clamp
// would pass it through, and llround of it has no defined result.
std::int64_t DeltaLabel::wholeMinutes(TimeInterval interval)
{
    if (!std::isfinite(interval)) {
        return 0;
    }
    // Bounded before the conversion: a year of minutes is far more than any label shows.
    const double minutes = std::clamp(interval / 60, -1e9, 1e9);
    return static_cast<std::int64_t>(std::llround(minutes));
}

std::optional<QString> DeltaLabel::changeText(const RenderContext& context) const
{
    if (!deltaMgdL) {
        return std::nullopt;
    }
    return GlucoseText::delta(*deltaMgdL, unit, context.locale);
}

QString DeltaLabel::intervalText() const
{
    if (!deltaMgdL) {
        return noChange;
    }
    // At least 1, so that 20 s, which rounds to 0, reads "in 1 min"; zero and negative intervals
    // end there too.
    const QString minutes = QString::number(std::max<std::int64_t>(wholeMinutes(interval), 1));
    const QString in = QStringLiteral("in ") + minutes + QStringLiteral(" min");
    return style == Style::full ? QString::fromUtf8(symbol(unit).data()) + u' ' + in : in;
}

QSizeF DeltaLabel::sizeThatFits(const RenderContext& context) const
{
    const auto change = changeText(context);
    const CorlaFont changeFont = font.withWeight(FontWeight::semibold).withMonospacedDigits();
    double width = TextLine::width(intervalText(), font);
    double ascent = TextLine::ascent(font);
    double descent = TextLine::descent(font);
    if (change) {
        width += TextLine::width(*change, changeFont) + Corla::Spacing::xs;
        // Ascent and descent are compared separately because both runs share one baseline: the
        // tallest ascent may come from one font and the deepest descent from the other.
        ascent = std::max(ascent, TextLine::ascent(changeFont));
        descent = std::max(descent, TextLine::descent(changeFont));
    }
    return { std::ceil(width), std::ceil(ascent + descent) };
}

void DeltaLabel::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const QSizeF own = sizeThatFits(context);
    const CorlaFont changeFont = font.withWeight(FontWeight::semibold).withMonospacedDigits();
    const auto change = changeText(context);
    const double ascent = std::max(TextLine::ascent(font), change ? TextLine::ascent(changeFont) : 0.0);
    double x = rect.left() + (rect.width() - own.width()) / 2;
    const double baseline = rect.top() + (rect.height() - own.height()) / 2 + ascent;
    painter.save();
    if (change) {
        const QColor primary = foregroundColor(ForegroundStyle::primary, context);
        const double width = TextLine::width(*change, changeFont);
        // A new change cross-fades with the one before; no change in between is invented.
        const auto moving = context.transition(changeChannel);
        const QString before = moving ? GlucoseText::delta(moving->from, unit, context.locale) : *change;
        // Two values that format to the same text do not fade; {0, 1} then draws the current text
        // alone at full strength.
        const CrossFade fade = moving && before != *change ? CrossFade::at(moving->progress) : CrossFade{0, 1};
        if (fade.outgoing > 0) {
            // The old text ends where the new one ends, so the interval beside them stays put; a
            // longer old text reaches out to the left.
            painter.setPen(withOpacity(primary, fade.outgoing));
            TextLine::draw(painter, QPointF(x + width - TextLine::width(before, changeFont), baseline), before,
                changeFont);
        }
        painter.setPen(withOpacity(primary, fade.incoming));
        TextLine::draw(painter, QPointF(x, baseline), *change, changeFont);
        x += width + Corla::Spacing::xs;
    }
    painter.setPen(foregroundColor(ForegroundStyle::secondary, context));
    TextLine::draw(painter, QPointF(x, baseline), intervalText(), font);
    painter.restore();
}

AccessibleText DeltaLabel::accessibility(const RenderContext& context) const
{
    if (!deltaMgdL) {
        return { QStringLiteral("Change"), QStringLiteral("Not available"), AccessibleRole::staticText };
    }
    const std::int64_t minutes = wholeMinutes(interval);
    // Anything up to 1 is spoken as "1 minute", in step with the lower bound in intervalText.
    const QString spokenMinutes
        = minutes <= 1 ? QStringLiteral("1 minute") : QString::number(minutes) + QStringLiteral(" minutes");
    return { QStringLiteral("Change"),
        GlucoseText::spokenDelta(*deltaMgdL, unit, context.locale) + QStringLiteral(" in ") + spokenMinutes,
        AccessibleRole::staticText };
}

std::vector<AnimationChannel> DeltaLabel::animationChannels(const RenderContext&) const
{
    if (!deltaMgdL) {
        return {};
    }
    // The target is the raw mg/dL value whatever the unit, so switching the unit alone does not
    // move it.
    return { { changeChannel, *deltaMgdL, Corla::Motion::value() } };
}

} // namespace corla
