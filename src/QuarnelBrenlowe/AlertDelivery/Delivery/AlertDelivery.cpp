#include "QuarnelBrenlowe/AlertDelivery/Delivery/AlertDelivery.h"

namespace QuarnelBrenlowe {

AlertDelivery AlertDelivery::fromServer(bool present, bool actions, bool sound, bool markup,
                                        std::optional<bool> doNotDisturb)
{
    AlertDelivery d;
    d.serverPresent = present;
    d.supportsActions = present && actions;
    d.supportsMarkup = present && markup;
    d.doNotDisturb = present ? doNotDisturb : std::nullopt;
    d.permission = present ? Permission::allowed : Permission::denied;
    d.showsAlerts = present;
    d.playsSound = present && sound && doNotDisturb != true;
    d.breaksThroughFocus = present && doNotDisturb != true;
    return d;
}

} // namespace QuarnelBrenlowe
