#pragma once

#include "Platform/Session/LogindPowerEvents.h"
#include "Platform/Session/NetworkReachability.h"
#include "QuarnelBrenlowe/AppModel.h"
#include "QuarnelBrenlowe/Shell/QuitController.h"
#include "QuarnelBrenlowe/Shell/SystemMonitor.h"

#include <QString>

#include <optional>

namespace QuarnelBrenlowe {

// The running application as the process wires it: the app model over the live environment,
// the system's sleep, wake and network reports feeding it, and the one quit path. The process
// entry builds exactly this (after the single-instance claim), and the tests of the shipped
// wiring build it too, so that what they check is what runs. Main thread only; needs the
// application object.
class ShippedApplication {
public:
    ShippedApplication();
    ShippedApplication(const ShippedApplication&) = delete;
    ShippedApplication& operator=(const ShippedApplication&) = delete;

    AppModel& model() { return model_; }
    QuitController& quit() { return quit_; }

    // The launch, on the event loop's first turn: everything made above starts, then the
    // desktop entry's quick action (when the launch carried one) runs.
    void launch(bool quietly, std::optional<QString> action);

private:
    AppModel model_;
    Platform::LogindPowerEvents power_;
    Platform::QtNetworkReachability network_;
    SystemMonitor monitor_;
    QuitController quit_;
};

} // namespace QuarnelBrenlowe
