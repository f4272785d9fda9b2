/*
 * Draws a glucose number with its unit, stale marker and range note, and keeps its footprint when
 * the number is missing or withdrawn. The view holds the inputs and hands its base class a clock
 * that builds a content value for each age; the content then measures, paints and describes that
 * one moment. numberForm() is the central decision: the width, the presentation level and the
 * choice between digits, capsule and dashes follow from it. layout() serves both sizeThatFits()
 * and paint(), so the size asked for and the drawing agree. Animation runs through named channels:
 * animationChannels() publishes the targets, and painting reads the running values back under the
 * same names.
 */
#include "CorlaDesign/Views/GlucoseValueView.h"

#include "CorlaDesign/Foundation/ChromeColors.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Rendering/CrossFade.h"
#include "CorlaDesign/Rendering/ForegroundStyle.h"
#include "CorlaDesign/Foundation/GlucosePalette.h"
#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/Foundation/Symbols.h"

#include <algorithm>
#include <cmath>

namespace corla {

namespace {

// Sets the width of the placeholder, and stands in as the text when there is no value to format.
const QString eights = QStringLiteral("888");

// Shared by the stale marker and the range note. layout() and paint() must build these fonts
// alike, or the text would not fill the rectangle measured for it.
CorlaFont roundedSemibold(double pointSize)
{
    CorlaFont f;
    f.pointSize = pointSize;
    f.weight = FontWeight::semibold;
    f.design = FontDesign::rounded;
    return f;
}

// The small sizes differ in four ways: they may show the knockout capsule, take the text colour
// role instead of the fill role, keep their extras in one row, and fade the stale marker without
// scaling it.
bool isSmall(GlucoseValueSize size)
{
    return size == GlucoseValueSize::compact || size == GlucoseValueSize::menuBar;
}

/// Symbols beside text sit centred on the capitals.
QRectF symbolBox(double left, double baseline, double side)
{
    // With a side of 10 and a baseline at 20 the middle lies at 16.4, so the box runs from 11.4 to
    // 21.4, slightly below the baseline.
    const double capMiddle = baseline - 0.36 * side;
    return { left, capMiddle - side / 2, side, side };
}

} // namespace

// ---------------------------------------------------------------------------------------
// Placeholder

GlucoseValuePlaceholder GlucoseValuePlaceholder::forSize(GlucoseValueSize size, std::optional<QColor> color)
{
    const GlucoseValueMetrics m = GlucoseValueMetrics::of(size);
    return { m.valuePointSize, m.tracking, std::move(color) };
}

GlucoseValuePlaceholder GlucoseValuePlaceholder::withPointSize(double pointSize, std::optional<QColor> color)
{
    return { pointSize, 0, std::move(color) };
}

// layout() measures the placeholder's width with this same font, so a change here moves the unit
// beside the dashes as well.
CorlaFont GlucoseValuePlaceholder::font() const
{
    CorlaFont f;
    f.pointSize = pointSize;
    f.weight = FontWeight::bold;
    f.design = FontDesign::rounded;
    f.monospacedDigits = true;
    f.tracking = tracking;
    return f;
}

QColor GlucoseValuePlaceholder::resolvedColor(const RenderContext& context) const
{
    return color.value_or(corla::color(CorlaColor::neutralInk, context.variant()));
}

// Splits the footprint into three slots with two gaps of a tenth of the width, and centres a dash
// in each. For a 100 by 50 footprint at 20 points the gaps are 10, the slots about 26.7 and the
// dashes about 20.8 wide. The thickness would be 1.7 but is held at the minimum of 2, and the
// dashes sit 2 below the middle.
std::array<QRectF, 3> GlucoseValuePlaceholder::dashes(const QRectF& rect) const
{
    const double w = rect.width();
    const double h = rect.height();
    const double gap = 0.1 * w;
    const double slot = (w - 2 * gap) / 3;
    const double thickness = std::max(0.085 * pointSize, 2.0);
    const double dashWidth = 0.78 * slot;
    const double midY = rect.top() + h / 2 + 0.04 * h;
    std::array<QRectF, 3> result;
    for (int i = 0; i < 3; ++i) {
        const double slotLeft = rect.left() + i * (slot + gap);
        result[static_cast<std::size_t>(i)]
            = QRectF(slotLeft + (slot - dashWidth) / 2, midY - thickness / 2, dashWidth, thickness);
    }
    return result;
}

QSizeF GlucoseValuePlaceholder::sizeThatFits(const RenderContext&) const
{
    return TextLine::size(eights, font());
}

void GlucoseValuePlaceholder::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    // The dashes are spread over the placeholder's own size, centred in the rectangle, so a wider
    // rectangle does not stretch them.
    const QSizeF own = sizeThatFits(context);
    const QRectF footprint(
        rect.center().x() - own.width() / 2, rect.center().y() - own.height() / 2, own.width(), own.height());
    painter.save();
    painter.setPen(Qt::NoPen);
    for (const QRectF& dash : dashes(footprint)) {
        painter.fillPath(capsule(dash), resolvedColor(context));
    }
    painter.restore();
}

