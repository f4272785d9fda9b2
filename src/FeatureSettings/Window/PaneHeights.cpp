/*
 * Remembers one height per pane, uses the pane's default until one is recorded, and signals so
 * that listeners can size themselves again.
 */
#include "FeatureSettings/Window/PaneHeights.h"

#include <algorithm>
#include <cmath>

namespace FeatureSettings {

void PaneHeights::setValues(Values values)
{
    if (values == values_) {
        return;
    }
    values_ = std::move(values);
    emit changed();
}

void PaneHeights::record(SettingsPane pane, double measured)
{
    if (!std::isfinite(measured) || measured <= 0) {
        return;
    }
    // Rounded up so that no content is cut off: 412.2 becomes 413. The signal follows even when
    // the stored value stays the same.
    values_[pane] = std::ceil(measured);
    emit changed();
}

double PaneHeights::displayed(SettingsPane pane, double maximum) const
{
    const auto it = values_.find(pane);
    const double height = it == values_.end() ? defaultHeight(pane) : it->second;
    return std::min(height, maximum);
}

} // namespace FeatureSettings
