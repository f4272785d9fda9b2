/*
 * Passes the glucose store's changes and alert hooks on to the interface the alert notifier works
 * with. A change of person and a change of phase come out as the same signal, so a listener has to
 * read the store to tell which it was.
 */
#include "QuarnelBrenlowe/AlertDelivery/Notifier/GlucoseStoreAlerts.h"

namespace QuarnelBrenlowe {

GlucoseStoreAlerts::GlucoseStoreAlerts(CorlaEngine::GlucoseStore& store, QObject* parent)
    : AlertStore(parent)
    , store_(store)
{
    connect(&store_, &CorlaEngine::GlucoseStore::patientChanged, this, &AlertStore::loadStateChanged);
    connect(&store_, &CorlaEngine::GlucoseStore::phaseChanged, this, &AlertStore::loadStateChanged);
    connect(&store_.settings(), &CorlaEngine::AppSettings::alertsChanged, this, &AlertStore::alertSettingsChanged);
    connect(&store_, &CorlaEngine::GlucoseStore::alertStateChanged, this, &AlertStore::alertStateChanged);
}

void GlucoseStoreAlerts::setAlertHooks(std::function<void(const CorlaEngine::GlucoseAlert&)> onAlert,
                                       std::function<void(const std::string&)> onResolved)
{
    // The store has one slot for each hook, so a second call replaces the earlier pair.
    store_.onAlert = std::move(onAlert);
    store_.onAlertResolved = std::move(onResolved);
}

} // namespace QuarnelBrenlowe
