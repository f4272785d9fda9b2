#pragma once

// What every catalogue page shares: the page frame, titled sections, the one fixed moment all
// pages show, and believable days of sample readings built from the demo data.

#include "CorlaCore/Date.h"
#include "CorlaCore/DemoData.h"
#include "CorlaCore/GlucoseFeed.h"
#include "CorlaCore/GlucoseReading.h"
#include "CorlaCore/TargetRange.h"
#include "CorlaDesign/Foundation/Tokens.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "DesignCatalogue/Support/Layout.h"

#include <array>
#include <optional>
#include <vector>

namespace corla {

/// A page: a bold title, a secondary subtitle that states the page's design rule, and the
/// content below, kept at the top-leading corner of whatever room it is given.
struct GalleryPage {
    static constexpr double headerSpacing = 4;
    static constexpr double contentSpacing = 24;
    static constexpr double sideMargin = 32;
    static constexpr double topMargin = 16;
    static constexpr double bottomMargin = 32;

    QString title;
    QString subtitle;
    kit::El content;

    kit::El element() const;
};

/// A titled group inside a page; the title is shown in capital letters.
struct GallerySection {
    QString title;
    kit::El content;

    /// The label as drawn.
    QString label() const { return title.toUpper(); }
    kit::El element() const;
};

/// The catalogue's "now": 29 October 2026, 14:07:30 in the system's current time zone, or
/// 815,000,000 s after 2001-01-01 UTC when that cannot be formed. Computed on every call.
Date galleryNow();

enum class GalleryHistoryShape { typicalDay, quiet, extremes };

/// A bump added to the day: centre (minutes before now), amplitude (mg/dL) and width (minutes).
struct GalleryExcursion {
    double centre;
    double amplitude;
    double width;
};

struct GalleryShapeProfile {
    std::vector<GalleryExcursion> excursions;
    double lowest;
    double highest;
    /// Readings this many minutes before now, both ends included, are left out.
    std::optional<std::pair<double, double>> gap;
};

GalleryShapeProfile galleryShapeProfile(GalleryHistoryShape shape);
/// mg/dL per minute with which the day bends into the latest reading's trend.
double galleryTrendSlope(std::optional<TrendArrow> trend);
/// The days of demo history a span of `hours` asks for: a little more than the span.
double galleryHistoryDays(double hours);

/// A day of readings, oldest first, ending with `latest` when one is given.
std::vector<GlucoseReading> galleryHistory(
    Date now, std::optional<GlucoseReading> latest, GalleryHistoryShape shape, double hours);

/// The band of the feed's current reading against the feed person's range; none without one.
std::optional<RangeStatus> galleryStatus(const GlucoseFeed& feed);
/// The last value minus the nearest earlier one at least 240 s older; none when there is none.
std::optional<double> galleryDelta(const std::vector<GlucoseReading>& readings);
std::optional<double> galleryDelta(const GlucoseFeed& feed);

/// A demo feed at `now`, in the system's calendar.
GlucoseFeed galleryFeed(DemoScenario scenario, Date now);

/// Makes any gallery (a type with `kit::El body(const RenderContext&) const`) a view.
template <typename Gallery>
struct GalleryView {
    QSizeF sizeThatFits(const RenderContext& c) const
    {
        return self().body(c)->measure(QSizeF(kit::unbounded, kit::unbounded), c);
    }
    void paint(QPainter& p, const QRectF& r, const RenderContext& c) const { self().body(c)->draw(p, r, c); }
    AccessibleText accessibility(const RenderContext&) const { return {QString(), QString(), AccessibleRole::group}; }

private:
    const Gallery& self() const { return static_cast<const Gallery&>(*this); }
};

/// A gallery placed inside another page.
template <typename Gallery>
kit::El embed(Gallery gallery)
{
    return kit::built([gallery](const RenderContext& c) { return gallery.body(c); });
}

/// Fonts the pages share.
namespace GalleryFont {
CorlaFont style(TextStyle style, std::optional<FontWeight> weight = std::nullopt);
CorlaFont monospaced(TextStyle style, std::optional<FontWeight> weight = std::nullopt);
} // namespace GalleryFont

/// A card of the catalogue: padding 16 around the content on `cardSurface(18, fill, flat)`.
kit::El galleryCard(kit::El content, CorlaColor fill = CorlaColor::card, double cornerRadius = 18,
    Corla::Elevation elevation = Corla::Elevation::flat, double padding = 16);

} // namespace corla
