/*
 * Shows the age of the newest reading as text, a clock label or a pill, and speaks it.
 * FreshnessLabel picks the moment to draw for, moves the reading's date to the local clock and
 * forwards to a FreshnessContent built anew for each call. That content derives a state from the
 * two dates, and its text, size, drawing and speech branch on it. LiveIndicator adds a pulsing dot
 * to the fresh state, animated on a channel of its own so that its frames need not redraw the
 * text.
 */
#include "CorlaDesign/Views/FreshnessLabel.h"

#include "CorlaCore/Freshness.h"
#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Foundation/ReadingClock.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "CorlaDesign/Foundation/Symbols.h"
#include "CorlaDesign/Rendering/AnimatedArea.h"
#include "CorlaDesign/Rendering/LayerCache.h"
#include "CorlaDesign/Rendering/PaintClip.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corla {

// These names tie the channels that animationChannels() declares to the values paint() asks the
// context for, so both sides must use the same constant.
const QString LiveIndicator::breathChannel = QStringLiteral("liveIndicator.breath");
const QString FreshnessContent::stateChannel = QStringLiteral("freshnessLabel.state");

namespace {

/// One breath of the live dot: in and out over two seconds.
Corla::Animation breath()
{
    Corla::Animation a;
    a.kind = Corla::Animation::Kind::easeInOut;
    a.duration = 2.0;
    return a;
}

// Used in both sizeThatFits() and paint(); the gap measured and the gap drawn have to match.
constexpr double itemSpacing = 5;

} // namespace

// ---------------------------------------------------------------------------------------
// Live dot

double LiveIndicator::opacity(double phase)
{
    // A full cosine: phase 0 gives 1.0, 0.25 gives 0.65, 0.5 gives 0.3 and 1 is back at 1.0. Start
    // and end agree, so one breath runs into the next without a jump.
    return 0.65 + 0.35 * std::cos(2 * std::numbers::pi * phase);
}

QSizeF LiveIndicator::sizeThatFits(const RenderContext&) const
{
    return { pointSize, pointSize };
}

namespace {
/// The dot at a phase of its breath. It is drawn once at full strength and each frame of the
/// breath copies it at its opacity: a frame then shapes no glyph of the icon font.
void paintDot(QPainter& painter, const QRectF& box, const QColor& accent, double phase)
{
    painter.save();
    // Multiplied into the painter's opacity, not set over it, so the dot also follows the fade
    // that FreshnessContent::paint() applies on a change of state.
    painter.setOpacity(painter.opacity() * LiveIndicator::opacity(phase));
    // The key holds the colour but not the phase; with the phase in it, each frame would need a
    // layer of its own.
    drawCachedLayer(painter, box, LayerKey("live-dot").add(accent),
                    [&](QPainter& p) { Symbols::paint(p, "circle.fill", box, accent); });
    painter.restore();
}
} // namespace

void LiveIndicator::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    // A still dot stays at phase 0, which is full strength.
    const double phase = isAnimated ? context.animated(breathChannel, 0) : 0;
    const QRectF box(rect.center().x() - pointSize / 2, rect.center().y() - pointSize / 2, pointSize, pointSize);
    const QColor accent = color(CorlaColor::accent, context.variant());
    if (isAnimated) {
        // The labels keep the dot apart from their texts (5 points), so its frames draw it
        // alone.
        AnimatedAreas::note(breathChannel, painter, box, [box, accent](QPainter& p, double value) {
            // box and accent are captured by value because frames are drawn after this call has
            // returned.
            paintDot(p, box, accent, value);
        });
    }
    paintDot(painter, box, accent, phase);
}

AccessibleText LiveIndicator::accessibility(const RenderContext&) const
{
    return {};
}

std::vector<AnimationChannel> LiveIndicator::animationChannels(const RenderContext&) const
{
    // A still dot declares no channel and so asks for no frames.
    if (!isAnimated) {
        return {};
    }
    AnimationChannel channel{ breathChannel, 0, breath(), true };
    // A frame is drawn once the dot's opacity has moved on visibly, not on every tick.
    channel.drawnLevel = &opacity;
    return { channel };
}

// ---------------------------------------------------------------------------------------
// Content

TimeInterval FreshnessContent::age() const
{
    // Zero stands for "no reading" here as well as for a brand-new one; state() tells the two
    // apart.
    if (!readingDate) {
        return 0;
    }
    const double a = now - *readingDate;
    // A reading dated after now, as clocks that disagree can produce, counts as age 0 and not as a
    // negative age.
    return a > 0 ? a : 0;
}

