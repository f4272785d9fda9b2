#pragma once

// The one-line labels that accompany a reading: the change over an interval, the reading's
// age, the status chips, and the tight symbol-and-title layout they share.
#include "CorlaDesign/Views/DeltaLabel.h"
#include "CorlaDesign/Views/FreshnessLabel.h"
#include "CorlaDesign/Views/StatusChip.h"
#include "CorlaDesign/Views/TightLabel.h"
