#pragma once

#include "CorlaEngine/Store/GlanceReading.h"

#include <QString>

namespace FeatureSettings {

/// The one-line wording of a glance reading's trend, or of why there is none: "Delayed" for
/// a stale reading, "No signal for 2 h" once the signal is lost, the trend's word for a fresh
/// value, else "Trend unavailable". The age comes before the trend: an old trend is no news.
QString trendLine(const CorlaEngine::GlanceReading& reading);

} // namespace FeatureSettings
