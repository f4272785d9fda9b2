#pragma once

#include <functional>

namespace FeatureDashboard {

/// What the application lets the dashboard ask of it. Each runs on the main thread; an
/// empty one does nothing.
struct DashboardActions {
    std::function<void()> openSettings;
    /// Starts signing in: the account settings once onboarding was completed, otherwise the
    /// onboarding window.
    std::function<void()> signIn;
    std::function<void()> startDemo;
    /// Shows (true) or hides (false) the desktop widget.
    std::function<void(bool)> setWidgetVisible;
};

} // namespace FeatureDashboard
