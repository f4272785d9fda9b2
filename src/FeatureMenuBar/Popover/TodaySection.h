#pragma once

#include "CorlaCore/GlucoseStatistics.h"
#include "CorlaCore/SensorInfo.h"
#include "CorlaCore/TargetRange.h"
#include "CorlaDesign/Foundation/Typography.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <optional>

namespace CorlaEngine {
class GlucoseStore;
}

namespace FeatureMenuBar {

/// The time in range since local midnight, and the sensor's remaining life when the followed
/// person has a sensor.
struct TodaySection {
    std::optional<corla::GlucoseStatistics> statistics;
    corla::TargetRange targetRange;
    corla::GlucoseUnit unit = corla::GlucoseUnit::mgdL;
    std::optional<corla::SensorInfo> sensor;
    /// The moment drawn for, local.
    corla::Date now = 0;
    double width = 328;

    /// The statistics from the start of `now`'s day in `timeZone` to `now`.
    /// `serviceClockOffset`: the service's clock minus ours; readings are stamped on the
    /// service's clock, so the day ends at `now` plus the offset on their scale.
    static TodaySection make(const CorlaEngine::GlucoseStore& store, corla::Date now, const QTimeZone& timeZone,
                             double serviceClockOffset = 0);
    /// The start of the local day of `now`.
    static corla::Date startOfDay(corla::Date now, const QTimeZone& timeZone);

    QSizeF sizeThatFits(const corla::RenderContext& context) const;
    void paint(QPainter& painter, const QRectF& rect, const corla::RenderContext& context) const;
    corla::AccessibleText accessibility(const corla::RenderContext& context) const;
};

/// A section's title: caption, semibold, secondary.
corla::CorlaFont sectionTitleFont();

} // namespace FeatureMenuBar
