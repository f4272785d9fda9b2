#pragma once

#include "FeatureMenuBar/Popover/LazyPopover.h"
#include "FeatureMenuBar/Popover/MenuBarPanel.h"
#include "FeatureMenuBar/Popover/MenuBarPopover.h"

#include <functional>
#include <memory>
#include <optional>

namespace CorlaEngine {
class AppSettings;
class GlucoseStore;
} // namespace CorlaEngine

namespace FeatureMenuBar {

class MenuBarController;

/// Builds the popover once, in its panel, around the controller's model, and hands the panel
/// to the controller as its presenter: every command of the popover goes to the controller
/// while it exists. Without a context the popover draws in the system's locale and time
/// zone; the appearance follows `appearance` when given. The caller keeps the panel and must let it outlive the controller's use
/// of it (destroy the controller first, or give it `setPopover(nullptr)`).
std::unique_ptr<MenuBarPanel> makeMenuBarPopover(const CorlaEngine::GlucoseStore& store,
                                                 const CorlaEngine::AppSettings& settings,
                                                 MenuBarController& controller,
                                                 Platform::AppearanceSource* appearance = nullptr,
                                                 std::optional<corla::RenderContext> context = std::nullopt);

/// The same popover built only when it first shows and let go a while after it closes (see
/// `LazyPopover`); the context is asked for at each building. The lazy popover becomes the
/// controller's presenter; the same lifetime rule holds for it.
std::unique_ptr<LazyPopover> makeLazyMenuBarPopover(const CorlaEngine::GlucoseStore& store,
                                                    const CorlaEngine::AppSettings& settings,
                                                    MenuBarController& controller,
                                                    Platform::AppearanceSource* appearance,
                                                    std::function<corla::RenderContext()> context,
                                                    int keepMs = LazyPopover::defaultKeepMs);

/// The popover inside a panel made by `makeMenuBarPopover`.
MenuBarPopover* popoverOf(const MenuBarPanel& panel);

} // namespace FeatureMenuBar
