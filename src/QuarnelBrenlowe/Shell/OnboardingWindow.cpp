/*
 * Hosts the onboarding view in a window of fixed width and tells the model when it opens and ends.
 * The view gets two callbacks: one applies the model's preferred following, the other closes the
 * window and shows the dashboard. Showing sets a flag, and both the close event and the destructor
 * go through closed(), which clears it, so the model hears of one end for each opening.
 */
#include "FeatureBranding/AppIcon/AppIconRenderer.h"
#include "QuarnelBrenlowe/Shell/OnboardingWindow.h"

#include "CorlaDesign/Accessibility/AccessibleRoles.h"
#include "FeatureSettings/OnboardingView.h"
#include "QuarnelBrenlowe/AppModel.h"
#include "QuarnelBrenlowe/Shell/ShellSurfaceArt.h"

#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace QuarnelBrenlowe {

OnboardingWindow::OnboardingWindow(AppModel& model, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , model_(model)
{
    setWindowTitle(title);
    // A window to screen readers (a frame), as the dashboard is, not a bare panel.
    corla::setAccessibleRole(this, QAccessible::Window);
    // An accepted close deletes the window, so it must live on the heap, and a pointer kept
    // elsewhere has to notice the deletion.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<AppModel> guarded(&model);
    view_ = new FeatureSettings::OnboardingView(
        model.onboardingStore(), model.account(), model.notifications(), FeatureBranding::AppIconRenderer::image(128),
        surfaceArt(),
        [guarded] {
            if (guarded) {
                guarded->setFollowing(guarded->preferredFollowing(), false);
            }
        },
        [guarded, self = QPointer<OnboardingWindow>(this)] {
            // Finishing closes the window, then the dashboard opens.
            if (self) {
                // Qt defers the deletion to the event loop, so the window still exists when
                // close() returns; by then closeEvent() has told the model.
                self->close();
            }
            if (guarded) {
                guarded->showDashboard();
            }
        },
        this);
    layout->addWidget(view_);
    // The content decides the size; the user cannot make it larger.
    setMinimumSize(FeatureSettings::OnboardingView::width, FeatureSettings::OnboardingView::minimumHeight);
    setMaximumWidth(FeatureSettings::OnboardingView::width);
    resize(view_->sizeHint());
    // Opens centred on the screen.
    if (QScreen* display = screen()) {
        move(display->availableGeometry().center() - rect().center());
    }
}

OnboardingWindow::~OnboardingWindow()
{
    // Covers a window destroyed without a close event, for example by its parent; the model must
    // therefore outlive the window.
    closed();
}

void OnboardingWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    open_ = true;
    model_.setOnboardingOpen(true);
}

void OnboardingWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    closed();
}

void OnboardingWindow::closed()
{
    if (open_) {
        // Cleared before the call, so a close that comes back here meanwhile, or the destructor
        // later, does not tell the model again.
        open_ = false;
        model_.onboardingDidClose();
    }
}

} // namespace QuarnelBrenlowe
