/*
 * Gathers what the View menu needs from the phase, the refresh availability and the settings into
 * one snapshot, with callbacks for the changes.
 */
#include "FeatureDashboard/Model/DashboardCommandTarget.h"

#include "CorlaEngine/Settings/AppSettings.h"

#include <QPointer>

namespace FeatureDashboard {

DashboardCommandTarget commandTarget(const CorlaEngine::ConnectionPhase& phase, const RefreshAvailability& availability,
                                     bool hasReading, CorlaEngine::AppSettings& settings,
                                     const DashboardActions& actions, std::function<void()> refresh)
{
    DashboardCommandTarget target;
    target.canRefresh =
        !phase.isSignedOut() && !phase.isConnecting() && availability.isEnabled && !availability.isBusy;
    target.refresh = std::move(refresh);
    // Live alone is not enough: contentPhase can report it without a reading, and then no chart is
    // shown.
    if (phase.isLive() && hasReading) {
        target.chartSpan = settings.chartSpan();
    }
    // The callback may outlive the settings; QPointer becomes null when they are destroyed, which
    // turns the call into a no-op.
    QPointer<CorlaEngine::AppSettings> weakSettings(&settings);
    target.setChartSpan = [weakSettings](CorlaEngine::ChartSpan span) {
        if (weakSettings) {
            weakSettings->setChartSpan(span);
        }
    };
    target.isWidgetVisible = settings.showsFloatingWidget();
    target.setWidgetVisible = actions.setWidgetVisible;
    return target;
}

} // namespace FeatureDashboard
