/*
 * Works out where a sensor stands in its life and draws it either as a title row, a track and a
 * detail text, or as one compact line. SensorLifeView picks the moment, moves the activation date
 * to the local clock and has SensorPhase::of classify it; the resulting SensorLifeContent
 * measures, paints and describes that phase. Nothing is cached, so measuring, painting and
 * describing each rebuild the content. Measuring and painting repeat the same fonts, spacings and
 * row height, so a change to one has to be made in the other.
 */
#include "CorlaDesign/Views/SensorLifeView.h"

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/ColorStyles.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Foundation/Symbols.h"
#include "CorlaDesign/Views/TightLabel.h"
#include "CorlaDesign/Foundation/Typography.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace corla {

namespace {

constexpr double secondsPerDay = 86'400;
const QString lifeSeparator = QStringLiteral(" \u00B7 ");

double clamp01(double v)
{
    // NaN and both infinities become 0: std::clamp would hand a NaN back unchanged, and a division
    // by zero should not show as a full bar.
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

QString dayOf(int day, int totalDays)
{
    return QStringLiteral("Day ") + QString::number(day) + QStringLiteral(" of ") + QString::number(totalDays);
}

} // namespace

// The tests run in order: missing data, warm-up, day count, end, last day. Warm-up comes before
// the end, so a warm-up longer than the lifetime still reports warmingUp. With a 14-day lifetime
// and a one-hour warm-up, 30 minutes gives warmingUp at 0.5, 3.5 days gives active on day 4 at
// 0.25, and 13.5 days gives endingSoon on day 14 with 43,200 s remaining.
SensorPhase SensorPhase::of(const std::optional<SensorInfo>& sensor, Date now)
{
    // Written as !(lifetime > 0) so that a NaN lifetime is refused along with zero and negative
    // ones.
    if (!sensor || !sensor->activatedAt || !(sensor->lifetime > 0)) {
        return unknown();
    }
    const Date activatedAt = *sensor->activatedAt;
    const double elapsed = now - activatedAt;
    if (elapsed < sensor->warmup) {
        const Date readyAt = activatedAt + sensor->warmup;
        const double quotient = elapsed / sensor->warmup;
        return warmingUp(std::isnan(quotient) ? 0 : clamp01(quotient), readyAt - now, readyAt);
    }
    const double days = std::round(sensor->lifetime / secondsPerDay); // halves away from zero
    // Must come before the cast below, since converting a double outside the range of int is
    // undefined behaviour.
    if (!std::isfinite(days) || days > INT_MAX) {
        return unknown(); // a lifetime no day count can describe
    }
    // A lifetime under half a day rounds to 0 days, so one day is the least.
    const int totalDays = std::max(1, static_cast<int>(days));
    const Date expiry = activatedAt + sensor->lifetime;
    const double remaining = std::max(expiry - now, 0.0);
    if (!(remaining > 0)) {
        return ended(expiry, totalDays);
    }
    const double dayIndex = std::floor(elapsed / secondsPerDay) + 1;
    // Rounding can leave fewer days than the lifetime spans: 14.4 days make totalDays 14, and 14.2
    // days in, the index would be 15, so it is held at 14.
    const int day = static_cast<int>(std::clamp(dayIndex, 1.0, static_cast<double>(totalDays)));
    const double progress = clamp01(elapsed / sensor->lifetime);
    // Exactly one day left already counts as ending soon, so a lifetime of a day or less goes from
    // warm-up to endingSoon without ever being active.
    if (remaining <= secondsPerDay) {
        return endingSoon(day, totalDays, progress, remaining, expiry);
    }
    return active(day, totalDays, progress, remaining, expiry);
}

// ---------------------------------------------------------------------------------------
// Tracks

double WarmupTrack::barWidth(double width) const
{
    // The minimum equals the height, so the shortest bar is a round dot: in a track 120 wide,
    // progress 0.5 gives 60, while 0.02 gives 6 instead of 2.4.
    return std::max(width * clamp01(progress), height);
}

QSizeF WarmupTrack::sizeThatFits(const RenderContext&) const
{
    return { 120, height };
}

void WarmupTrack::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const QRectF track(rect.left(), rect.center().y() - height / 2, rect.width(), height);
    painter.fillPath(capsule(track), corlaInset.resolve(context));
    // barWidth can exceed a track narrower than its height, so the accent bar is capped at the
    // track's width.
    painter.fillPath(
        capsule(QRectF(track.left(), track.top(), std::min(barWidth(track.width()), track.width()), height)),
        corlaAccent.resolve(context));
}

