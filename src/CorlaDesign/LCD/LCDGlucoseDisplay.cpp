/*
 * Turns a glucose value, its freshness and its range status into an LCD-style readout: band bars
 * and a clock, three segment digits and a legend. `fromReading` judges the reading once and keeps
 * its date; `readingClock` then supplies a closure that builds an `LCDGlucoseContent` for a given
 * age. The content derives digits, lit marks, legend word and spoken text separately from the same
 * fields, so a change to what counts as old or missing has to be carried through each of them.
 * Measuring and painting both go through `layout`, which keeps the reported size and the drawn
 * parts in step.
 */
#include "CorlaDesign/LCD/LCDGlucoseDisplay.h"

#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/LCD/LCDInk.h"
#include "CorlaDesign/LCD/LCDText.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <array>
#include <cmath>

namespace corla {

namespace {

// Sideways shift per unit of height; the bars lean by it so that they run parallel to the slanted
// digits.
constexpr double tan7 = SevenSegmentDisplay::slantTangent;

/// Width factors of the five bars, in band order.
constexpr std::array<double, 5> barFactors{1.0, 1.0, 2.6, 1.0, 1.0};

// A string view need not end in a zero byte, so the length is passed along with the pointer.
QString lowerCased(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower();
}

QString lcdNumber(double mgdL, GlucoseUnit unit, const QLocale& locale)
{
    return QString::fromStdString(format(unit, mgdL, LCDText::numberSymbols(locale)));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Annunciator row

QPainterPath LCDAnnunciatorRow::barPath(RangeStatus band) const
{
    // With a nominal height of 10 and digits of 50, a bar is 6.2 high and starts 3.9 down; it is
    // 9.5 wide, or 24.7 with the factor 2.6, and the gaps are 2.2.
    const double g = height;
    const double f = inkScale;
    const double b = 0.62 * g;
    const double gapWidth = std::max(0.22 * g, 1.0);
    const double i = 0.08 * f;
    const double y0 = (g - b) / 2 + i / 2;
    double x = f * tan7 + i + 0.2 * 0.13 * f;
    // Adds up widths and gaps until the wanted bar is reached, so `x` is then its bottom left
    // corner. The enum value indexes `barFactors` and must stay within 0 to 4.
    for (RangeStatus s : allRangeStatuses) {
        const double width = barFactors[static_cast<std::size_t>(s)] * 0.95 * g;
        if (s == band) {
            // The slant over the bar's own height moves only the top edge to the right; the bottom
            // edge stays at `x`.
            const double shift = b * tan7;
            QPainterPath path;
            path.moveTo(x + shift, y0);
            path.lineTo(x + width + shift, y0);
            path.lineTo(x + width, y0 + b);
            path.lineTo(x, y0 + b);
            path.closeSubpath();
            return path;
        }
        x += width + gapWidth;
    }
    return {};
}

// The strokes are turned into filled outlines so that the clock can join the bars in the one lit
// or ghost path that `paint` hands on.
QPainterPath LCDAnnunciatorRow::clockPath(double width) const
{
    const double g = height;
    const double f = inkScale;
    const double i = 0.08 * f;
    const double d = 1.15 * g;
    const double s = std::max(0.17 * g, 1.0);
    const double cx = width - i - 0.6 * 0.13 * f - d / 2;
    // The bars share this centre line: in `barPath`, `y0 + b / 2` also comes to `i / 2 + g / 2`.
    const double cy = i / 2 + g / 2;
    // The radius runs along the middle of the stroke, so the ring's outer diameter is `d`. For a
    // height of 10 that is 11.5, with a stroke of 1.7 and a radius of 4.9.
    const double r = d / 2 - s / 2;

    QPainterPath ring;
    ring.addEllipse(QPointF(cx, cy), r, r);
    QPainterPathStroker ringStroker;
    ringStroker.setWidth(s);
    QPainterPath hands;
    // One open line from above the centre, through it and out to the right; the miter join gives
    // the hands a square corner.
    hands.moveTo(cx, cy - 0.62 * r);
    hands.lineTo(cx, cy);
    hands.lineTo(cx + 0.48 * r, cy);
    QPainterPathStroker handStroker;
    handStroker.setWidth(0.9 * s);
    handStroker.setCapStyle(Qt::FlatCap);
    handStroker.setJoinStyle(Qt::MiterJoin);
    handStroker.setMiterLimit(10);
    QPainterPath outline = ringStroker.createStroke(ring);
    outline.addPath(handStroker.createStroke(hands));
    // Places where stroke outlines overlap stay inked under this rule; an odd-even fill would cut
    // them out as holes.
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

QSizeF LCDAnnunciatorRow::sizeThatFits(const RenderContext&) const
{
    return {SevenSegmentDisplay::size(3, inkScale).width(), height};
}

// Each mark goes into exactly one of two paths, so a single draw call inks the whole row. Only the
// top left and the width of `rect` count; vertical sizes come from `height` and `inkScale`.
void LCDAnnunciatorRow::paint(QPainter& painter, const QRectF& rect, const RenderContext&) const
{
    QPainterPath litPath;
    QPainterPath ghostPath;
    for (RangeStatus s : allRangeStatuses) {
        const bool on = lit.contains(LCDAnnunciator::bandOf(s));
        (on ? litPath : ghostPath).addPath(barPath(s).translated(rect.topLeft()));
    }
    (lit.contains(LCDAnnunciator::clock()) ? litPath : ghostPath)
        .addPath(clockPath(rect.width()).translated(rect.topLeft()));
    LCDInk::draw(litPath, ghostPath, style, 0.6 * inkScale, painter);
}

// The row has no text of its own, since the content's `accessibility` puts the state into words.
AccessibleText LCDAnnunciatorRow::accessibility(const RenderContext&) const
{
    return {};
}

// ---------------------------------------------------------------------------------------
// Content

QString LCDGlucoseContent::valueText(const QLocale& locale) const
{
    // Dashes replace the last known number once the signal counts as lost, even though `mgdL`
    // still holds it.
    if (!mgdL || freshness.kind() == Freshness::Kind::signalLoss) {
        return QStringLiteral("---");
    }
    return LCDText::value(*mgdL, unit, locale);
}

LCDAnnunciatorSet LCDGlucoseContent::litAnnunciators() const
{
    LCDAnnunciatorSet lit;
    // The clock depends on freshness alone. A stale reading with a status therefore lights both
    // clock and bar, a lost signal only the clock, and a fresh state without a value nothing.
    if (!freshness.isFresh()) {
        lit.insert(LCDAnnunciator::clock());
    }
    if (freshness.kind() == Freshness::Kind::signalLoss || !mgdL || !status) {
        return lit;
    }
    lit.insert(LCDAnnunciator::bandOf(*status));
    return lit;
}

std::optional<QString> LCDGlucoseContent::legendText(const QLocale& locale) const
{
    // Age outranks the value: a stale low reading shows how old it is, not "low". Only a fresh one
    // gets past this switch to the words about its level.
    switch (freshness.kind()) {
    case Freshness::Kind::signalLoss:
        return mgdL ? QStringLiteral("signal lost") : QStringLiteral("no reading");
    case Freshness::Kind::stale:
        if (!mgdL) {
            return QStringLiteral("no reading");
        }
        return GlucoseText::shortAge(freshness.age().value_or(0)) + QStringLiteral(" ago");
    case Freshness::Kind::fresh:
        break;
    }
    if (!mgdL) {
        return QStringLiteral("no reading");
    }
    // The sensor limits come before the status, because beyond them the number is only known to
    // lie outside. A value equal to a limit is still treated as measured.
    if (*mgdL < GlucoseText::sensorFloor) {
        return QStringLiteral("below ") + lcdNumber(GlucoseText::sensorFloor, unit, locale);
    }
    if (*mgdL > GlucoseText::sensorCeiling) {
        return QStringLiteral("above ") + lcdNumber(GlucoseText::sensorCeiling, unit, locale);
    }
    if (!status || *status == RangeStatus::inRange) {
        return std::nullopt;
    }
    return lowerCased(title(*status));
}

bool LCDGlucoseContent::isLegendInverted() const
{
    // An empty `status` compares unequal to any band, so it needs no check of its own. The
    // inverted word may also be the "below" text, as that one is chosen before the status title.
    return freshness.isFresh() && mgdL && status == RangeStatus::urgentLow;
}

QString LCDGlucoseContent::unitLegend() const
{
    return unit == GlucoseUnit::mmolL ? QStringLiteral("mmol/L") : QStringLiteral("mg/dL");
}

QString LCDGlucoseContent::accessibilityValueText(const QLocale& locale) const
{
    if (!mgdL) {
        return QStringLiteral("No reading");
    }
    // Only a fresh reading has its status spoken. A stale one keeps its value but says that it is
    // out of date, and after signal loss the value is left out and just the age of the last
    // reading is given.
    switch (freshness.kind()) {
    case Freshness::Kind::stale:
        return GlucoseText::spokenValue(*mgdL, unit, locale) + QStringLiteral(", out of date, measured ")
               + GlucoseText::spokenAge(freshness.age().value_or(0));
    case Freshness::Kind::signalLoss:
        return QStringLiteral("No current reading. Last reading ")
               + GlucoseText::spokenAge(freshness.age().value_or(0));
    case Freshness::Kind::fresh:
        break;
    }
    QStringList parts{GlucoseText::spokenValue(*mgdL, unit, locale)};
    if (status) {
        parts << lowerCased(title(*status));
    }
    // Content made without a reading date may have no age; the phrase then simply ends earlier.
    if (age) {
        parts << GlucoseText::spokenAge(*age);
    }
    return parts.join(QStringLiteral(", "));
}

double LCDGlucoseContent::displayWidth() const
{
    return SevenSegmentDisplay::size(3, digitHeight).width();
}

double LCDGlucoseContent::legendSize() const
{
    // A fifth of the digit height, but at least 8: digits of 50 give 10, and digits of 40 or less
    // give 8.
    return std::max(0.2 * digitHeight, 8.0);
}

// Stacks the parts downwards, each placed from the bottom of the one before. With digits of 50 the
// annunciators take 0 to 14 and the digits start at 17, after a gap of 3.
LCDGlucoseContent::Layout LCDGlucoseContent::layout(QPointF origin, const RenderContext& context) const
{
    const double h = digitHeight;
    const double w = displayWidth();
    Layout l;
    l.annunciators = QRectF(origin.x(), origin.y(), w, 0.28 * h);
    l.digits = QRectF(origin.x(), l.annunciators.bottom() + 0.06 * h, w, SevenSegmentDisplay::size(3, h).height());
    if (showsLegend) {
        // The line height is measured on the unit text, so the layout does not change when the
        // status word appears, changes or is inverted.
        const double line = LCDLegendText{unitLegend(), style, legendSize(), false}.sizeThatFits(context).height();
        l.legend = QRectF(origin.x() + 0.08 * h, l.digits.bottom() + 0.06 * h, w - 0.08 * h - 0.158 * h, line);
    }
    return l;
}

QSizeF LCDGlucoseContent::sizeThatFits(const RenderContext& context) const
{
    const Layout l = layout(QPointF(0, 0), context);
    // Laid out from a zero origin, the bottom of the last part is the height. Without a legend its
    // rectangle is empty, so the digits' bottom has to be used.
    return {displayWidth(), showsLegend ? l.legend.bottom() : l.digits.bottom()};
}

void LCDGlucoseContent::paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const
{
    const QSizeF own = sizeThatFits(context);
    // The content is centred at its own size and never scaled, so a smaller `rect` is overdrawn
    // evenly on both sides.
    const QPointF origin(rect.center().x() - own.width() / 2, rect.center().y() - own.height() / 2);
    const Layout l = layout(origin, context);
    const double h = digitHeight;
    // The row's canvas is framed 0.28 h high; the bars sit by its nominal height.
    LCDAnnunciatorRow{litAnnunciators(), 0.2 * h, style, h}.paint(painter, l.annunciators, context);
    SevenSegmentDisplay(valueText(context.locale), h, style, 3).paint(painter, l.digits, context);
    if (showsLegend) {
        const LCDLegendText unitText{unitLegend(), style, legendSize(), false};
        const QSizeF unitSize = unitText.sizeThatFits(context);
        // The unit is set against the right end of the legend, while the status word starts at the
        // left.
        unitText.paint(painter, QRectF(l.legend.right() - unitSize.width(), l.legend.top(), unitSize.width(),
                                       l.legend.height()), context);
        if (const auto word = legendText(context.locale)) {
            const LCDLegendText status{*word, style, legendSize(), isLegendInverted()};
            status.paint(painter, QRectF(l.legend.left(), l.legend.top(), status.sizeThatFits(context).width(),
                                         l.legend.height()), context);
        }
    }
}

AccessibleText LCDGlucoseContent::accessibility(const RenderContext& context) const
{
    return {QStringLiteral("Glucose"), accessibilityValueText(context.locale), AccessibleRole::staticText};
}

// ---------------------------------------------------------------------------------------
// Display

LCDGlucoseDisplay::LCDGlucoseDisplay(std::optional<double> mgdL, GlucoseUnit unit, Freshness freshness,
                                     std::optional<RangeStatus> status, double digitHeight, LCDStyle style,
                                     bool showsLegend)
    : mgdL(mgdL), unit(unit), freshness(freshness), status(status), digitHeight(digitHeight),
      style(std::move(style)), showsLegend(showsLegend)
{
}

LCDGlucoseDisplay LCDGlucoseDisplay::fromReading(const std::optional<GlucoseReading>& reading,
                                                 const TargetRange& targetRange, GlucoseUnit unit,
                                                 std::optional<Date> now, double digitHeight, LCDStyle style,
                                                 bool showsLegend)
{
    // Without a reading there is no date to age from, so `readingDate_` stays empty and the state
    // counts as fresh; the missing value alone brings up the dashes and "no reading".
    if (!reading) {
        LCDGlucoseDisplay display(std::nullopt, unit, Freshness::fresh(), std::nullopt, digitHeight,
                                  std::move(style), showsLegend);
        display.clock_ = now;
        return display;
    }
    // The status is fixed here from the value and the range. Later ageing changes freshness and
    // age but does not judge the value again.
    LCDGlucoseDisplay display(reading->mgdL, unit, Freshness(reading->date, now.value_or(systemNow())),
                              targetRange.status(reading->mgdL), digitHeight, std::move(style), showsLegend);
    display.readingDate_ = reading->date;
    display.clock_ = now;
    return display;
}

ContentClock<LCDGlucoseContent> LCDGlucoseDisplay::readingClock() const
{
    // The closure holds a pointer to this display, so the clock must not be used after the display
    // is gone. Freshness and age come from the `ReadingAge` passed in; the other fields are read
    // when the closure runs.
    return ContentClock<LCDGlucoseContent>{readingDate_, clock_, freshness, [this](const ReadingAge& age) {
                                               return LCDGlucoseContent{mgdL,   unit,        age.freshness,
                                                                        age.age, status,      digitHeight,
                                                                        style,  showsLegend};
                                           }};
}

} // namespace corla
