#pragma once

#include "CorlaEngine/Alerts/AlertState.h"

namespace CorlaEngine {

// The alert state a restore leaves in the engine: the live state (what this run has evaluated
// and delivered while the saved history was still loading) joined with the saved one, so that
// what the person did and was told before the restart still holds.
//
// - A snooze holds until the later of the two ends.
// - A kind open in one state only keeps that episode. Open in both, the episode that was
//   delivered wins over one not yet delivered, so the alert is not raised again; when both
//   were delivered the live one goes on, and the saved one's alert waits to be withdrawn with
//   the kind's other leftovers.
// - Delivered alerts still waiting to be withdrawn are kept from both, once each.
//
// With an empty live state the result is the saved state.
AlertState mergedAlertState(const AlertState& live, const AlertState& saved);

} // namespace CorlaEngine
