#pragma once

#include <functional>

namespace FeatureDashboard {

/// What the application lets the dashboard ask of it. Each runs on the main thread.
struct DashboardActions {
    /// Opens the settings window.
    std::function<void()> openSettings;
    /// Starts signing in (the account settings once onboarding was completed, else the
    /// onboarding window).
    std::function<void()> signIn;
    /// Switches demo mode on.
    std::function<void()> startDemo;
    /// Shows (true) or hides (false) the desktop widget.
    std::function<void(bool)> setWidgetVisible;
};

/// Runs an action when it is set.
inline void run(const std::function<void()>& action)
{
    if (action) {
        action();
    }
}

} // namespace FeatureDashboard
