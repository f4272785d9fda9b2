/*
 * Draws a trend as a rose of hub, spokes and arrowheads, some lit and the rest left as ghosts. The
 * geometry is built once in unit coordinates around the hub, then scaled and centred in the target
 * rect for each drawing. A trend only selects which pieces are lit. For a reading, the trend,
 * caption and spoken words are derived together from the reading and its freshness, inside a
 * callback that the content clock is given.
 */
#include "CorlaDesign/LCD/LCDTrendRose.h"

#include "CorlaDesign/Foundation/GlucoseText.h"
#include "CorlaDesign/LCD/LCDInk.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace corla {

namespace LCDRose {

// The number of heads also sets how long the spoke at that angle is, so segments() must keep using
// this for both.
int headCount(int angle)
{
    switch (angle) {
    case 0:
    case 45:
    case -45:
        return 1;
    case 90:
    case -90:
        return 2;
    default:
        return 0;
    }
}

const std::vector<int>& headAngles()
{
    static const std::vector<int> angles{0, 45, 90, -90, -45};
    return angles;
}

namespace {

/// A shape drawn along +x turned to point towards (cos a, −sin a).
QPainterPath turned(const QPolygonF& polygon, int angle)
{
    // Device y grows downwards, so the angle is negated to make positive angles point up: at 90
    // the tip (1, 0) lands on (0, -1).
    QPainterPath path;
    path.addPolygon(QTransform().rotate(-angle).map(polygon));
    path.closeSubpath();
    return path;
}

} // namespace

const std::vector<Segment>& segments()
{
    static const std::vector<Segment> all = [] {
        std::vector<Segment> list;
        QPolygonF hub;
        for (int k = 0; k < 8; ++k) {
            // The half step puts the corners at 22.5, 67.5 degrees and so on, so a flat side of
            // the octagon faces each spoke.
            const double theta = (k + 0.5) * 45 * M_PI / 180;
            hub << QPointF(0.085 * std::cos(theta), 0.085 * std::sin(theta));
        }
        QPainterPath hubPath;
        hubPath.addPolygon(hub);
        hubPath.closeSubpath();
        list.push_back({Part::hub(), hubPath});
        for (int angle : {0, 45, 90, 135, 180, -135, -90, -45}) {
            // A spoke without heads is cut as if it had one, so it ends at 0.65 like the
            // single-headed ones; with two heads it ends at 0.3. Either way a gap of 0.05 remains
            // before the nearest head.
            const int n = std::max(1, headCount(angle));
            const double l = 1 - 0.35 * n;
            const QPolygonF spoke{QPointF(0.15, 0), QPointF(0.21, -0.06), QPointF(l, -0.09), QPointF(l, 0.09),
                                  QPointF(0.21, 0.06)};
            list.push_back({Part::spoke(angle), turned(spoke, angle)});
        }
        for (int angle : headAngles()) {
            QPainterPath heads;
            for (int j = 0; j < headCount(angle); ++j) {
                // Heads are 0.3 long and set 0.35 apart: the first spans 0.7 to 1, the second 0.35
                // to 0.65, which leaves the same 0.05 gap between them.
                const QPolygonF head{QPointF(1 - 0.35 * j, 0), QPointF(0.7 - 0.35 * j, 0.21),
                                     QPointF(0.7 - 0.35 * j, -0.21)};
                heads.addPath(turned(head, angle));
            }
            // Both heads of a steep arrow form one segment, so they light up together.
            list.push_back({Part::head(angle), heads});
        }
        return list;
    }();
    return all;
}

std::set<Part> litParts(TrendArrow trend)
{
    switch (trend) {
    case TrendArrow::unknown:
        // With no trend known, the horizontal bar is lit without a head, so it points neither way.
        return {Part::hub(), Part::spoke(0), Part::spoke(180)};
    case TrendArrow::fallingQuickly:
        return {Part::hub(), Part::spoke(-90), Part::spoke(90), Part::head(-90)};
    case TrendArrow::falling:
        // The opposite spoke is lit as the arrow's tail: the head points to the lower right and
        // the tail reaches to the upper left.
        return {Part::hub(), Part::spoke(-45), Part::spoke(135), Part::head(-45)};
    case TrendArrow::stable:
        return {Part::hub(), Part::spoke(0), Part::spoke(180), Part::head(0)};
    case TrendArrow::rising:
        return {Part::hub(), Part::spoke(45), Part::spoke(-135), Part::head(45)};
    case TrendArrow::risingQuickly:
        return {Part::hub(), Part::spoke(90), Part::spoke(-90), Part::head(90)};
    }
    // Reached only by a value that no case above names.
    return {Part::hub()};
}

// Heads exist only on the right, at the top and at the bottom, so the box is lopsided: x runs from
// -0.65 to 1 and y from -1 to 1. Its centre therefore lies 0.175 to the right of the hub.
QRectF bounds()
{
    static const QRectF united = [] {
        QRectF r;
        for (const Segment& s : segments()) {
            r = r.isNull() ? s.path.boundingRect() : r.united(s.path.boundingRect());
        }
        return r;
    }();
    return united;
}

} // namespace LCDRose

