/*
 * Words the texts about the desktop widget so that they promise only what the window system lets
 * the application do. A caller takes the placement from currentPlacement() and passes it to the
 * other functions. These look at nothing but their arguments, so either wording can be had on any
 * system.
 */
#include "FeatureSettings/Panes/WidgetPaneText.h"

#include "CorlaDesign/Widgets/WindowSystem.h"

namespace FeatureSettings::WidgetPaneText {

Placement currentPlacement()
{
    // Anything that is not Wayland counts as placed by the application.
    return corla::widgets::runsOnWayland() ? Placement::byCompositor : Placement::byApplication;
}

QString showSubtitle(Placement placement)
{
    if (placement == Placement::byCompositor) {
        return QStringLiteral("The latest reading in a small window on your desktop.");
    }
    return QStringLiteral("The latest reading in a small window you can place anywhere.");
}

QString optionsFooter(Placement placement)
{
    // Shared by both placements. The sentences added below begin with a space because they are
    // joined straight onto it.
    const QString clicks
        = QStringLiteral("Click the widget to cycle through the value, the trend and the last 12 hours.");
    if (placement == Placement::byCompositor) {
        return clicks
            + QStringLiteral(" Drag it to move it. On Wayland the desktop chooses where it opens, so its "
                             "place is not kept.");
    }
    return clicks + QStringLiteral(" Drag it anywhere on the desktop.");
}

std::optional<QString> keepOnTopSubtitle(Placement placement, CorlaEngine::WidgetLevel level)
{
    // Tested before the level, so under Wayland both levels give the same text. The level matters
    // only when the application does the stacking.
    if (placement == Placement::byCompositor) {
        // Whatever the setting, the compositor stacks the window as it likes.
        return QStringLiteral("On Wayland the desktop decides whether the widget stays above your windows. This "
                              "setting applies under X11.");
    }
    if (level == CorlaEngine::WidgetLevel::floating) {
        return std::nullopt;
    }
    return QStringLiteral("The widget sits on the desktop, behind your windows.");
}

QString onboardingCardSubtitle(Placement placement)
{
    // The freedom to place the window is mentioned only where the application controls it.
    if (placement == Placement::byCompositor) {
        return QStringLiteral("A small window on your desktop.");
    }
    return QStringLiteral("A small window you can place anywhere.");
}

} // namespace FeatureSettings::WidgetPaneText
