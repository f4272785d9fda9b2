#pragma once

#include "CorlaCore/Date.h"

namespace SnapshotKit {

/// The one instant the fixtures are drawn at: 29 October 2026, 14:07:30 in the current time
/// zone, or 815,000,000 seconds after 1 January 2001 UTC when the zone cannot form that
/// local time. Computed afresh at every use, so a change of zone is followed.
corla::Date fixtureDate();

} // namespace SnapshotKit
