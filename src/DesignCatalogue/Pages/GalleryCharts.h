#pragma once

// The chart pages (full, host header, at rest, without readings, compact, sparkline) and the
// sample surfaces they are shown in: a popover-sized card and the small and medium widgets.

#include "CorlaCore/GlucoseFeed.h"
#include "CorlaDesign/Views/StatusChip.h"
#include "DesignCatalogue/Support/GallerySupport.h"

#include <optional>
#include <vector>

namespace corla {

struct FullChartGallery : GalleryView<FullChartGallery> {
    double hours = 12;
    GlucoseUnit unit = GlucoseUnit::mgdL;
    Date now = 0;
    double hoverMinutesAgo = 0;

    FullChartGallery(double hours, GlucoseUnit unit, Date now, double hoverMinutesAgo)
        : hours(hours), unit(unit), now(now), hoverMinutesAgo(hoverMinutesAgo)
    {
    }
    /// "Last 12 Hours": the hours as a whole number.
    static QString title(double hours);
    kit::El body(const RenderContext& context) const;
};

struct HostHeaderChartCard : GalleryView<HostHeaderChartCard> {
    static constexpr std::array<int, 4> spans{3, 6, 12, 24};

    double hours = 24;
    Date now = 0;
    std::optional<double> selectedMinutesAgo;

    HostHeaderChartCard(double hours, Date now, std::optional<double> selectedMinutesAgo)
        : hours(hours), now(now), selectedMinutesAgo(selectedMinutesAgo)
    {
    }
    /// The reading of `history` inside the window nearest the selected time (the first of
    /// equally near ones); none without a selection or without a reading in the window.
    static std::optional<GlucoseReading> selectedReading(const std::vector<GlucoseReading>& history, Date now,
        double hours, std::optional<double> selectedMinutesAgo);
    kit::El body(const RenderContext& context) const;
};

struct IdleChartGallery : GalleryView<IdleChartGallery> {
    Date now = 0;
    explicit IdleChartGallery(Date now) : now(now) {}
    kit::El body(const RenderContext& context) const;
};

struct EmptyChartGallery : GalleryView<EmptyChartGallery> {
    Date now = 0;
    explicit EmptyChartGallery(Date now) : now(now) {}
    kit::El body(const RenderContext& context) const;
};

struct CompactChartGallery : GalleryView<CompactChartGallery> {
    Date now = 0;
    explicit CompactChartGallery(Date now) : now(now) {}
    kit::El body(const RenderContext& context) const;
};

struct SparklineGallery : GalleryView<SparklineGallery> {
    Date now = 0;
    explicit SparklineGallery(Date now) : now(now) {}
    kit::El body(const RenderContext& context) const;
};

/// A feed whose last reading was long ago: `quiet` readings over `hours` ending with an anchor
/// reading of `mgdL`, 60 s before `anchorTime`, fetched at `now`.
struct GalleryOldFeed {
    std::vector<GlucoseReading> history;
    GlucoseFeed feed;
    static GalleryOldFeed make(Date now, Date anchorTime, double mgdL, double hours);
};

/// What every sample surface derives from its feed at `now`.
struct SampleFacts {
    std::optional<GlucoseReading> current;
    TargetRange targetRange;
    bool fresh = false;
    std::vector<GlucoseReading> chartReadings;
    std::optional<double> change;

    static SampleFacts make(const GlucoseFeed& feed, Date now, const std::optional<std::vector<GlucoseReading>>& history,
        GalleryHistoryShape shape, double hours);
};

struct CompactPopoverSample : GalleryView<CompactPopoverSample> {
    static constexpr double width = 360;
    enum class Header { paused, fresh, notCurrent };

    GlucoseFeed feed;
    Date now = 0;
    std::optional<double> hoverMinutesAgo;
    std::optional<std::vector<GlucoseReading>> history;
    std::optional<StatusChipKind> pausedChip;

    CompactPopoverSample(GlucoseFeed feed, Date now, std::optional<double> hoverMinutesAgo,
        std::optional<std::vector<GlucoseReading>> history = std::nullopt,
        std::optional<StatusChipKind> pausedChip = std::nullopt)
        : feed(std::move(feed)), now(now), hoverMinutesAgo(hoverMinutesAgo), history(std::move(history)),
          pausedChip(pausedChip)
    {
    }
    SampleFacts facts() const;
    Header header() const;
    kit::El body(const RenderContext& context) const;
};

struct SmallWidgetSample : GalleryView<SmallWidgetSample> {
    static constexpr double side = 170;

    GlucoseFeed feed;
    Date now = 0;
    std::optional<std::vector<GlucoseReading>> history;

    SmallWidgetSample(GlucoseFeed feed, Date now, std::optional<std::vector<GlucoseReading>> history = std::nullopt)
        : feed(std::move(feed)), now(now), history(std::move(history))
    {
    }
    SampleFacts facts() const;
    kit::El body(const RenderContext& context) const;
};

struct MediumWidgetSample : GalleryView<MediumWidgetSample> {
    static constexpr double width = 360;
    static constexpr double height = 170;

    GlucoseFeed feed;
    Date now = 0;
    std::optional<std::vector<GlucoseReading>> history;

    MediumWidgetSample(GlucoseFeed feed, Date now, std::optional<std::vector<GlucoseReading>> history = std::nullopt)
        : feed(std::move(feed)), now(now), history(std::move(history))
    {
    }
    SampleFacts facts() const;
    kit::El body(const RenderContext& context) const;
};

} // namespace corla