AccessibleText GlucoseValuePlaceholder::accessibility(const RenderContext&) const
{
    // Empty on purpose: a missing value is put into words by the content's accessibility(), which
    // receives the empty value itself.
    return {};
}

// ---------------------------------------------------------------------------------------
// Metrics

GlucoseValueMetrics GlucoseValueMetrics::of(GlucoseValueSize size)
{
    // The values below are positional and must keep the order of the fields: number size,
    // tracking, spacing to the unit, unit size, marker size, knockout inset. Only the two small
    // sizes have an inset, because numberForm() allows the knockout only there.
    const double value = corla::valuePointSize(size);
    const double unit = corla::unitPointSize(size);
    switch (size) {
    case GlucoseValueSize::hero:
        return { value, -2.2, 8, unit, 0.92 * unit, 0 };
    case GlucoseValueSize::large:
        return { value, -1.2, 6, unit, 0.92 * unit, 0 };
    case GlucoseValueSize::medium:
        return { value, -0.7, 4, unit, 0.92 * unit, 0 };
    case GlucoseValueSize::compact:
        return { value, 0, 3, unit, unit, 0.3 * value };
    case GlucoseValueSize::menuBar:
        return { value, 0, 2, unit, unit, 0.3 * value };
    }
    // Reached only by a value outside the listed sizes. Without a default case in the switch, a
    // compiler can warn when a new size is not handled.
    return { value, 0, 4, unit, unit, 0 };
}

// ---------------------------------------------------------------------------------------
// Content

const QString GlucoseValueContent::valueChannel = QStringLiteral("glucoseValue.number");
const QString GlucoseValueContent::levelChannel = QStringLiteral("glucoseValue.level");
const QString GlucoseValueContent::colorChannel = QStringLiteral("glucoseValue.colour");

// The order of the tests is the order of precedence. A missing value or signal loss outranks
// everything, and staleness outranks the knockout, so an urgent low that has gone stale loses its
// capsule and is drawn as an ageing number.
GlucoseValueContent::NumberForm GlucoseValueContent::numberForm() const
{
    if (!mgdL || freshness.kind() == Freshness::Kind::signalLoss) {
        return NumberForm::placeholder;
    }
    if (freshness.kind() == Freshness::Kind::stale) {
        return NumberForm::stale;
    }
    if (style == GlucoseValueStyle::statusTinted && status == RangeStatus::urgentLow && isSmall(size)) {
        return NumberForm::knockout;
    }
    return NumberForm::fresh;
}

// The levels must stay in this order and one apart, because paint() cuts the animated level into
// two stretches: 0 to 1 ages the number, 1 to 2 withdraws it. The knockout counts as fresh.
int GlucoseValueContent::presentationLevel() const
{
    switch (numberForm()) {
    case NumberForm::placeholder:
        return 2;
    case NumberForm::stale:
        return 1;
    case NumberForm::knockout:
    case NumberForm::fresh:
        break;
    }
    return 0;
}

QColor GlucoseValueContent::freshColor(const RenderContext& context) const
{
    // An urgent low is coloured even in the neutral style. An empty status compares unequal to
    // every band and fails the first test too, which is what makes reading the status below valid.
    const bool tinted = status && (style == GlucoseValueStyle::statusTinted || status == RangeStatus::urgentLow);
    if (!tinted) {
        return foregroundColor(ForegroundStyle::primary, context);
    }
    const GlucoseColorRole role = isSmall(size) ? GlucoseColorRole::text : GlucoseColorRole::fill;
    return GlucosePalette::color(role, *status, context.statusVariant());
}

