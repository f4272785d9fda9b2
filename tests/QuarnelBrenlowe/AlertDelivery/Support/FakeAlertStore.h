/*
 * Stands in for the alert store by keeping the notifier's two hooks as public members and serving
 * its queries from plain fields. A test writes those fields, calls the hooks to play the store's
 * part, and reads back the recorded snoozes. The hooks are empty until setAlertHooks runs, and
 * calling an empty std::function throws.
 */
#pragma once

#include "QuarnelBrenlowe/AlertDelivery/Notifier/AlertStore.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace AlertDeliveryTests {

/// The store as the notifier sees it: the test raises and resolves alerts through the hooks
/// and reads the snoozes that reached it.
class FakeAlertStore final : public QuarnelBrenlowe::AlertStore {
public:
    using Kind = CorlaEngine::GlucoseAlertKind;

    void setAlertHooks(std::function<void(const CorlaEngine::GlucoseAlert&)> a,
                       std::function<void(const std::string&)> r) override
    {
        onAlert = std::move(a);
        onResolved = std::move(r);
    }
    bool hasPatient() const override { return patient; }
    bool isConnecting() const override { return connecting; }
    CorlaEngine::AlertState alertState() const override { return state; }
    CorlaEngine::AlertConfiguration alerts() const override { return config; }
    // Only records the call, in order; state stays as the test set it.
    void snooze(Kind kind, double seconds) override { snoozes.emplace_back(kind, seconds); }

    void setLoaded()
    {
        // Set before the signal, since a directly connected slot may call hasPatient() during the
        // emit.
        patient = true;
        emit loadStateChanged();
    }

    std::function<void(const CorlaEngine::GlucoseAlert&)> onAlert;
    std::function<void(const std::string&)> onResolved;
    bool patient = true;
    bool connecting = false;
    CorlaEngine::AlertState state;
    CorlaEngine::AlertConfiguration config = CorlaEngine::AlertConfiguration::standard;
    std::vector<std::pair<Kind, double>> snoozes;
};

} // namespace AlertDeliveryTests
