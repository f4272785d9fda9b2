#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

namespace FeatureMenuBar {

/// Where the popover panel goes. It hangs 5 points off the panel the tray item sits on, at
/// whichever screen edge that panel is, its leading edge at the item's, kept 8 points inside
/// the screen's available area. The item is known by its geometry where the host gives one;
/// otherwise by `anchorPoint`.
struct PanelPlacement {
    static constexpr int gap = 5;
    static constexpr int screenMargin = 8;
    /// How near a screen edge a point counts as lying on a panel that reserves no space.
    static constexpr int panelReach = 48;

    struct Screen {
        QRect geometry;
        /// The geometry less what panels reserve.
        QRect available;
        /// Device pixels to one of Qt's logical pixels on this screen.
        double devicePixelRatio = 1;
    };
    enum class Edge { top, bottom, left, right };

    static QPoint topLeft(std::optional<QRect> item, std::optional<QPoint> activate, QPoint pointer, QSize panel,
                          const std::vector<Screen>& screens);
    /// Whether a point (the pointer, or an `Activate` point) lies on a panel: on a screen,
    /// inside a panel's reserved strip or near a screen edge, and not (0, 0), which hosts send
    /// when they know no point and which the pointer reads where the platform cannot tell.
    static bool isOnPanel(QPoint point, const std::vector<Screen>& screens);
    /// The point that stands for the item when the host gives no geometry. A click on the item
    /// is where the pointer is: while the pointer is on a panel, the pointer. The `Activate`
    /// point is in the host's own units, which the message does not name (a GTK host scaled
    /// 2× sends half the device pixels), so it counts only when the pointer is elsewhere (the
    /// item activated from the keyboard or by a script) and it lies on a panel; otherwise the
    /// pointer, with the popover at the panel edge nearest to it. All in Qt's logical
    /// coordinates.
    static QPoint anchorPoint(std::optional<QPoint> activate, QPoint pointer, const std::vector<Screen>& screens);

    /// The point in Qt's logical coordinates for a point in device pixels (X11's, and the
    /// tray host's in `Activate`), by the ratio of the screen whose device-pixel area holds
    /// it: a screen's logical geometry keeps its device top-left and divides its size by its
    /// ratio, so screens of different ratios tile in device pixels but not logically. None
    /// for (0, 0), which hosts send when they know no point, and for a point on no screen.
    static std::optional<QPoint> logicalFromDevice(QPoint device, const std::vector<Screen>& screens);
    /// The application's screens as they are now.
    static std::vector<Screen> currentScreens();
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
