#pragma once

#include "CorlaCore/Freshness.h"
#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/TrendArrow.h"
#include "CorlaDesign/LCD/LCDScreen.h"
#include "CorlaDesign/LCD/LCDStyle.h"
#include "CorlaDesign/Rendering/AgeingView.h"

#include <QPainterPath>

#include <optional>
#include <set>
#include <vector>

namespace corla {

/// The geometry of the trend rose: a hub, eight spokes and arrow heads on five of them, in
/// unit coordinates with the hub at the origin and y pointing down.
namespace LCDRose {

/// Which piece a shape is: a spoke or a head group at an angle (degrees, 0 right, 90 up),
/// or the hub.
struct Part {
    enum class Kind : std::uint8_t { hub, spoke, head };
    Kind kind = Kind::hub;
    int angle = 0;

    static Part hub() { return {Kind::hub, 0}; }
    static Part spoke(int angle) { return {Kind::spoke, angle}; }
    static Part head(int angle) { return {Kind::head, angle}; }

    friend bool operator==(const Part& a, const Part& b)
    {
        return a.kind == b.kind && (a.kind == Kind::hub || a.angle == b.angle);
    }
    friend bool operator<(const Part& a, const Part& b)
    {
        if (a.kind != b.kind) {
            return a.kind < b.kind;
        }
        return a.kind != Kind::hub && a.angle < b.angle;
    }
};

struct Segment {
    Part part;
    QPainterPath path;
};

/// How many heads stand at an angle: one at 0°, 45° and −45°, two at ±90°, none elsewhere.
int headCount(int angle);
/// The angles that carry heads.
const std::vector<int>& headAngles();
/// The hub, the eight spokes (0°, 45°, 90°, 135°, 180°, −135°, −90°, −45°) and the five head
/// groups: 14 shapes, built once.
const std::vector<Segment>& segments();
/// The parts a trend lights: the hub, the bar through it and the head it points with.
std::set<Part> litParts(TrendArrow trend);
/// The union of every shape's bounds (−0.65 … 1 across, −1 … 1 down).
QRectF bounds();

} // namespace LCDRose

/// The rose for one trend, scaled to fill the space offered, with its spoken text.
struct LCDTrendRose {
    TrendArrow trend = TrendArrow::unknown;
    LCDStyle style = LCDStyle::lemon();
    /// What a screen reader reads as the rose's value.
    QString label;

    /// The scale of the unit drawing in a canvas of `size`.
    static double scale(QSizeF size);
    /// The unit drawing mapped into `rect`: lit and ghost outlines.
    std::pair<QPainterPath, QPainterPath> outlines(const QRectF& rect) const;

    QSizeF sizeThatFits(const RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
};

/// The trend word: "Falling quickly", "Falling", "Steady", "Rising", "Rising quickly",
/// "Trend unavailable".
QString lcdTrendWord(TrendArrow trend);

/// What the rose shows for a reading at an age: the trend it lights, the caption of a trend
/// screen and the rose's spoken text.
struct LCDTrendDescription {
    TrendArrow trend = TrendArrow::unknown;
    QString caption;
    QString spokenText;

    LCDTrendDescription(const std::optional<GlucoseReading>& reading, Freshness freshness);
};

/// The rose for a bare trend, or for a reading, whose age it follows: a stale reading keeps
/// its trend but is spoken as not current; a lost signal or no reading shows the bar
/// without a head.
struct LCDTrendIndicator : AgeingView<LCDTrendIndicator, LCDTrendRose> {
    TrendArrow trend = TrendArrow::unknown;
    LCDStyle style = LCDStyle::lemon();

    LCDTrendIndicator(TrendArrow trend, LCDStyle style);
    /// From a reading (or none), at `now` (none: live).
    static LCDTrendIndicator fromReading(const std::optional<GlucoseReading>& reading, std::optional<Date> now,
                                         LCDStyle style);

private:
    friend AgeingView<LCDTrendIndicator, LCDTrendRose>;
    ContentClock<LCDTrendRose> readingClock() const;

    std::optional<GlucoseReading> reading_;
    bool isFromReading_ = false;
    std::optional<Date> clock_;
};

/// The rose for a reading on an LCD screen, with a caption naming the trend, the reading's
/// age, the lost signal or the missing reading.
struct LCDTrendScreen : AgeingView<LCDTrendScreen, LCDScreen<LCDTrendRose>> {
    std::optional<GlucoseReading> reading;
    std::optional<Date> now;
    LCDStyle style = LCDStyle::lemon();

    LCDTrendScreen(std::optional<GlucoseReading> reading, std::optional<Date> now, LCDStyle style);

private:
    friend AgeingView<LCDTrendScreen, LCDScreen<LCDTrendRose>>;
    ContentClock<LCDScreen<LCDTrendRose>> readingClock() const;
};

} // namespace corla