QString GlucoseValueContent::numberText(const RenderContext& context) const
{
    return mgdL ? GlucoseText::value(*mgdL, unit, context.locale) : eights;
}

std::vector<GlucoseValueContent::NumberLayer> GlucoseValueContent::numberLayers(const RenderContext& context) const
{
    const QString now = numberText(context);
    if (const auto change = context.transition(valueChannel); change && mgdL) {
        const QString before = GlucoseText::value(change->from, unit, context.locale);
        // The formatted texts are compared, not the values: a change too small to alter the shown
        // digits draws one steady layer instead of fading a number into itself.
        if (before != now) {
            // With motion, the old number drifts up and the new one rises into place, a fifth
            // of the point size, as rolling digits would; under Reduce Motion they only fade.
            const double p = std::clamp(change->progress, 0.0, 1.0);
            const CrossFade fade = CrossFade::at(p);
            const double drift = context.reduceMotion ? 0 : 0.2;
            // Offsets are fractions of the point size, and negative is up. At a progress of 0.25
            // with motion, the old number sits at -0.05 and the new one at 0.15; at 1 the new one
            // rests on the baseline.
            return {{before, fade.outgoing, -drift * p}, {now, fade.incoming, drift * (1 - p)}};
        }
    }
    return {{now, 1.0, 0.0}};
}

std::optional<QString> GlucoseValueContent::rangeNote(const RenderContext& context) const
{
    // The same condition that makes numberForm() choose the placeholder, so no limit is shown
    // beside dashes.
    if (!mgdL || freshness.kind() == Freshness::Kind::signalLoss) {
        return std::nullopt;
    }
    const auto number
        = [&](double v) { return QString::fromStdString(format(unit, v, numberSymbols(context.locale))); };
    // Limits are compared in mg/dL and only then formatted in the display unit. The comparison is
    // strict: a value exactly on a limit gets no note.
    if (*mgdL < GlucoseText::sensorFloor) {
        return QStringLiteral("< ") + number(GlucoseText::sensorFloor);
    }
    if (*mgdL > GlucoseText::sensorCeiling) {
        return QStringLiteral("> ") + number(GlucoseText::sensorCeiling);
    }
    return std::nullopt;
}

std::optional<QString> GlucoseValueContent::staleMarkerText() const
{
    if (!showsStaleMarker() || !showsStaleAge) {
        return std::nullopt;
    }
    // The fallback of zero keeps the text defined when the freshness carries no age.
    return GlucoseText::shortAge(freshness.age().value_or(0));
}

QColor GlucoseValueContent::unitColor(const RenderContext& context) const
{
    return foregroundColor(
        numberForm() == NumberForm::placeholder ? ForegroundStyle::tertiary : ForegroundStyle::secondary, context);
}

