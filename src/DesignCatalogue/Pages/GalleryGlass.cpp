#include "DesignCatalogue/Pages/GalleryGlass.h"

#include "CorlaDesign/Views/GlucoseValueView.h"
#include "CorlaDesign/Views/TrendBadge.h"
#include "DesignCatalogue/Pages/GalleryCharts.h"

namespace corla {

using namespace kit;

El PillSample::body(const RenderContext&) const
{
    const std::optional<RangeStatus> status = galleryStatus(feed);
    const std::optional<double> value = feed.current ? std::optional(feed.current->mgdL) : std::nullopt;
    const TrendArrow trend = feed.current && feed.current->trend ? *feed.current->trend : TrendArrow::unknown;
    const El content = hstack(VAlign::center, 8,
        {view(GlucoseValueView(value, GlucoseUnit::mgdL, GlucoseValueSize::compact, Freshness::fresh(), status,
             GlucoseValueStyle::neutral, false)),
            view(TrendBadge::make(trend, status, 17.0, true))});
    return onGlass(padding(content, QMarginsF(14, 8, 8, 8)), GlassSurface::inShape(SurfaceShape::capsule()));
}

El GlassGallery::body(const RenderContext&) const
{
    const GlucoseFeed steady = galleryFeed(DemoScenario::steady, now);
    const GlucoseFeed falling = galleryFeed(DemoScenario::fallingLow, now);
    const auto column = [&](const QString& name, std::vector<El> widgets) {
        return vstack(HAlign::leading, 12,
            {heading(text(name.toUpper(), font(TextStyle::caption, FontWeight::bold).withTracking(0.6),
                         ink(ForegroundStyle::primary, 0.7)),
                 name),
                hstack(VAlign::top, 16, std::move(widgets)), embed(PillSample(steady))});
    };
    const El glass = column(QStringLiteral("Liquid Glass"),
        {embed(SmallWidgetSample(steady, now)), embed(MediumWidgetSample(falling, now))});
    const El solid = withContext(column(QStringLiteral("Reduce Transparency"), {embed(SmallWidgetSample(steady, now))}),
        [](RenderContext c) {
            c.reduceTransparency = true;
            return c;
        });
    FrameSpec centred;
    centred.maxWidth = true;
    centred.maxHeight = true;
    return frame(padding(hstack(VAlign::top, 24, {glass, solid}), 32), centred);
}

} // namespace corla
