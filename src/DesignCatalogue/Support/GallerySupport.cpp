/*
 * Lays out the catalogue's pages and sections and derives sample glucose readings for them. A
 * history starts from demo data, is flattened, then reshaped by the bumps of a profile and finally
 * bent towards the latest reading, if there is one. It keeps oldest-first order, which the delta
 * relies on to find the last value. Date differences are in seconds and are divided by 60 where a
 * profile speaks of minutes.
 */
#include "DesignCatalogue/Support/GallerySupport.h"

#include "CorlaCore/DemoDataSource.h"
#include "CorlaCore/LocalCalendar.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace corla {

using namespace kit;

El GalleryPage::element() const
{
    const El header = vstack(HAlign::leading, headerSpacing,
        {heading(text(title, font(TextStyle::title2, FontWeight::bold)), title),
            wrapped(subtitle, font(TextStyle::subheadline), ink(ForegroundStyle::secondary))});
    const El page = padding(vstack(HAlign::leading, contentSpacing, {header, content}),
        QMarginsF(sideMargin, topMargin, sideMargin, bottomMargin));
    // Takes the whole offered size where that is finite, which leaves room to pin the page to the
    // top-leading corner; for an unbounded offer the frame falls back to the page's own size.
    FrameSpec spec;
    spec.maxWidth = true;
    spec.maxHeight = true;
    spec.alignment = Alignment::topLeading();
    return frame(page, spec);
}

El GallerySection::element() const
{
    const CorlaFont labelFont = font(TextStyle::caption, FontWeight::semibold).withTracking(0.6);
    // Read as written: a screen reader may spell out a word in capitals letter by letter.
    return vstack(HAlign::leading, 12, {heading(text(label(), labelFont, ink(ForegroundStyle::secondary)), title), content});
}

Date galleryNow()
{
    const QDateTime local(QDate(2026, 10, 29), QTime(14, 7, 30), QTimeZone::systemTimeZone());
    if (!local.isValid()) {
        return dateFromReferenceSeconds(815'000'000);
    }
    return static_cast<Date>(local.toMSecsSinceEpoch()) / 1000.0;
}

// In the typical day, 335, 152, 58 is a rise of 152 mg/dL peaking 335 minutes before now; the two
// numbers after the bumps are the clamp limits.
GalleryShapeProfile galleryShapeProfile(GalleryHistoryShape shape)
{
    switch (shape) {
    case GalleryHistoryShape::typicalDay:
        return {{{1140, -62, 34}, {960, 96, 70}, {770, -30, 60}, {560, -54, 32}, {335, 152, 58}, {250, 40, 40},
                    {60, 14, 30}},
            40, 400, std::pair(160.0, 212.0)};
    case GalleryHistoryShape::quiet:
        return {{{125, 26, 38}}, 40, 400, std::nullopt};
    case GalleryHistoryShape::extremes:
        return {{{640, -72, 30}, {330, 300, 46}, {60, 14, 30}}, 30, 440, std::nullopt};
    }
    return {{}, 40, 400, std::nullopt};
}

double galleryTrendSlope(std::optional<TrendArrow> trend)
{
    if (!trend) {
        return 0;
    }
    switch (*trend) {
    case TrendArrow::fallingQuickly:
        return -2.4;
    case TrendArrow::falling:
        return -1.4;
    case TrendArrow::rising:
        return 1.4;
    case TrendArrow::risingQuickly:
        return 2.4;
    case TrendArrow::stable:
    case TrendArrow::unknown:
        return 0;
    }
    return 0;
}

// 24 hours give 1.05 days: the fixed extra is 72 minutes whatever the span.
double galleryHistoryDays(double hours) { return hours / 24 + 0.05; }

namespace {
constexpr double centreValue = 112;
constexpr double compression = 0.35;
constexpr std::ptrdiff_t smoothingHalfWidth = 3;
constexpr double blendMinutes = 50;

// Averages a reading with up to three neighbours on each side. The window is cut at the ends, so
// index 0 of a long list averages four values. The index must lie inside the list.
double smoothedValue(std::size_t index, const std::vector<GlucoseReading>& readings)
{
    const auto i = static_cast<std::ptrdiff_t>(index);
    const auto last = static_cast<std::ptrdiff_t>(readings.size()) - 1;
    const std::ptrdiff_t from = std::max<std::ptrdiff_t>(0, i - smoothingHalfWidth);
    const std::ptrdiff_t to = std::min(i + smoothingHalfWidth, last);
    double sum = 0;
    for (std::ptrdiff_t k = from; k <= to; ++k) {
        sum += readings[static_cast<std::size_t>(k)].mgdL;
    }
    return sum / static_cast<double>(to - from + 1);
}
} // namespace