// Stays empty because SensorLifeContent, which paints the track, describes the phase as a whole.
AccessibleText WarmupTrack::accessibility(const RenderContext&) const
{
    return {};
}

// Shares the width among the days, less the gaps, then spreads progress over the segments from the
// left. At 300 wide, 14 days leave 300 - 13 * 3 = 261, about 18.6 per segment.
std::vector<DayTrack::Segment> DayTrack::segments(const QRectF& rect) const
{
    std::vector<Segment> result;
    const int n = std::max(totalDays, 1);
    const double w = (rect.width() - spacing * (n - 1)) / n;
    // Also catches a negative width, when the gaps alone outgrow the track. At 300 wide the limit
    // lies between 75 days (1.04 each) and 76 (0.99 each).
    if (!(w >= 1)) {
        // More days than the width can show apart: one segment for the whole life.
        result.push_back({ QRectF(rect.left(), rect.center().y() - height / 2, rect.width(), height), clamp01(progress),
            emphasisesEnd });
        return result;
    }
    result.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // progress * n is the used life counted in segments. With 14 days and progress 0.25 it is
        // 3.5, so segments 0 to 2 are full, segment 3 is half full and the rest clamp to 0.
        const double fill = clamp01(progress * n - i);
        result.push_back({ QRectF(rect.left() + i * (w + spacing), rect.center().y() - height / 2, w, height), fill,
            emphasisesEnd && i == n - 1 });
    }
    return result;
}

QSizeF DayTrack::sizeThatFits(const RenderContext&) const
{
    return { 120, height };
}

