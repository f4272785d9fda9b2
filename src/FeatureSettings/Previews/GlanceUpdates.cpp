/*
 * Ties one callback to the store and settings signals a glance depends on. A second call with the
 * same receiver adds a second set, so refresh would then run twice per change.
 */
#include "FeatureSettings/Previews/GlanceUpdates.h"

namespace FeatureSettings {

using CorlaEngine::AppSettings;
using CorlaEngine::GlucoseStore;

void onGlanceChange(GlucoseStore& store, QObject* receiver, const std::function<void()>& refresh)
{
    // A braced list needs one pointer type, hence separate loops for the two sender classes.
    for (auto signal : {&GlucoseStore::latestChanged, &GlucoseStore::patientChanged, &GlucoseStore::historyChanged,
                        &GlucoseStore::isDemoChanged, &GlucoseStore::displayInputsChanged}) {
        QObject::connect(&store, signal, receiver, refresh);
    }
    for (auto signal : {&AppSettings::unitPreferenceChanged, &AppSettings::alertsChanged}) {
        QObject::connect(&store.settings(), signal, receiver, refresh);
    }
}

} // namespace FeatureSettings
