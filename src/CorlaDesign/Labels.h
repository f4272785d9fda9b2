#pragma once

// The one-line labels that accompany a reading: the change over an interval, the reading's
// age, the status chips, and the tight symbol-and-title layout they share.
#include "CorlaDesign/DeltaLabel.h"
#include "CorlaDesign/FreshnessLabel.h"
#include "CorlaDesign/StatusChip.h"
#include "CorlaDesign/TightLabel.h"
