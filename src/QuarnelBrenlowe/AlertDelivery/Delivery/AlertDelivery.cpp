#include "QuarnelBrenlowe/AlertDelivery/Delivery/AlertDelivery.h"

namespace QuarnelBrenlowe {

AlertDelivery AlertDelivery::fromServer(bool present, bool actions, bool sound, bool markup,
                                        std::optional<bool> doNotDisturb)
{
    AlertDelivery d;
    d.serverPresent = present;
    d.supportsActions = present && actions;
    d.supportsMarkup = present && markup;
    d.serverPlaysSound = present && sound;
    d.doNotDisturb = present ? doNotDisturb : std::nullopt;
    d.permission = present ? Permission::allowed : Permission::denied;
    d.showsAlerts = present;
    // No desktop offers a switch for one application's sounds that we can read, so sounds
    // count as allowed. Do-not-disturb holds the notification's own sound back, not the
    // application's: held back, a time-sensitive alert chimes by itself.
    d.playsSound = present;
    d.breaksThroughFocus = present && doNotDisturb != true;
    return d;
}

} // namespace QuarnelBrenlowe