GlucoseValueContent::Layout GlucoseValueContent::layout(const RenderContext& context) const
{
    const GlucoseValueMetrics m = GlucoseValueMetrics::of(size);
    const CorlaFont valueFont = Font::glucoseValue(size).withTracking(m.tracking);
    const CorlaFont unitFont = Font::glucoseUnit(size);
    const CorlaFont markerFont = roundedSemibold(m.staleMarkerPointSize).withMonospacedDigits();
    const CorlaFont noteFont = roundedSemibold(m.unitPointSize).withMonospacedDigits();

    Layout l;
    // Everything is first placed on a baseline at y = 0, then moved down.
    const double vAscent = TextLine::ascent(valueFont);
    const double vDescent = TextLine::descent(valueFont);
    double numberWidth = 0;
    // Each form is measured with the font it is drawn in. The knockout adds its inset on both
    // sides, since its number rectangle is also the capsule. During a change the width is that of
    // the new number alone.
    switch (numberForm()) {
    case NumberForm::placeholder:
        numberWidth = TextLine::width(eights, GlucoseValuePlaceholder::forSize(size).font());
        break;
    case NumberForm::knockout:
        numberWidth = TextLine::width(numberText(context), valueFont) + 2 * m.knockoutInset;
        break;
    case NumberForm::stale:
    case NumberForm::fresh:
        numberWidth = TextLine::width(numberText(context), valueFont);
        break;
    }
    l.number = QRectF(0, -vAscent, numberWidth, vAscent + vDescent);

    const double uAscent = TextLine::ascent(unitFont);
    const double uDescent = TextLine::descent(unitFont);
    const double unitWidth = showsUnit ? TextLine::width(QString::fromUtf8(symbol(unit).data()), unitFont) : 0;
    // Without a unit its spacing goes too, so an extra in the column or the row starts right at
    // the number's edge.
    const double left = numberWidth + (showsUnit ? m.numberUnitSpacing : 0);

    const std::optional<QString> note = rangeNote(context);
    const bool marker = showsStaleMarker();
    const std::optional<QString> markerText = staleMarkerText();
    // The clock symbol is a square as wide as the marker's point size; the gap and the age text
    // count only when there is text.
    const double markerWidth = marker
        ? m.staleMarkerPointSize + (markerText ? Corla::Spacing::xxs + TextLine::width(*markerText, markerFont) : 0)
        : 0;
    const double noteWidth = note ? TextLine::width(*note, noteFont) : 0;
    const double mAscent = TextLine::ascent(markerFont);
    const double mDescent = TextLine::descent(markerFont);
    const double nAscent = TextLine::ascent(noteFont);
    const double nDescent = TextLine::descent(noteFont);

    if (!isSmall(size) && (marker || note)) {
        // A column: the extras above, the unit on the number's baseline.
        l.unit = QRectF(left, -uAscent, unitWidth, uAscent + uDescent);
        const double rowDescent = std::max(marker ? mDescent : 0.0, note ? nDescent : 0.0);
        const double rowAscent = std::max(marker ? mAscent : 0.0, note ? nAscent : 0.0);
        // The row's lowest descent ends one small spacing above the top of the unit. With a unit
        // ascent of 16, a row descent of 3 and a spacing of 2, its baseline would lie at -21.
        // Taking the larger descent lets marker and note share that baseline without touching the
        // unit.
        const double rowBaseline = -uAscent - Corla::Spacing::xxs - rowDescent;
        double x = left;
        if (marker) {
            l.staleMarker = QRectF(x, rowBaseline - mAscent, markerWidth, mAscent + mDescent);
            x += markerWidth + Corla::Spacing::xs;
        }
        if (note) {
            l.rangeNote = QRectF(x, rowBaseline - nAscent, noteWidth, nAscent + nDescent);
        }
        (void)rowAscent;
    } else {
        // A row on the number's baseline: range note, unit, stale marker.
        double x = left;
        if (note) {
            l.rangeNote = QRectF(x, -nAscent, noteWidth, nAscent + nDescent);
            x += noteWidth + 3;
        }
        l.unit = QRectF(x, -uAscent, unitWidth, uAscent + uDescent);
        x += unitWidth;
        if (marker) {
            x += 3;
            l.staleMarker = QRectF(x, -mAscent, markerWidth, mAscent + mDescent);
        }
    }

    QRectF bounds = l.number.united(l.unit);
    for (const QRectF& r : { l.staleMarker, l.rangeNote }) {
        if (!r.isNull()) {
            bounds = bounds.united(r);
        }
    }
    // The highest part defines the top. A number reaching to -40 alone gives a shift of 40; an
    // extra reaching to -46 makes it 46, and the number's baseline moves down with it. Absent
    // extras are still null rectangles and are left alone.
    const double shift = -bounds.top();
    for (QRectF* r : { &l.number, &l.unit, &l.staleMarker, &l.rangeNote }) {
        if (!r->isNull()) {
            r->translate(0, shift);
        }
    }
    l.baseline = shift;
    // Everything starts at x = 0, so the right edge is the width. Rounding up keeps a fractional
    // last pixel inside the reported size.
    l.size = QSizeF(std::ceil(bounds.right()), std::ceil(bounds.height()));
    return l;
}

QSizeF GlucoseValueContent::sizeThatFits(const RenderContext& context) const
{
    return layout(context).size;
}

