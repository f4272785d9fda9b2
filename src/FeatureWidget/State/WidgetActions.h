#pragma once

#include <functional>

namespace FeatureWidget {

/// What the widget may ask the application to do. Each closure runs on the main thread; an
/// empty closure does nothing. The application shell fills them.
struct WidgetActions {
    /// Bring up the dashboard window.
    std::function<void()> openDashboard;
    /// Bring up the settings window (or whatever the shell opens in its place).
    std::function<void()> openSettings;
    /// Switch the desktop widget off.
    std::function<void()> hide;

    /// Actions that do nothing.
    static WidgetActions none() { return {}; }

    void callOpenDashboard() const { call(openDashboard); }
    void callOpenSettings() const { call(openSettings); }
    void callHide() const { call(hide); }

private:
    static void call(const std::function<void()>& f)
    {
        if (f) {
            f();
        }
    }
};

} // namespace FeatureWidget
