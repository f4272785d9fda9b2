#pragma once

#include "CorlaEngine/Settings/ChartSpan.h"
#include "CorlaEngine/Store/ConnectionPhase.h"
#include "FeatureDashboard/Model/DashboardActions.h"
#include "FeatureDashboard/Model/DashboardRefresh.h"

#include <functional>
#include <optional>

namespace CorlaEngine {
class AppSettings;
}

namespace FeatureDashboard {

/// What the View menu's dashboard commands act on: the focused dashboard window publishes
/// one; with none every command is disabled. The actions run on the main thread.
struct DashboardCommandTarget {
    /// A manual refresh may start now.
    bool canRefresh = false;
    std::function<void()> refresh;
    /// The span the chart shows; none while no chart is shown.
    std::optional<CorlaEngine::ChartSpan> chartSpan;
    std::function<void(CorlaEngine::ChartSpan)> setChartSpan;
    bool isWidgetVisible = false;
    std::function<void(bool)> setWidgetVisible;
};

/// The target of a dashboard window in `phase` (the content phase it shows). `hasReading`:
/// the store has a latest reading, so the content's chart is shown. The chart-span action
/// writes the settings while they live.
DashboardCommandTarget commandTarget(const CorlaEngine::ConnectionPhase& phase, const RefreshAvailability& availability,
                                     bool hasReading, CorlaEngine::AppSettings& settings,
                                     const DashboardActions& actions, std::function<void()> refresh);

} // namespace FeatureDashboard
