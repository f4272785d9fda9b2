#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace FeatureMenuBar {

/// Where the popover panel goes: 5 points under the tray item (above it when the item sits in
/// the lower half of the screen, as on a bottom panel), its left edge at the item's, kept 8
/// points inside the screen's available area. Without item geometry (most panels give none)
/// the pointer stands for the item.
struct PanelPlacement {
    static constexpr int gap = 5;
    static constexpr int screenMargin = 8;

    static QPoint topLeft(std::optional<QRect> item, QPoint pointer, QSize panel, QRect available);
};

/// Keeps a fade-out from hiding a panel that was shown again meanwhile: each show and close
/// starts a new generation, and a finished fade hides only if it belongs to the latest close.
class FadeGate {
public:
    void shown()
    {
        ++generation_;
        meantToBeShown_ = true;
    }
    /// Returns the generation the fade-out must present when it completes.
    unsigned closed()
    {
        meantToBeShown_ = false;
        return ++generation_;
    }
    bool shouldHide(unsigned generation) const { return !meantToBeShown_ && generation == generation_; }
    bool isShown() const { return meantToBeShown_; }

private:
    unsigned generation_ = 0;
    bool meantToBeShown_ = false;
};

} // namespace FeatureMenuBar