// ---------------------------------------------------------------------------------------
// Rose

double LCDTrendRose::scale(QSizeF size)
{
    const QRectF u = LCDRose::bounds();
    if (u.width() <= 0 || u.height() <= 0) {
        return 0;
    }
    // The margin is 5 % of the shorter side at each edge. In 40 by 40 points that takes 4 from
    // each dimension, and the height decides: 36 / 2 gives a scale of 18.
    const double pad = 0.05 * 2 * std::min(size.width(), size.height());
    return std::max(0.0, std::min((size.height() - pad) / u.height(), (size.width() - pad) / u.width()));
}

std::pair<QPainterPath, QPainterPath> LCDTrendRose::outlines(const QRectF& rect) const
{
    QPainterPath lit;
    QPainterPath ghost;
    lit.setFillRule(Qt::WindingFill);
    ghost.setFillRule(Qt::WindingFill);
    const double k = scale(rect.size());
    // A rect too small for the rose yields two empty paths, for which LCDInk::draw paints nothing.
    if (k <= 0) {
        return {lit, ghost};
    }
    const QPointF centre = LCDRose::bounds().center();
    // Points pass through these steps last to first: the centre of the bounds moves to the origin,
    // the shape is scaled, then it moves to the centre of the rect. It is the box that ends up
    // centred, not the hub.
    const QTransform map = QTransform()
                               .translate(rect.center().x(), rect.center().y())
                               .scale(k, k)
                               .translate(-centre.x(), -centre.y());
    const std::set<LCDRose::Part> on = LCDRose::litParts(trend);
    for (const LCDRose::Segment& s : LCDRose::segments()) {
        (on.contains(s.part) ? lit : ghost).addPath(map.map(s.path));
    }
    return {lit, ghost};
}

QSizeF LCDTrendRose::sizeThatFits(const RenderContext&) const
{
    return {40, 40};
}

void LCDTrendRose::paint(QPainter& painter, const QRectF& rect, const RenderContext&) const
{
    const auto [lit, ghost] = outlines(rect);
    // The ink's length follows the rose's scale: at the natural 40 points it is 1.6 * 18 = 28.8.
    LCDInk::draw(lit, ghost, style, 1.6 * scale(rect.size()), painter);
}

AccessibleText LCDTrendRose::accessibility(const RenderContext&) const
{
    return {QStringLiteral("Trend"), label, AccessibleRole::image};
}

QString lcdTrendWord(TrendArrow trend)
{
    const std::string_view word = title(trend);
    // A string_view need not end in a null character, so the length is passed along.
    return QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
}

// ---------------------------------------------------------------------------------------
// Description

