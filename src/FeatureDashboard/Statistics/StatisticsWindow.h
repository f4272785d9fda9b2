#pragma once

#include "CorlaCore/Date.h"
#include "CorlaEngine/Settings/SettingsStorage.h"

#include <QString>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace FeatureDashboard {

using corla::Date;

/// The period the dashboard's statistics cover. The raw value is the length in days; it is
/// also the identity and what is stored.
enum class StatisticsWindow { day = 1, week = 7, fortnight = 14 };

/// Every period, shortest first: also the order of the period control's segments.
inline constexpr std::array<StatisticsWindow, 3> allStatisticsWindows{
    StatisticsWindow::day, StatisticsWindow::week, StatisticsWindow::fortnight};

constexpr int rawValue(StatisticsWindow window) { return static_cast<int>(window); }
constexpr int id(StatisticsWindow window) { return rawValue(window); }
/// Seconds.
constexpr double duration(StatisticsWindow window) { return rawValue(window) * 86'400.0; }
/// The history must reach back this far (95 % of the period) before the period is offered;
/// the shortest period is always offered.
constexpr double offeredFromSpan(StatisticsWindow window)
{
    return window == StatisticsWindow::day ? 0.0 : static_cast<double>(rawValue(window) * 86'400 * 95 / 100);
}
/// Only 1, 7 and 14 make a period.
constexpr std::optional<StatisticsWindow> statisticsWindowFromRawValue(long long raw)
{
    for (StatisticsWindow window : allStatisticsWindows) {
        if (rawValue(window) == raw) {
            return window;
        }
    }
    return std::nullopt;
}

/// "Last 24 hours", "Last 7 days", "Last 14 days".
QString title(StatisticsWindow window);
/// "24 h", "7 d", "14 d".
QString shortTitle(StatisticsWindow window);

/// The periods the history can fill, shortest first: the span runs from the oldest stored
/// reading (`since`, on the service clock as stored; none for an empty history) to `until`.
std::vector<StatisticsWindow> offeredStatisticsWindows(std::optional<Date> since, Date until);
/// The period shown for a choice: the choice when offered, else the longest offered period
/// shorter than it (the choice itself is kept, so it returns once the history has grown).
StatisticsWindow effectiveStatisticsWindow(StatisticsWindow chosen, const std::vector<StatisticsWindow>& offered);

/// The user-default key that keeps the chosen period across windows and launches.
inline constexpr std::string_view statisticsWindowKey = "DashboardStatisticsWindow";
/// The stored choice; a missing key or any value that is no period gives `day`.
StatisticsWindow loadStatisticsWindow(const CorlaEngine::SettingsStorage& defaults);
void saveStatisticsWindow(CorlaEngine::SettingsStorage& defaults, StatisticsWindow window);

} // namespace FeatureDashboard
