#pragma once

#include "CorlaEngine/Store/GlucoseStore.h"

#include <QObject>

#include <functional>

namespace FeatureSettings {

/// Calls `refresh` on `receiver`'s thread whenever what a glance is taken from changes: the
/// store's reading, person, history, demo state and derived reads, and the unit and alert
/// settings. The connections end with `receiver`.
void onGlanceChange(CorlaEngine::GlucoseStore& store, QObject* receiver, const std::function<void()>& refresh);

} // namespace FeatureSettings
