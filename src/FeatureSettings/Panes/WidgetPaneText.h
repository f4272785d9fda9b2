#pragma once

#include "CorlaEngine/Settings/WidgetLevel.h"

#include <QString>

#include <optional>

// The texts about the desktop widget's place and level, in the Widget pane and the
// onboarding. They say what those settings do under the window system the application runs
// on: under X11 the application places the widget and keeps it above or below other windows;
// as a native Wayland client the compositor decides both and never says where the widget is.
namespace FeatureSettings::WidgetPaneText {

enum class Placement {
    /// The application places its windows and sets their level (X11).
    byApplication,
    /// The compositor does (native Wayland).
    byCompositor,
};

/// The window system the application runs on now.
Placement currentPlacement();

/// The subtitle of "Show desktop widget".
QString showSubtitle(Placement placement);
/// The footer of the widget's options.
QString optionsFooter(Placement placement);
/// The subtitle of "Keep on top of other windows" (none: no subtitle).
std::optional<QString> keepOnTopSubtitle(Placement placement, CorlaEngine::WidgetLevel level);
/// The onboarding card's line under "Desktop widget".
QString onboardingCardSubtitle(Placement placement);

} // namespace FeatureSettings::WidgetPaneText