std::vector<GlucoseReading> galleryHistory(
    Date now, std::optional<GlucoseReading> latest, GalleryHistoryShape shape, double hours)
{
    const std::vector<GlucoseReading> base = DemoDataSource::history(
        DemoScenario::steady, galleryHistoryDays(hours), now, systemLocalCalendar());
    std::vector<GlucoseReading> kept;
    kept.reserve(base.size());
    for (const GlucoseReading& reading : base) {
        // Strictly earlier, so no demo reading shares the latest one's time and `before` below
        // stays above zero.
        if (!latest || reading.date < latest->date) {
            kept.push_back(reading);
        }
    }
    const GalleryShapeProfile profile = galleryShapeProfile(shape);
    const double slope = latest ? galleryTrendSlope(latest->trend) : 0;
    std::vector<GlucoseReading> result;
    result.reserve(kept.size() + 1);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const GlucoseReading& reading = kept[i];
        const double minutes = (now - reading.date) / 60;
        // Skipped readings stay in `kept`, so they still count in the smoothing of their
        // neighbours at the edges of the gap.
        if (profile.gap && minutes >= profile.gap->first && minutes <= profile.gap->second) {
            continue;
        }
        // Pulls values towards 112 to make room for the bumps: a smoothed 152 becomes 126.
        double v = (smoothedValue(i, kept) - centreValue) * compression + centreValue;
        for (const GalleryExcursion& e : profile.excursions) {
            const double x = (minutes - e.centre) / e.width;
            // A bell curve: the full amplitude at the centre, about 37% of it one width away. A
            // bump of 152 adds roughly 56 there.
            v += e.amplitude * std::exp(-x * x);
        }
        if (latest) {
            const double before = (latest->date - reading.date) / 60;
            if (before < blendMinutes) {
                // Eases from the shaped day into a straight line that ends at the latest value.
                // With a latest of 120 rising at 1.4, a reading 10 minutes earlier has a target of
                // 106 and s = 0.896, so a shaped 130 becomes 108.
                const double t = 1 - before / blendMinutes;
                const double s = t * t * (3 - 2 * t);
                const double target = latest->mgdL - slope * before;
                v = v * (1 - s) + target * s;
            }
        }
        v = std::clamp(std::round(v), profile.lowest, profile.highest);
        result.push_back(GlucoseReading{reading.date, v, std::nullopt});
    }
    // Appended as given, without smoothing, rounding or clamping.
    if (latest) {
        result.push_back(*latest);
    }
    return result;
}

std::optional<RangeStatus> galleryStatus(const GlucoseFeed& feed)
{
    if (!feed.current) {
        return std::nullopt;
    }
    const double v = feed.current->mgdL;
    const TargetRange& range = feed.patient.targetRange;
    // The fixed limits are tested before the personal ones and so win over them. With a range of
    // 70 to 180, 53 is urgent low, 54 low, 70 and 180 in range, 250 high and 251 very high.
    if (v < 54) {
        return RangeStatus::urgentLow;
    }
    if (v < range.low) {
        return RangeStatus::low;
    }
    if (v > 250) {
        return RangeStatus::veryHigh;
    }
    if (v > range.high) {
        return RangeStatus::high;
    }
    return RangeStatus::inRange;
}

std::optional<double> galleryDelta(const std::vector<GlucoseReading>& readings)
{
    if (readings.empty()) {
        return std::nullopt;
    }
    const GlucoseReading& last = readings.back();
    // Walks back from the newest reading, which skips itself with an age of 0. A reading 180 s
    // older is passed over, one 300 s older is used.
    for (auto it = readings.rbegin(); it != readings.rend(); ++it) {
        if (last.date - it->date >= 240) {
            return last.mgdL - it->mgdL;
        }
    }
    return std::nullopt;
}

std::optional<double> galleryDelta(const GlucoseFeed& feed)
{
    std::vector<GlucoseReading> readings = feed.history;
    if (feed.current) {
        readings.push_back(*feed.current);
    }
    return galleryDelta(readings);
}

GlucoseFeed galleryFeed(DemoScenario scenario, Date now)
{
    return DemoDataSource::feed(scenario, now, systemLocalCalendar());
}

namespace GalleryFont {
CorlaFont style(TextStyle textStyle, std::optional<FontWeight> weight) { return font(textStyle, weight); }
CorlaFont monospaced(TextStyle textStyle, std::optional<FontWeight> weight)
{
    CorlaFont f = font(textStyle, weight);
    f.design = FontDesign::monospaced;
    return f;
}
} // namespace GalleryFont

El galleryCard(El content, CorlaColor fill, double cornerRadius, Corla::Elevation elevation, double inset)
{
    return onCard(padding(std::move(content), inset), CardSurface{cornerRadius, fill, elevation});
}

} // namespace corla
