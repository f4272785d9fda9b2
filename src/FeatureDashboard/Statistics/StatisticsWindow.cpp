/*
 * Works out which statistics periods a history can fill and which of them is shown for a choice,
 * and stores the choice as its length in days. The fallback in effectiveStatisticsWindow depends
 * on the shortest-first order that offeredStatisticsWindows produces. Loading accepts exactly the
 * integer type that saving writes.
 */
#include "FeatureDashboard/Statistics/StatisticsWindow.h"

#include <string>
#include <variant>

namespace FeatureDashboard {

QString title(StatisticsWindow window)
{
    switch (window) {
    case StatisticsWindow::day: return QStringLiteral("Last 24 hours");
    case StatisticsWindow::week: return QStringLiteral("Last 7 days");
    case StatisticsWindow::fortnight: return QStringLiteral("Last 14 days");
    }
    return QStringLiteral("Last 24 hours");
}

QString shortTitle(StatisticsWindow window)
{
    switch (window) {
    case StatisticsWindow::day: return QStringLiteral("24 h");
    case StatisticsWindow::week: return QStringLiteral("7 d");
    case StatisticsWindow::fortnight: return QStringLiteral("14 d");
    }
    return QStringLiteral("24 h");
}

std::vector<StatisticsWindow> offeredStatisticsWindows(std::optional<Date> since, Date until)
{
    const double span = since ? until - *since : 0.0;
    std::vector<StatisticsWindow> offered;
    // A history of 10 days, 864,000 s, passes the week's limit of 574,560 s but not the
    // fortnight's 1,149,120 s, so day and week are offered.
    for (StatisticsWindow window : allStatisticsWindows) {
        // A span that is not a number offers only the day, like an empty history.
        if (window == StatisticsWindow::day || span >= offeredFromSpan(window)) {
            offered.push_back(window);
        }
    }
    return offered;
}

StatisticsWindow effectiveStatisticsWindow(StatisticsWindow chosen, const std::vector<StatisticsWindow>& offered)
{
    for (StatisticsWindow window : offered) {
        if (window == chosen) {
            return chosen;
        }
    }
    // Searched from the longest down: a fortnight chosen while day and week are offered gives the
    // week.
    for (auto it = offered.rbegin(); it != offered.rend(); ++it) {
        if (rawValue(*it) < rawValue(chosen)) {
            return *it;
        }
    }
    return StatisticsWindow::day;
}

StatisticsWindow loadStatisticsWindow(const CorlaEngine::SettingsStorage& defaults)
{
    const auto stored = defaults.object(std::string(statisticsWindowKey));
    if (!stored) {
        return StatisticsWindow::day;
    }
    if (const auto* integer = std::get_if<std::int64_t>(&*stored)) {
        return statisticsWindowFromRawValue(*integer).value_or(StatisticsWindow::day);
    }
    return StatisticsWindow::day;
}

void saveStatisticsWindow(CorlaEngine::SettingsStorage& defaults, StatisticsWindow window)
{
    // Loading reads nothing but std::int64_t; a value stored as another type would come back as
    // the day.
    defaults.set(CorlaEngine::SettingsValue(static_cast<std::int64_t>(rawValue(window))), std::string(statisticsWindowKey));
}

} // namespace FeatureDashboard