void GlucoseValueContent::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const Layout l = layout(context);
    const GlucoseValueMetrics m = GlucoseValueMetrics::of(size);
    // Surplus space is split evenly on both sides. A rectangle smaller than the layout gives a
    // negative margin, and the drawing overhangs equally.
    const QPointF origin(
        rect.left() + (rect.width() - l.size.width()) / 2, rect.top() + (rect.height() - l.size.height()) / 2);
    const double baseline = origin.y() + l.baseline;
    const double level = context.animated(levelChannel, presentationLevel());
    // One animated level drives both phases in turn. At 0.4 the number is 40 % aged and not
    // withdrawn; at 1.4 it is fully aged and 40 % withdrawn.
    const double staleness = std::clamp(level, 0.0, 1.0);
    const double withdrawal = std::clamp(level - 1, 0.0, 1.0);
    const CorlaFont valueFont = Font::glucoseValue(size).withTracking(m.tracking);
    const QRectF number = l.number.translated(origin);

    painter.save();
    // The number, fading towards secondary as it ages and out as it is withdrawn. A new
    // value cross-fades with the one before: only measured numbers are ever drawn.
    if (mgdL && withdrawal < 1) {
        const std::vector<NumberLayer> texts = numberLayers(context);
        // The form switches at once while the level is still moving, so the capsule is drawn whole
        // or not at all and does not take part in the withdrawal fade.
        if (numberForm() == NumberForm::knockout) {
            const PaletteVariant marks = context.statusVariant();
            painter.fillPath(
                capsule(number), GlucosePalette::color(GlucoseColorRole::fill, RangeStatus::urgentLow, marks));
            const QColor ink = GlucosePalette::color(GlucoseColorRole::ink, RangeStatus::urgentLow, marks);
            painter.save();
            // Keeps digits that drift during a change from leaving the capsule. The inner save and
            // restore confine the clip to them; without the restore, the unit and the extras would
            // be cut off as well.
            painter.setClipPath(capsule(number), Qt::IntersectClip);
            for (const auto& [text, opacity, offset] : texts) {
                painter.setPen(withOpacity(ink, opacity));
                TextLine::draw(painter, QPointF(number.left() + m.knockoutInset, baseline + offset * m.valuePointSize),
                    text, valueFont);
            }
            painter.restore();
        } else {
            const QColor fresh = AnimatedColor::current(context, colorChannel, freshColor(context));
            const QColor colour = mixColors(fresh, foregroundColor(ForegroundStyle::secondary, context), staleness);
            for (const auto& [text, opacity, offset] : texts) {
                // Two fades multiply: at a withdrawal of 0.4, a layer at half opacity is drawn at
                // 0.3.
                painter.setPen(withOpacity(colour, (1 - withdrawal) * opacity));
                // Numbers of different widths share the trailing edge, beside the unit.
                const double x = number.right() - TextLine::width(text, valueFont);
                TextLine::draw(painter, QPointF(x, baseline + offset * m.valuePointSize), text, valueFont);
            }
        }
    }
    if (numberForm() == NumberForm::placeholder) {
        GlucoseValuePlaceholder placeholder = GlucoseValuePlaceholder::forSize(size);
        // With a value still held, as at signal loss, the dashes fade in while the number above
        // fades out. Without one there is nothing to fade from, so they are opaque at once.
        placeholder.color = withOpacity(placeholder.resolvedColor(context), mgdL ? withdrawal : 1.0);
        placeholder.paint(painter, number, context);
    }

    // The unit, secondary, or tertiary when there is no number.
    const QColor unitColour = mixColors(foregroundColor(ForegroundStyle::secondary, context),
        foregroundColor(ForegroundStyle::tertiary, context), withdrawal);
    painter.setPen(unitColour);
    const QRectF unitRect = l.unit.translated(origin);
    // The unit's rectangle was placed by its ascent above the baseline, so adding the ascent back
    // finds the shared baseline again.
    const double unitBaseline = unitRect.top() + TextLine::ascent(Font::glucoseUnit(size));
    if (showsUnit) {
        TextLine::draw(painter, QPointF(unitRect.left(), unitBaseline), QString::fromUtf8(symbol(unit).data()),
            Font::glucoseUnit(size));
    }

    const QColor secondary = foregroundColor(ForegroundStyle::secondary, context);
    if (const auto note = rangeNote(context)) {
        const CorlaFont noteFont = roundedSemibold(m.unitPointSize).withMonospacedDigits();
        const QRectF r = l.rangeNote.translated(origin);
        painter.setPen(secondary);
        TextLine::draw(painter, QPointF(r.left(), r.top() + TextLine::ascent(noteFont)), *note, noteFont);
    }
    // This asks for the current state, not the animated level, so the marker is gone as soon as
    // the number is withdrawn or fresh again; only its arrival is animated.
    if (showsStaleMarker()) {
        // The marker grows in from 80 % at its bottom leading corner as the number ages.
        const CorlaFont markerFont = roundedSemibold(m.staleMarkerPointSize).withMonospacedDigits();
        const QRectF r = l.staleMarker.translated(origin);
        const double scale = isSmall(size) ? 1.0 : 0.8 + 0.2 * staleness;
        painter.save();
        // Moving the corner to the origin, scaling and moving back keeps that corner fixed. At a
        // staleness of 0.5 the scale is 0.9. The steps must stay in this order, or the marker
        // would slide as it grows.
        painter.translate(r.bottomLeft());
        painter.scale(scale, scale);
        painter.translate(-r.bottomLeft());
        const QColor colour = withOpacity(secondary, staleness);
        const double markerBaseline = r.top() + TextLine::ascent(markerFont);
        Symbols::paint(painter, "clock", symbolBox(r.left(), markerBaseline, m.staleMarkerPointSize), colour);
        if (const auto text = staleMarkerText()) {
            painter.setPen(colour);
            TextLine::draw(painter, QPointF(r.left() + m.staleMarkerPointSize + Corla::Spacing::xxs, markerBaseline),
                *text, markerFont);
        }
        painter.restore();
    }
    painter.restore();
}