void DayTrack::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const QColor inset = corlaInset.resolve(context);
    const QColor accent = corlaAccent.resolve(context);
    for (const Segment& s : segments(rect)) {
        painter.fillPath(capsule(s.rect), inset);
        if (s.fill > 0) {
            painter.fillPath(
                capsule(QRectF(s.rect.left(), s.rect.top(), s.rect.width() * s.fill, s.rect.height())), accent);
        }
        if (s.outlined) {
            // The half-point inset keeps the 1-wide pen inside the segment. Without NoBrush,
            // drawPath would also fill the segment with the brush then set.
            painter.save();
            painter.setPen(QPen(accent, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(capsule(s.rect.adjusted(0.5, 0.5, -0.5, -0.5)));
            painter.restore();
        }
    }
}

AccessibleText DayTrack::accessibility(const RenderContext&) const
{
    return {};
}

// ---------------------------------------------------------------------------------------
// Content

QString SensorLifeContent::title() const
{
    // This switch and the text switches below have no default label, so compiler warnings can
    // point out a Case added later; until it is handled it takes the return after the switch.
    switch (phase.which) {
    case SensorPhase::Case::warmingUp:
        return QStringLiteral("Sensor Warming Up");
    case SensorPhase::Case::ended:
        return QStringLiteral("Sensor Ended");
    case SensorPhase::Case::active:
    case SensorPhase::Case::endingSoon:
    case SensorPhase::Case::unknown:
        break;
    }
    return QStringLiteral("Sensor");
}

std::string_view SensorLifeContent::symbolName() const
{
    switch (phase.which) {
    case SensorPhase::Case::warmingUp:
        return "hourglass";
    case SensorPhase::Case::ended:
        return "sensor.tag.radiowaves.forward";
    case SensorPhase::Case::active:
    case SensorPhase::Case::endingSoon:
    case SensorPhase::Case::unknown:
        break;
    }
    return "sensor.tag.radiowaves.forward.fill";
}

namespace {
// Formats against the content's own now rather than the system clock, so the wording belongs to
// the same moment as the phase, even when that moment is fixed.
QString when(Date date, Date now, const RenderContext& context)
{
    return GlucoseText::dayAndTime(date, now, context.locale, context.timeZone);
}
} // namespace

QString SensorLifeContent::statusText(const RenderContext&) const
{
    switch (phase.which) {
    case SensorPhase::Case::warmingUp:
        return QStringLiteral("Ready in ") + GlucoseText::shortDuration(phase.remaining);
    case SensorPhase::Case::active:
        return dayOf(phase.day, phase.totalDays);
    case SensorPhase::Case::endingSoon:
        return QStringLiteral("Ends in ") + GlucoseText::shortDuration(phase.remaining);
    case SensorPhase::Case::ended:
        return QStringLiteral("Replace sensor");
    case SensorPhase::Case::unknown:
        break;
    }
    return QStringLiteral("Details unavailable");
}

// Complements statusText: active shows the day there and the time left here, endingSoon the other
// way round.
QString SensorLifeContent::detailText(const RenderContext& context) const
{
    switch (phase.which) {
    case SensorPhase::Case::warmingUp:
        return QStringLiteral("First readings around ")
            + GlucoseText::time(phase.date, context.locale, context.timeZone);
    case SensorPhase::Case::active:
        return GlucoseText::shortDuration(phase.remaining) + QStringLiteral(" left") + lifeSeparator + QStringLiteral("Ends ")
            + when(phase.date, now, context);
    case SensorPhase::Case::endingSoon:
        return dayOf(phase.day, phase.totalDays) + lifeSeparator + QStringLiteral("Ends ") + when(phase.date, now, context)
            + QStringLiteral(". Have a new sensor ready.");
    case SensorPhase::Case::ended:
        return QStringLiteral("Ended ") + when(phase.date, now, context)
            + QStringLiteral(". Readings resume once a new sensor is active.");
    case SensorPhase::Case::unknown:
        break;
    }
    return QStringLiteral("LibreLinkUp did not report when this sensor started.");
}

// The compact style has no title, so the ending, ended and unknown lines name the sensor
// themselves.
QString SensorLifeContent::compactText(const RenderContext& context) const
{
    switch (phase.which) {
    case SensorPhase::Case::warmingUp:
        return QStringLiteral("Warming up") + lifeSeparator + QStringLiteral("ready in ")
            + GlucoseText::shortDuration(phase.remaining);
    case SensorPhase::Case::active:
        return dayOf(phase.day, phase.totalDays) + lifeSeparator + GlucoseText::shortDuration(phase.remaining)
            + QStringLiteral(" left");
    case SensorPhase::Case::endingSoon:
        return QStringLiteral("Sensor ends in ") + GlucoseText::shortDuration(phase.remaining);
    case SensorPhase::Case::ended:
        return QStringLiteral("Sensor ended ") + when(phase.date, now, context);
    case SensorPhase::Case::unknown:
        break;
    }
    return QStringLiteral("Sensor details unavailable");
}

// accessibility already passes "Sensor" ahead of this text, so it is not repeated here. Commas and
// full stops replace the dot separator of the drawn text.
QString SensorLifeContent::spokenSummary(const RenderContext& context) const
{
    switch (phase.which) {
    case SensorPhase::Case::warmingUp:
        return QStringLiteral("Warming up, ready in ") + GlucoseText::spokenDuration(phase.remaining);
    case SensorPhase::Case::active:
        return dayOf(phase.day, phase.totalDays) + QStringLiteral(", ") + GlucoseText::spokenDuration(phase.remaining)
            + QStringLiteral(" left. Ends ") + when(phase.date, now, context);
    case SensorPhase::Case::endingSoon:
        return QStringLiteral("Ends in ") + GlucoseText::spokenDuration(phase.remaining) + QStringLiteral(", ")
            + when(phase.date, now, context);
    case SensorPhase::Case::ended:
        return QStringLiteral("Ended ") + when(phase.date, now, context) + QStringLiteral(". Replace the sensor.");
    case SensorPhase::Case::unknown:
        break;
    }
    return QStringLiteral("Details unavailable");
}

// Also picks the weight of the compact font, so it affects the measured width as well as the
// colour.
bool SensorLifeContent::isEmphasised() const
{
    return phase.which == SensorPhase::Case::endingSoon || phase.which == SensorPhase::Case::ended;
}

namespace {

// Used above and below the track, and by paint to work back from the track to the height of the
// title row.
constexpr double rowSpacing = 10;
constexpr double compactSpacing = 5;
constexpr double compactSymbolWidth = 20;
constexpr double minimumSpacer = 8;

// Equal-width digits keep the right-aligned status from shifting as its numbers count down.
CorlaFont statusFont()
{
    return font(TextStyle::subheadline, FontWeight::semibold).withMonospacedDigits();
}
CorlaFont detailFont()
{
    return font(TextStyle::caption).withMonospacedDigits();
}
// Measuring and painting both have to pass isEmphasised() here, or the line would be sized in one
// weight and drawn in another.
CorlaFont compactFont(bool emphasised)
{
    return font(TextStyle::subheadline, emphasised ? FontWeight::semibold : FontWeight::regular).withMonospacedDigits();
}

} // namespace

// The full style takes the given width unless title, gap and status need more: a title of 90 and a
// status of 220 need 318, which replaces a width of 300. The detail text wraps at that final
// width, so w has to be settled before the height.
QSizeF SensorLifeContent::sizeThatFits(const RenderContext& context) const
{
    if (style == Style::compact) {
        const CorlaFont f = compactFont(isEmphasised());
        return { std::ceil(compactSymbolWidth + compactSpacing + TextLine::width(compactText(context), f)),
            std::ceil(std::max(TextLine::ascent(f) + TextLine::descent(f), f.pointSize * 1.2)) };
    }
    const TightLabel titleLabel { std::string(symbolName()), title(), Font::corlaCardTitle(), Qt::black, Qt::black };
    const QSizeF titleSize = titleLabel.sizeThatFits(context);
    const double statusWidth = TextLine::width(statusText(context), statusFont());
    const double w = std::max(width, std::ceil(titleSize.width() + minimumSpacer + statusWidth));
    const WrappedText detail { detailText(context), detailFont() };
    // trackRect works out the same row height; the two must agree for the returned height to match
    // where paint puts the track and the detail text.
    const double rowHeight
        = std::max(titleSize.height(), TextLine::ascent(statusFont()) + TextLine::descent(statusFont()));
    return { w, std::ceil(rowHeight + rowSpacing + DayTrack::height + rowSpacing + detail.sizeFor(w).height()) };
}

QRectF SensorLifeContent::trackRect(const QRectF& rect, const RenderContext& context) const
{
    const TightLabel titleLabel { std::string(symbolName()), title(), Font::corlaCardTitle(), Qt::black, Qt::black };
    const double rowHeight = std::max(
        titleLabel.sizeThatFits(context).height(), TextLine::ascent(statusFont()) + TextLine::descent(statusFont()));
    // With a title row 20 high and rect starting at 0, the track runs from 30 to 36 and the detail
    // text starts at 46.
    return { rect.left(), rect.top() + rowHeight + rowSpacing, rect.width(), DayTrack::height };
}

void SensorLifeContent::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const QColor primary = foregroundColor(ForegroundStyle::primary, context);
    const QColor secondary = foregroundColor(ForegroundStyle::secondary, context);
    painter.save();
    if (style == Style::compact) {
        const CorlaFont f = compactFont(isEmphasised());
        // The symbol is centred in its fixed column: at 15 points its side is 18, which leaves 1
        // on the left.
        const double side = f.pointSize * 1.2;
        Symbols::paint(painter, symbolName(),
            QRectF(rect.left() + (compactSymbolWidth - side) / 2, rect.center().y() - side / 2, side, side), secondary);
        drawTextLine(painter,
            QRectF(rect.left() + compactSymbolWidth + compactSpacing, rect.top(),
                rect.width() - compactSymbolWidth - compactSpacing, rect.height()),
            compactText(context), f, isEmphasised() ? primary : secondary);
        // The early return needs its own restore to balance the save above.
        painter.restore();
        return;
    }

    // Title row: the title label at the leading edge, the status at the trailing edge.
    const TightLabel titleLabel { std::string(symbolName()), title(), Font::corlaCardTitle(), primary, primary };
    const QSizeF titleSize = titleLabel.sizeThatFits(context);
    const QRectF track = trackRect(rect, context);
    const double rowHeight = track.top() - rowSpacing - rect.top();
    titleLabel.paint(painter, QRectF(rect.left(), rect.top(), titleSize.width(), rowHeight), context);
    // The status sits on the title's baseline, not centred on its own smaller text.
    const CorlaFont titleFont = Font::corlaCardTitle();
    // Baseline of a title line centred in the row: in a row 20 high, with ascent 15 and descent 5,
    // it is 10 + 5 = 15.
    const double baseline = rect.top() + rowHeight / 2 + (TextLine::ascent(titleFont) - TextLine::descent(titleFont)) / 2;
    const QString status = statusText(context);
    painter.setPen(isEmphasised() ? primary : secondary);
    TextLine::draw(painter, QPointF(rect.right() - TextLine::width(status, statusFont()), baseline), status, statusFont());

    switch (phase.which) {
    case SensorPhase::Case::warmingUp:
        WarmupTrack { phase.progress }.paint(painter, track, context);
        break;
    case SensorPhase::Case::active:
    case SensorPhase::Case::endingSoon:
        DayTrack { phase.totalDays, phase.day, phase.progress, phase.which == SensorPhase::Case::endingSoon }.paint(
            painter, track, context);
        break;
    case SensorPhase::Case::ended:
        // An ended phase stores progress 0, so the full track is asked for with an explicit 1. The
        // opacity has to return to 1 afterwards, or the detail text would be faded too.
        painter.setOpacity(0.5);
        DayTrack { phase.totalDays, phase.totalDays, 1, false }.paint(painter, track, context);
        painter.setOpacity(1);
        break;
    case SensorPhase::Case::unknown:
        painter.fillPath(capsule(track), corlaInset.resolve(context));
        break;
    }

    const WrappedText detail { detailText(context), detailFont() };
    detail.paint(painter,
        QRectF(rect.left(), track.bottom() + rowSpacing, rect.width(), rect.bottom() - track.bottom()), secondary);
    painter.restore();
}

