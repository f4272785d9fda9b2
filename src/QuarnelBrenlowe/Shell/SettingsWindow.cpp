#include "QuarnelBrenlowe/Shell/SettingsWindow.h"

#include "CorlaDesign/Accessibility/AccessibleRoles.h"
#include "FeatureSettings/SettingsView.h"
#include "QuarnelBrenlowe/AppModel.h"
#include "QuarnelBrenlowe/Shell/ShellSurfaceArt.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

namespace QuarnelBrenlowe {

SettingsWindow::SettingsWindow(AppModel& model, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(title);
    // A window to screen readers (a frame), as the dashboard is, not a bare panel.
    corla::setAccessibleRole(this, QAccessible::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window takes the size of the shown pane; the user does not resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    const QPointer<AppModel> guarded(&model);
    view_ = new FeatureSettings::SettingsView(
        model.store(), model.account(), model.notifications(), QImage(),
        [guarded] {
            if (guarded) {
                guarded->setFollowing(guarded->preferredFollowing(), false);
            }
        },
        surfaceArt(), this);
    layout->addWidget(view_);
    view_->theme().setContext(AppModel::systemSurroundings());
    view_->theme().setAppearanceSource(model.appearance());
    view_->setSelectedPane(model.settingsPane());
    connect(view_, &FeatureSettings::SettingsView::selectedPaneChanged, &model, &AppModel::setSettingsPane);
    connect(&model, &AppModel::settingsPaneChanged, view_,
            [this, guarded] {
                if (guarded) {
                    view_->setSelectedPane(guarded->settingsPane());
                }
            });
    auto* closeShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(closeShortcut, &QShortcut::activated, this, &QWidget::close);
}

void SettingsWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape arrives here only when nothing inside took it. A window shortcut would be
    // tried first, and also while an open drop-down list has the keys: it would close the
    // whole window where the person meant to close the list.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

SettingsWindow::~SettingsWindow() = default;

} // namespace QuarnelBrenlowe