FreshnessContent::State FreshnessContent::state() const
{
    if (!readingDate) {
        return State::none;
    }
    switch (Freshness(*readingDate, now).kind()) {
    case Freshness::Kind::fresh:
        return State::fresh;
    case Freshness::Kind::stale:
        return State::stale;
    case Freshness::Kind::signalLoss:
        break;
    }
    return State::signalLost;
}

QString FreshnessContent::text(const RenderContext& context) const
{
    switch (state()) {
    case State::none:
        return QStringLiteral("No readings yet");
    case State::fresh:
    case State::stale:
        // The dereference holds because state() returns none whenever there is no date.
        return GlucoseText::age(age(), *readingDate, context.locale);
    case State::signalLost:
        break;
    }
    return QStringLiteral("Signal lost \u00B7 ") + GlucoseText::shortAge(age());
}

QString FreshnessContent::helpText(const RenderContext& context) const
{
    if (!readingDate) {
        return {};
    }
    return QStringLiteral("Measured at ") + GlucoseText::time(*readingDate, context.locale, context.timeZone);
}

LiveIndicator FreshnessContent::liveIndicator(const RenderContext& context) const
{
    // Reduce Motion and snapshots act through this one flag, which stops the dot's channel and its
    // separately drawn area together.
    return { !context.reduceMotion && !context.isSnapshotRendering };
}

TightLabel FreshnessContent::tightLabel(const RenderContext& context) const
{
    // Digits of equal width keep the label from shifting as the minutes count up.
    const CorlaFont f = font.withMonospacedDigits();
    const QColor primary = foregroundColor(ForegroundStyle::primary, context);
    if (state() == State::signalLost) {
        return { "antenna.radiowaves.left.and.right.slash", text(context), f.withWeight(FontWeight::semibold), primary,
            primary };
    }
    return { "clock", text(context), f.withWeight(FontWeight::medium), primary, primary };
}

// Has to mirror paint() state by state: same font, same dot and gap, same padding. A fresh text
// 61.3 points wide with its dot comes to 61.3 + 7 + 5 = 73.3, rounded up to 74.
QSizeF FreshnessContent::sizeThatFits(const RenderContext& context) const
{
    const CorlaFont f = font.withMonospacedDigits();
    switch (state()) {
    case State::none:
        return { std::ceil(TextLine::width(text(context), f)), std::ceil(TextLine::ascent(f) + TextLine::descent(f)) };
    case State::fresh: {
        double width = TextLine::width(text(context), f);
        if (showsDot()) {
            width += LiveIndicator::pointSize + itemSpacing;
        }
        return { std::ceil(width), std::ceil(TextLine::ascent(f) + TextLine::descent(f)) };
    }
    case State::stale: {
        const QSizeF s = tightLabel(context).sizeThatFits(context);
        return { std::ceil(s.width()), std::ceil(s.height()) };
    }
    case State::signalLost:
        break;
    }
    const QSizeF s = tightLabel(context).sizeThatFits(context);
    const QMarginsF p = pillPadding();
    // A label of 80.2 by 16.5 points gives a pill of 97 by 23: 16 points of padding across and 6
    // down, then rounded up.
    return { std::ceil(s.width() + p.left() + p.right()), std::ceil(s.height() + p.top() + p.bottom()) };
}