AccessibleText GlucoseValueContent::accessibility(const RenderContext& context) const
{
    // Value, freshness and age are passed on unfiltered, even at signal loss, so the wording for a
    // withdrawn number is left to the spoken text.
    return { QStringLiteral("Glucose"),
        GlucoseText::spokenReading(mgdL, unit, std::nullopt, status, freshness, age, context.locale),
        AccessibleRole::staticText };
}

std::vector<AnimationChannel> GlucoseValueContent::animationChannels(const RenderContext& context) const
{
    std::vector<AnimationChannel> channels;
    // A missing value has no number to move from or to, so the channel is left out instead of
    // being given a made-up zero.
    if (mgdL) {
        channels.push_back({ valueChannel, *mgdL, Corla::Motion::value() });
    }
    channels.push_back({ levelChannel, static_cast<double>(presentationLevel()), Corla::Motion::smooth() });
    // The number's colour follows its new value's band over the same time as the cross-fade.
    AnimatedColor::appendChannels(channels, colorChannel, freshColor(context), Corla::Motion::value());
    return channels;
}

// ---------------------------------------------------------------------------------------
// View

GlucoseValueView::GlucoseValueView(std::optional<double> mgdL, GlucoseUnit unit, GlucoseValueSize size,
    Freshness freshness, std::optional<RangeStatus> status, GlucoseValueStyle style, bool showsStaleAge)
    : mgdL(mgdL)
    , unit(unit)
    , size(size)
    , freshness(freshness)
    , status(status)
    , style(style)
    , showsStaleAge(showsStaleAge)
{
}

// The band is judged once, here, while freshness and age are supplied anew through readingClock().
// A changed target range therefore needs a new view.
GlucoseValueView GlucoseValueView::fromReading(const std::optional<GlucoseReading>& reading,
    const TargetRange& targetRange, GlucoseUnit unit, GlucoseValueSize size, std::optional<Date> now,
    GlucoseValueStyle style, bool showsStaleAge)
{
    if (!reading) {
        // The freshness is only a filler: without a value numberForm() returns the placeholder
        // before looking at anything else. The reading date stays empty.
        GlucoseValueView view(std::nullopt, unit, size, Freshness::fresh(), std::nullopt, style, showsStaleAge);
        view.clock_ = now;
        return view;
    }
    GlucoseValueView view(reading->mgdL, unit, size, Freshness(reading->date, now.value_or(systemNow())),
        targetRange.status(reading->mgdL), style, showsStaleAge);
    view.readingDate_ = reading->date;
    // Stores the argument as given, not the system time used above for the first freshness, so an
    // empty clock stays empty and the view remains live.
    view.clock_ = now;
    return view;
}

ContentClock<GlucoseValueContent> GlucoseValueView::readingClock() const
{
    // The function captures this view by pointer, so the view must outlive every call of it.
    // Reading the fields at call time also picks up showsUnit, which the constructor does not take
    // and callers set afterwards.
    return ContentClock<GlucoseValueContent> { readingDate_, clock_, freshness,
        [this](const ReadingAge& age) {
            // Positional again: the order must match the content's fields. Only freshness and age
            // come from the clock.
            return GlucoseValueContent { mgdL, unit, size, age.freshness, age.age, status, style, showsStaleAge,
                showsUnit };
        } };
}

} // namespace corla
