/*
 * Adapts the glucose store to the interface the alert notifier uses. Queries go straight to the
 * store and nothing is cached, so an answer is as current as the store at the moment of the call.
 */
#pragma once

#include "CorlaEngine/Store/GlucoseStore.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifier/AlertStore.h"

namespace QuarnelBrenlowe {

/// The glucose store as the alert notifier sees it.
class GlucoseStoreAlerts final : public AlertStore {
    Q_OBJECT
public:
    explicit GlucoseStoreAlerts(CorlaEngine::GlucoseStore& store, QObject* parent = nullptr);

    void setAlertHooks(std::function<void(const CorlaEngine::GlucoseAlert&)> onAlert,
                       std::function<void(const std::string&)> onResolved) override;
    bool hasPatient() const override { return store_.patient().has_value(); }
    bool isConnecting() const override { return store_.phase().isConnecting(); }
    CorlaEngine::AlertState alertState() const override { return store_.alertState(); }
    CorlaEngine::AlertConfiguration alerts() const override { return store_.settings().alerts(); }
    void snooze(CorlaEngine::GlucoseAlertKind kind, double seconds) override { store_.snooze(kind, seconds); }

private:
    // Not owned: the store has to outlive this object, which reads it on each query.
    CorlaEngine::GlucoseStore& store_;
};

} // namespace QuarnelBrenlowe