void FreshnessContent::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const QSizeF own = sizeThatFits(context);
    const QRectF box(rect.left() + (rect.width() - own.width()) / 2, rect.top() + (rect.height() - own.height()) / 2,
        own.width(), own.height());
    // A change of state fades the new form in; the minute-by-minute age does not animate.
    const double target = static_cast<double>(state());
    // The opacity is one minus the distance to the new state's number. From fresh (0) to stale
    // (1), a channel value of 0.25 draws at 0.25. From fresh to lost (2) the distance starts at 2,
    // and the clamp keeps the label invisible until the value passes 1.
    const double opacity = std::clamp(1 - std::abs(context.animated(stateChannel, target) - target), 0.0, 1.0);
    const CorlaFont f = font.withMonospacedDigits();
    painter.save();
    painter.setOpacity(opacity);
    switch (state()) {
    case State::none:
        drawTextLine(painter, box, text(context), f, foregroundColor(ForegroundStyle::secondary, context));
        break;
    case State::fresh: {
        double x = box.left();
        if (showsDot()) {
            // The dot gets the full height of the box and centres itself in it, beside the middle
            // of the text line.
            liveIndicator(context).paint(
                painter, QRectF(x, box.top(), LiveIndicator::pointSize, box.height()), context);
            x += LiveIndicator::pointSize + itemSpacing;
        }
        // A frame of the dot repaints the dot alone: the age beside it is not shaped again.
        const QRectF line(x, box.top(), box.right() - x, box.height());
        if (!isClippedAway(painter, line, 1)) {
            drawTextLine(painter, line, text(context), f, foregroundColor(ForegroundStyle::secondary, context));
        }
        break;
    }
    case State::stale:
        tightLabel(context).paint(painter, box, context);
        break;
    case State::signalLost: {
        const QPainterPath pill = capsule(box);
        painter.fillPath(pill, color(CorlaColor::neutralFill, context.variant()));
        // The outline marks the pill's edge so that it does not depend on the neutral fill alone.
        if (context.isIncreasedContrast()) {
            strokeInside(painter, capsule(box.adjusted(0.5, 0.5, -0.5, -0.5)),
                color(CorlaColor::hairline, context.variant()), 1);
        }
        // Takes off the padding that sizeThatFits() added, which gives the label back the room it
        // measured.
        tightLabel(context).paint(painter, box.marginsRemoved(pillPadding()), context);
        break;
    }
    }
    painter.restore();
}

AccessibleText FreshnessContent::accessibility(const RenderContext&) const
{
    QString spoken;
    QString withoutAge;
    // withoutAge changes with the state but not with the passing minutes, so a listener can tell a
    // new situation from the same one grown older. It stays empty without a reading, where no age
    // is spoken.
    switch (state()) {
    case State::none:
        spoken = QStringLiteral("No readings yet");
        break;
    case State::fresh:
        withoutAge = QStringLiteral("Measured");
        spoken = withoutAge + u' ' + GlucoseText::spokenAge(age());
        break;
    case State::stale:
        withoutAge = QStringLiteral("Out of date. Measured");
        spoken = withoutAge + u' ' + GlucoseText::spokenAge(age());
        break;
    case State::signalLost:
        withoutAge = QStringLiteral("Signal lost. Last reading");
        spoken = withoutAge + u' ' + GlucoseText::spokenAge(age());
        break;
    }
    return { spoken, QString(), AccessibleRole::staticText, withoutAge };
}

std::vector<AnimationChannel> FreshnessContent::animationChannels(const RenderContext& context) const
{
    std::vector<AnimationChannel> channels { { stateChannel, static_cast<double>(state()), Corla::Motion::smooth() } };
    if (showsDot()) {
        // The channels come back by value, so the loop keeps them alive after the temporary
        // indicator is gone and may move them out.
        for (AnimationChannel& c : liveIndicator(context).animationChannels(context)) {
            channels.push_back(std::move(c));
        }
    }
    return channels;
}

// ---------------------------------------------------------------------------------------
// Label

FreshnessContent FreshnessLabel::content(const RenderContext& context) const
{
    // A fixed moment on the label wins, then the context's moment, then the system clock. With
    // either of the first two, measuring and painting see the same age.
    const Date moment = now ? *now : context.now ? *context.now : systemNow();
    std::optional<Date> local;
    if (readingDate) {
        // The age is a difference from a local moment, so the date must be local too. With a
        // service clock two minutes ahead, a reading just taken would otherwise lie in the future
        // and show age 0 for two minutes.
        local = context.localDate(*readingDate);
    }
    // Filled by position, so the order must follow the fields of FreshnessContent.
    return { local, moment, showsLiveIndicator, font };
}

QSizeF FreshnessLabel::sizeThatFits(const RenderContext& context) const
{
    return content(context).sizeThatFits(context);
}
void FreshnessLabel::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    content(context).paint(painter, rect, context);
}
AccessibleText FreshnessLabel::accessibility(const RenderContext& context) const
{
    return content(context).accessibility(context);
}
std::vector<AnimationChannel> FreshnessLabel::animationChannels(const RenderContext& context) const
{
    return content(context).animationChannels(context);
}

std::optional<Date> FreshnessLabel::nextRedraw(const RenderContext& context) const
{
    if (now || !readingDate || !context.now) {
        return std::nullopt; // fixed, or nothing that ages
    }
    // Scheduled from the local date, the one the shown age is counted from: a reading taken at
    // 9:41:20 is due at 20 seconds past the minute.
    return ReadingAgeSchedule(context.localDate(*readingDate)).next(*context.now);
}

} // namespace corla
