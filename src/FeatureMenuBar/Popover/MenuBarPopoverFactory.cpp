#include "FeatureMenuBar/Popover/MenuBarPopoverFactory.h"

#include "FeatureMenuBar/StatusItem/MenuBarController.h"

#include <QPointer>

namespace FeatureMenuBar {

std::unique_ptr<MenuBarPanel> makeMenuBarPopover(const CorlaEngine::GlucoseStore& store,
                                                 const CorlaEngine::AppSettings& settings,
                                                 MenuBarController& controller,
                                                 Platform::AppearanceSource* appearance,
                                                 std::optional<corla::RenderContext> context)
{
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
    auto panel = std::make_unique<MenuBarPanel>(popover);
    panel->setContentCornerRadius(MenuBarPopover::cornerRadius);
    panel->onOpaqueChanged = [popover](bool opaque) { popover->setOpaqueBackground(opaque); };
    controller.setPopover(panel.get());
    return panel;
}

MenuBarPopover* popoverOf(const MenuBarPanel& panel)
{
    return panel.findChild<MenuBarPopover*>();
}

} // namespace FeatureMenuBar
