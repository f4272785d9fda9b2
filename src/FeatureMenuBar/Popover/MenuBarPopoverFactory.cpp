/*
 * Assembles the popover widget, its command route and its panel, and registers the result with the
 * controller. Both makers go through buildPanel: one runs it at once and registers the panel
 * itself, the other puts it in a closure for LazyPopover and registers the lazy object. The
 * popover holds the store and the settings by reference, so both must outlive whatever is built
 * here.
 */
#include "FeatureMenuBar/Popover/MenuBarPopoverFactory.h"

#include "FeatureMenuBar/StatusItem/MenuBarController.h"

#include <QPointer>

namespace FeatureMenuBar {

namespace {

std::unique_ptr<MenuBarPanel> buildPanel(const CorlaEngine::GlucoseStore& store, const CorlaEngine::AppSettings& settings,
                                         MenuBarController& controller, Platform::AppearanceSource* appearance,
                                         std::optional<corla::RenderContext> context)
{
    // Commands reach the controller through a guarded pointer, which turns null when the
    // controller is destroyed; a command sent after that is dropped.
    QPointer<MenuBarController> owner(&controller);
    auto* popover = new MenuBarPopover(store, settings, controller.popoverModel(), [owner](PopoverCommand command) {
        if (owner) {
            owner->perform(command);
        }
    });
    if (!context) {
        context.emplace();
        context->locale = QLocale();
    }
    popover->setContext(*context);
    if (appearance) {
        popover->setAppearanceSource(appearance);
    }
    // The popover is made without a parent, so the panel has to take it in: popoverOf finds it by
    // searching the panel's children.
    auto panel = std::make_unique<MenuBarPanel>(popover);
    panel->setContentCornerRadius(MenuBarPopover::cornerRadius);
    panel->onOpaqueChanged = [popover](bool opaque) { popover->setOpaqueBackground(opaque); };
    return panel;
}

} // namespace

std::unique_ptr<MenuBarPanel> makeMenuBarPopover(const CorlaEngine::GlucoseStore& store,
                                                 const CorlaEngine::AppSettings& settings,
                                                 MenuBarController& controller,
                                                 Platform::AppearanceSource* appearance,
                                                 std::optional<corla::RenderContext> context)
{
    auto panel = buildPanel(store, settings, controller, appearance, std::move(context));
    // The controller gets a plain pointer, while ownership goes back to the caller.
    controller.setPopover(panel.get());
    return panel;
}

std::unique_ptr<LazyPopover> makeLazyMenuBarPopover(const CorlaEngine::GlucoseStore& store,
                                                    const CorlaEngine::AppSettings& settings,
                                                    MenuBarController& controller,
                                                    Platform::AppearanceSource* appearance,
                                                    std::function<corla::RenderContext()> context, int keepMs)
{
    auto lazy = std::make_unique<LazyPopover>(
        [&store, &settings, &controller, appearance, context = std::move(context)] {
            // This runs at each building, not here, so the captured references and the appearance
            // pointer must still be valid then. An empty context function yields no context, and
            // buildPanel falls back to its default.
            return buildPanel(store, settings, controller, appearance,
                              context ? std::optional(context()) : std::nullopt);
        },
        keepMs);
    controller.setPopover(lazy.get());
    return lazy;
}

MenuBarPopover* popoverOf(const MenuBarPanel& panel)
{
    return panel.findChild<MenuBarPopover*>();
}

} // namespace FeatureMenuBar