LCDTrendDescription::LCDTrendDescription(const std::optional<GlucoseReading>& reading, Freshness freshness)
{
    // A missing reading is settled first, whatever the freshness says.
    if (!reading) {
        trend = TrendArrow::unknown;
        caption = QStringLiteral("no reading");
        spokenText = QStringLiteral("No reading");
        return;
    }
    // A reading without a trend and one whose trend is unknown are treated alike from here on.
    const TrendArrow own = reading->trend.value_or(TrendArrow::unknown);
    const bool hasTrend = own != TrendArrow::unknown;
    switch (freshness.kind()) {
    case Freshness::Kind::fresh:
        trend = own;
        caption = hasTrend ? lcdTrendWord(own).toLower() : QStringLiteral("no trend");
        spokenText = lcdTrendWord(own);
        return;
    case Freshness::Kind::stale:
        trend = own;
        // A stale reading keeps its arrow, but the caption gives its age instead of the trend
        // word; an absent age counts as 0.
        caption = GlucoseText::shortAge(freshness.age().value_or(0)) + QStringLiteral(" ago");
        spokenText = hasTrend ? lcdTrendWord(own) + QStringLiteral(", not current") : QStringLiteral("No trend");
        return;
    case Freshness::Kind::signalLoss:
        break;
    }
    // After signal loss the reading's own trend is dropped, so an old arrow is not left showing.
    trend = TrendArrow::unknown;
    caption = QStringLiteral("signal lost");
    spokenText = QStringLiteral("No trend, signal lost");
}

// ---------------------------------------------------------------------------------------
// Indicator and screen

LCDTrendIndicator::LCDTrendIndicator(TrendArrow trend, LCDStyle style) : trend(trend), style(std::move(style)) {}

LCDTrendIndicator LCDTrendIndicator::fromReading(const std::optional<GlucoseReading>& reading,
                                                 std::optional<Date> now, LCDStyle style)
{
    LCDTrendIndicator indicator(reading ? reading->trend.value_or(TrendArrow::unknown) : TrendArrow::unknown,
                                std::move(style));
    indicator.reading_ = reading;
    // This flag makes readingClock() work from the reading; the trend passed to the constructor
    // above is then not what gets drawn.
    indicator.isFromReading_ = true;
    indicator.clock_ = now;
    return indicator;
}

ContentClock<LCDTrendRose> LCDTrendIndicator::readingClock() const
{
    // A fixed trend has no date to age from, so its callback ignores the age. Both callbacks here
    // capture this, so the indicator must stay alive and in place for as long as the clock is
    // used.
    if (!isFromReading_) {
        return ContentClock<LCDTrendRose>{std::nullopt, std::nullopt, Freshness::fresh(), [this](const ReadingAge&) {
                                              return LCDTrendRose{trend, style, lcdTrendWord(trend)};
                                          }};
    }
    const std::optional<Date> date = reading_ ? std::optional<Date>(reading_->date) : std::nullopt;
    return ContentClock<LCDTrendRose>{date, clock_, Freshness::fresh(), [this](const ReadingAge& age) {
                                          const LCDTrendDescription d(reading_, age.freshness);
                                          return LCDTrendRose{d.trend, style, d.spokenText};
                                      }};
}

LCDTrendScreen::LCDTrendScreen(std::optional<GlucoseReading> reading, std::optional<Date> now, LCDStyle style)
    : reading(std::move(reading)), now(now), style(std::move(style))
{
}

ContentClock<LCDScreen<LCDTrendRose>> LCDTrendScreen::readingClock() const
{
    const std::optional<Date> date = reading ? std::optional<Date>(reading->date) : std::nullopt;
    return ContentClock<LCDScreen<LCDTrendRose>>{
        date, now, Freshness::fresh(), [this](const ReadingAge& age) {
            // Caption, arrow and spoken text come from one description, so they cannot disagree.
            // The screen does not read its caption aloud, which is why the spoken text goes into
            // the rose. This callback also captures this and must not outlive the screen.
            const LCDTrendDescription d(reading, age.freshness);
            return LCDScreen<LCDTrendRose>{d.caption, style, LCDTrendRose{d.trend, style, d.spokenText}};
        }};
}

} // namespace corla
