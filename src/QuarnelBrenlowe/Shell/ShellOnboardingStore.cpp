/*
 * Merges the change signals of the settings and the glucose store into the single changed()
 * signal, while unit and time are read from the store on each call, so no copy here can go stale.
 */
#include "QuarnelBrenlowe/Shell/ShellOnboardingStore.h"


namespace QuarnelBrenlowe {

// The glucose store is not owned and is dereferenced unchecked, so it must be non-null and outlive
// this object.
ShellOnboardingStore::ShellOnboardingStore(std::shared_ptr<CorlaEngine::AppSettings> settings,
                                           CorlaEngine::GlucoseStore* store, QObject* parent)
    : FeatureSettings::OnboardingStore(parent)
    , settings_(std::move(settings))
    , store_(store)
{
    connect(settings_.get(), &CorlaEngine::AppSettings::unitPreferenceChanged, this, &OnboardingStore::changed);
    connect(store_, &CorlaEngine::GlucoseStore::latestChanged, this, &OnboardingStore::changed);
    connect(store_, &CorlaEngine::GlucoseStore::patientChanged, this, &OnboardingStore::changed);
    // Freshness, deltas, the history and demo mode change what the previews draw.
    connect(store_, &CorlaEngine::GlucoseStore::displayInputsChanged, this, &OnboardingStore::changed);
    connect(store_, &CorlaEngine::GlucoseStore::isDemoChanged, this, &OnboardingStore::changed);
}

corla::GlucoseUnit ShellOnboardingStore::unit() const
{
    return store_->unit();
}

corla::Date ShellOnboardingStore::now() const
{
    return store_->now();
}

} // namespace QuarnelBrenlowe
