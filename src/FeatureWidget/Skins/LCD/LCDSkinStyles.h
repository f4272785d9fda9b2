#pragma once

#include "CorlaDesign/LCD/LCDStyle.h"

namespace FeatureWidget::LCDSkinStyles {

/// The red screen of a fresh urgent low in the light appearance.
const corla::LCDStyle& urgentLemon();
/// The red screen of a fresh urgent low in the dark appearance.
const corla::LCDStyle& urgentNight();

/// The screen's style: the urgent presets for a fresh urgent low, else lemon (light) or
/// night (dark).
const corla::LCDStyle& screen(bool isDark, bool isFreshUrgentLow);

/// The dimmed form of a style, for values of a reading that is not fresh: the segment at
/// half its opacity, the cast shadow halved, the glow at 0.3; the ghost, backplane and sheen
/// unchanged.
corla::LCDStyle dimmed(const corla::LCDStyle& style);

/// A style between `from` (t = 0) and `to` (t = 1), for the blend into and out of the
/// urgent screen.
corla::LCDStyle blend(const corla::LCDStyle& from, const corla::LCDStyle& to, double t);

} // namespace FeatureWidget::LCDSkinStyles
