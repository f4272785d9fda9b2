#pragma once

#include "FeatureDashboard/Window/DashboardView.h"

#include <QMainWindow>

namespace FeatureDashboard {

class DashboardCommands;

/// The dashboard window: the dashboard view with the View menu of its commands, titled
/// "Quarnel Brenlowe". The application opens one through its scene router.
class DashboardWindow final : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{720, 860};

    DashboardWindow(CorlaEngine::GlucoseStore& store, CorlaEngine::SettingsStorage& defaults, DashboardActions actions,
                    DashboardView::Options options, QWidget* parent = nullptr);
    DashboardWindow(CorlaEngine::GlucoseStore& store, CorlaEngine::SettingsStorage& defaults, DashboardActions actions,
                    QWidget* parent = nullptr);
    ~DashboardWindow() override;

    DashboardView& view() const { return *view_; }
    DashboardCommands& commands() const { return *commands_; }
    /// The window's View menu (its dashboard commands first); the application adds its own.
    QMenu* viewMenu() const { return viewMenu_; }

private:
    DashboardView* view_;
    DashboardCommands* commands_;
    QMenu* viewMenu_;
};

} // namespace FeatureDashboard
