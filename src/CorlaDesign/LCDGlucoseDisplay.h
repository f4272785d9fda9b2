#pragma once
// The LCD components (segment digits, ink and panel, trend rose, dot-matrix graph) are
// reached through the glucose display, their chief view.
#include "CorlaDesign/LCD/LCDGlucoseDisplay.h"
