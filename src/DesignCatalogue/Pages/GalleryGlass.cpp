/*
 * Shows widgets and a reading pill on glass beside the same kind of samples drawn with
 * transparency reduced. GlassGallery builds both columns with one lambda, which lays the samples
 * over painted stripes, and then overrides the render context for the second column only.
 * PillSample turns a feed into a capsule with a value and a trend badge, and it is embedded in
 * both columns.
 */
#include "DesignCatalogue/Pages/GalleryGlass.h"

#include "CorlaDesign/Views/GlucoseValueView.h"
#include "CorlaDesign/Views/TrendBadge.h"
#include "DesignCatalogue/Pages/GalleryCharts.h"

#include <QPainter>
#include <QPolygonF>

#include <array>

namespace corla {

using namespace kit;

// Copes with a missing reading: the value is then empty and the trend unknown. The trend is
// optional within the reading as well, so both levels are tested before it is read.
El PillSample::body(const RenderContext&) const
{
    const std::optional<RangeStatus> status = galleryStatus(feed);
    const std::optional<double> value = feed.current ? std::optional(feed.current->mgdL) : std::nullopt;
    const TrendArrow trend = feed.current && feed.current->trend ? *feed.current->trend : TrendArrow::unknown;
    const El content = hstack(VAlign::center, 8,
        {view(GlucoseValueView(value, GlucoseUnit::mgdL, GlucoseValueSize::compact, Freshness::fresh(), status,
             GlucoseValueStyle::neutral, false)),
            view(TrendBadge::make(trend, status, 17.0, true))});
    // The margins run left, top, right, bottom: 14 beside the digits and 8 around the badge.
    return onGlass(padding(content, QMarginsF(14, 8, 8, 8)), GlassSurface::inShape(SurfaceShape::capsule()));
}

namespace {

// Bold stripes behind the samples of both columns. Over the even wallpaper alone glass and
// its solid fallback look nearly alike; over stripes the glass lets them through and the
// fallback hides them, which is the difference the page is for.
void paintStripes(QPainter& p, const QRectF& r, const RenderContext&)
{
    static const std::array<QColor, 6> colours{QColor(0xFF, 0xFF, 0xFF), QColor(0xFF, 0x3B, 0x30), QColor(0x11, 0x11, 0x11),
        QColor(0xFF, 0xCC, 0x00), QColor(0x00, 0x7A, 0xFF), QColor(0x34, 0xC7, 0x59)};
    constexpr double stripe = 14;
    // The clip and render hint set here must not leak into what is painted next, so the state is
    // saved and then restored at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(SurfaceShape::roundedRectangle(18).path(r));
    std::size_t i = 0;
    // Each band leans right by the full height, so the first starts one height left of the
    // rectangle; starting at the left edge would leave the upper left corner bare. For a rectangle
    // 200 wide and 100 high, x runs from −100 to 194 and gives 22 bands. The clip cuts off what
    // sticks out.
    for (double x = r.left() - r.height(); x < r.right(); x += stripe, ++i) {
        const QPolygonF band{QPointF(x, r.bottom()), QPointF(x + stripe, r.bottom()),
            QPointF(x + stripe + r.height(), r.top()), QPointF(x + r.height(), r.top())};
        p.setPen(Qt::NoPen);
        p.setBrush(colours[i % colours.size()]);
        p.drawPolygon(band);
    }
    p.restore();
}

} // namespace

El GlassGallery::body(const RenderContext&) const
{
    const GlucoseFeed steady = galleryFeed(DemoScenario::steady, now);
    const GlucoseFeed falling = galleryFeed(DemoScenario::fallingLow, now);
    // The visible title is upper-cased, while heading also gets the name as written.
    const auto column = [&](const QString& name, std::vector<El> widgets) {
        return vstack(HAlign::leading, 12,
            {heading(text(name.toUpper(), font(TextStyle::caption, FontWeight::bold).withTracking(0.6),
                         ink(ForegroundStyle::primary, 0.7)),
                 name),
                background(padding(vstack(HAlign::leading, 12,
                                       {hstack(VAlign::top, 16, std::move(widgets)), embed(PillSample(steady))}),
                               12),
                    paintStripes)});
    };
    const El glass = column(QStringLiteral("Liquid Glass"),
        {embed(SmallWidgetSample(steady, now)), embed(MediumWidgetSample(falling, now))});
    // The override works on a copy of the context and covers the whole column, its pill included.
    // The glass column keeps the context the page was given.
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
