/*
 * Places a DashboardView in a main window and ties the View menu's commands to it. The view emits
 * commandTargetChanged on each render, and the commands then update from the view's current
 * target.
 */
#include "FeatureDashboard/Window/DashboardWindow.h"

#include "CorlaDesign/Widgets/Widgets.h"
#include "FeatureDashboard/Window/DashboardCommands.h"

#include <QMenu>
#include <QMenuBar>

namespace FeatureDashboard {

DashboardWindow::DashboardWindow(CorlaEngine::GlucoseStore& store, CorlaEngine::SettingsStorage& defaults,
                                 DashboardActions actions, DashboardView::Options options, QWidget* parent)
    : QMainWindow(parent)
    , view_(new DashboardView(store, defaults, std::move(actions), std::move(options)))
{
    setCentralWidget(view_);
    setWindowTitle(dashboardWindowTitle());
    viewMenu_ = menuBar()->addMenu(QStringLiteral("&View"));
    // Returns a copy of the target as it is at the time of the call, so the commands do not depend
    // on one from an earlier render.
    commands_ = new DashboardCommands(*viewMenu_, [this]() -> std::optional<DashboardCommandTarget> {
        return view_->commandTarget();
    }, this);
    // The view's first render ran inside its constructor, before this connection existed, so only
    // later renders reach the commands through it.
    connect(view_, &DashboardView::commandTargetChanged, commands_, &DashboardCommands::update);
    // The menu bar and its menus in the window's appearance, also those the application adds.
    corla::widgets::followThemeInMenus(*menuBar(), view_->theme());
    resize(defaultSize);
}

DashboardWindow::DashboardWindow(CorlaEngine::GlucoseStore& store, CorlaEngine::SettingsStorage& defaults,
                                 DashboardActions actions, QWidget* parent)
    : DashboardWindow(store, defaults, std::move(actions), DashboardView::Options{}, parent)
{
}

DashboardWindow::~DashboardWindow() = default;

} // namespace FeatureDashboard
