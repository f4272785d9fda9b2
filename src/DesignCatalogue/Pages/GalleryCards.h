#pragma once

// The card pages: statistics, chips and banners, empty states, sensor life and increased
// contrast.

#include "CorlaCore/GlucoseStatistics.h"
#include "CorlaCore/SensorInfo.h"
#include "CorlaDesign/Chart/Views/TimeInRangeBar.h"
#include "DesignCatalogue/Support/GallerySupport.h"

#include <optional>
#include <vector>

namespace corla {

/// The time-in-range bar at the width it is offered (its ideal width where none is).
kit::El timeInRangeBar(TimeInRangeBar bar);

struct StatisticsGallery : GalleryView<StatisticsGallery> {
    Date now = 0;

    explicit StatisticsGallery(Date now) : now(now) {}

    /// The three statistics of the page, computed time-weighted over windows ending at now.
    struct Samples {
        TargetRange targetRange;
        std::optional<GlucoseStatistics> day;
        std::optional<GlucoseStatistics> fourteenDays;
        std::optional<GlucoseStatistics> newSensor;
    };
    Samples samples() const;
    /// Statistics over `seconds` before now with the catalogue's expected spacing.
    static std::optional<GlucoseStatistics> statistics(
        const std::vector<GlucoseReading>& readings, const TargetRange& range, Date now, TimeInterval seconds);
    /// The readings dated no earlier than `seconds` before now, in their order.
    static std::vector<GlucoseReading> since(const std::vector<GlucoseReading>& readings, Date now, TimeInterval seconds);
    /// The page for given statistics (what the page draws from them).
    static kit::El page(const Samples& samples, const RenderContext& context);
    kit::El body(const RenderContext& context) const;
};

struct ChipsAndBannersGallery : GalleryView<ChipsAndBannersGallery> {
    kit::El body(const RenderContext& context) const;
};

struct EmptyStatesGallery : GalleryView<EmptyStatesGallery> {
    kit::El body(const RenderContext& context) const;
};

struct SensorLifeGallery : GalleryView<SensorLifeGallery> {
    Date now = 0;

    explicit SensorLifeGallery(Date now) : now(now) {}

    enum class Sample { middle, warmingUp, lastDay, justEnded, endedADayAgo, fifteenDay, undated };
    static std::string standardSerial();
    static std::string secondSerial();
    /// The sample sensor at the page's moment.
    SensorInfo sensor(Sample sample) const;
    kit::El body(const RenderContext& context) const;
};

struct IncreaseContrastGallery : GalleryView<IncreaseContrastGallery> {
    Date now = 0;

    explicit IncreaseContrastGallery(Date now) : now(now) {}
    kit::El body(const RenderContext& context) const;
};

} // namespace corla