AccessibleText SensorLifeContent::accessibility(const RenderContext& context) const
{
    return { QStringLiteral("Sensor"), spokenSummary(context), AccessibleRole::group };
}

// ---------------------------------------------------------------------------------------
// View

SensorLifeContent SensorLifeView::content(const RenderContext& context) const
{
    // A fixed now wins over the context's moment, and the system clock is the last resort. It is
    // read once and stored in the content, so phase and texts agree.
    const Date moment = now ? *now : context.now ? *context.now : systemNow();
    // Works on a copy, so the member stays on the service's clock and repeated calls do not move
    // it twice. Without the move, an hour's offset would end a one-hour warm-up at once or double
    // it.
    std::optional<SensorInfo> local = sensor;
    if (local && local->activatedAt) {
        local->activatedAt = context.localDate(*local->activatedAt);
    }
    return { SensorPhase::of(local, moment), style, moment, width };
}

QSizeF SensorLifeView::sizeThatFits(const RenderContext& context) const
{
    return content(context).sizeThatFits(context);
}
void SensorLifeView::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    content(context).paint(painter, rect, context);
}
AccessibleText SensorLifeView::accessibility(const RenderContext& context) const
{
    return content(context).accessibility(context);
}

// A fixed moment has nothing to update, and a context without a moment gives no time to count
// from, so neither asks for a redraw.
std::optional<Date> SensorLifeView::nextRedraw(const RenderContext& context) const
{
    if (now || !context.now) {
        return std::nullopt;
    }
    return *context.now + refreshInterval;
}

} // namespace corla
