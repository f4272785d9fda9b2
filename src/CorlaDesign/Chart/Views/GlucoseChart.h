#pragma once

#include "CorlaCore/GlucoseReading.h"
#include "CorlaDesign/Chart/Model/ChartStyle.h"
#include "CorlaDesign/Chart/Views/GlucoseChartBody.h"
#include "CorlaDesign/Chart/Model/GlucoseChartModel.h"
#include "CorlaDesign/Rendering/ReadingView.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace corla {

/// The glucose chart every surface places: readings against the target band over a span of
/// time ending at an instant, in a full, compact or sparkline style, with a selectable
/// reading. A value: it owns no data, does no input or output, and builds its model on every
/// render. With no instant (`now`) it draws for the context's moment and asks to be redrawn
/// when the newest reading's age turns a whole minute (every clock minute without readings).
///
/// Readings carry the service's dates; the chart draws each at its local date (the date
/// minus the context's service clock offset), the instant the hero reading uses. Selected
/// and highlighted dates are readings' own dates.
struct GlucoseChart {
    using Style = ChartStyle;
    using CalloutPlacement = ChartCalloutPlacement;

    /// A selection the caller owns: read and written by hover and keys.
    struct SelectionBinding {
        std::function<std::optional<Date>()> get;
        std::function<void(std::optional<Date>)> set;
    };

    std::vector<GlucoseReading> readings;
    TargetRange targetRange;
    GlucoseUnit unit = GlucoseUnit::mgdL;
    TimeInterval window = 3 * 3600;
    Style style = Style::full;
    std::optional<Date> now;
    std::optional<QString> title;
    /// Selected while nothing is hovered (without a binding).
    std::optional<Date> highlightedDate;
    std::optional<SelectionBinding> selection;
    CalloutPlacement callout = CalloutPlacement::lane;
    bool latestIsCurrent = true;
    /// Classifies values into bands; empty uses the target range's own classification.
    GlucoseChartModel::StatusFunction status;

    /// The widget's sparkline: the readings of the last `window` before `now`, callouts in
    /// the lane, the latest reading drawn as current; no title, highlight or selection.
    static GlucoseChart sparkline(std::vector<GlucoseReading> readings, const TargetRange& targetRange,
                                  GlucoseUnit unit, TimeInterval window, Date now);

    /// The height kept above the plot for the lane.
    static double laneHeight(Style style, CalloutPlacement callout) { return chartLaneHeight(style, callout); }

    /// The instant drawn for in a context.
    Date instant(const RenderContext& context) const;
    GlucoseChartModel model(const RenderContext& context) const;
    /// The body for a context, with the chart's own selection state (a reading's own date).
    GlucoseChartBody body(const RenderContext& context, std::optional<Date> localSelection) const;

    QSizeF sizeThatFits(const RenderContext& context) const;
    /// Draws with the selection resting on `highlightedDate` (or the binding's value).
    void paint(QPainter& painter, const QRectF& rect, const RenderContext& context) const;
    AccessibleText accessibility(const RenderContext& context) const;
    std::optional<Date> nextRedraw(const RenderContext& context) const;
    /// The cross-fade of the lane header and the callout.
    std::vector<AnimationChannel> animationChannels(const RenderContext& context) const;

    /// A selection in the model's dates (local) back to a reading's own date, and forth.
    static std::optional<Date> toLocal(std::optional<Date> date, const RenderContext& context);
    static std::optional<Date> toService(std::optional<Date> date, const RenderContext& context);
};

} // namespace corla
