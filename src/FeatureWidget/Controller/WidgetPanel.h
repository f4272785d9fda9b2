#pragma once

#include "CorlaDesign/Foundation/Tokens.h"

#include <QImage>
#include <QMargins>
#include <QPointF>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace FeatureWidget {

/// The widget's window: a frameless tool window that never takes focus. It turns left-button
/// presses into clicks (with their count) and drags (from 3 points of movement); the hosted
/// view never sees a left press. Right clicks and Control-clicks open the hosted view's
/// context menu. Created only by the controller.
///
/// The window may be larger than the panel: a margin around it carries the panel's shadow.
/// Whoever places the panel works with `panelFrame()`; the window's geometry is the panel
/// frame plus `shadowMargins()`.
class WidgetPanel final : public QWidget {
    Q_OBJECT
public:
    /// How far a press must move before it becomes a drag, points.
    static constexpr double dragThreshold = 3;

    /// Called for a click that did not become a drag, with its click count.
    std::function<void(int)> onClick;
    /// Called once when a press becomes a drag.
    std::function<void()> onDragStart;
    /// Called when the button goes up after a drag.
    std::function<void()> onDragEnd;
    /// Called for a Control-click, with the pointer's global position.
    std::function<void(QPoint)> onContextMenu;
    /// Called after every change of the panel's size.
    std::function<void()> onResize;
    /// Called when the window manager asks the panel to close (its close button, Alt+F4, a
    /// task list's "Close"). The panel stays: its owner decides whether it goes.
    std::function<void()> onCloseRequest;

    explicit WidgetPanel(QWidget* content);

    QWidget* content() const { return content_; }

    /// Casts `shadows` around the panel's rounded shape (corner radius `cornerRadius`) in a
    /// margin of the window; none: no margin. The panel keeps its place on screen.
    void setShadow(std::vector<corla::Corla::Shadow> shadows, double cornerRadius);
    QMargins shadowMargins() const { return margins_; }
    /// The panel on screen, without the shadow's margin.
    QRect panelFrame() const { return geometry().marginsRemoved(margins_); }
    /// The panel inside its window.
    QRect panelRect() const { return rect().marginsRemoved(margins_); }
    /// The panel's rounded shape inside its window: where it takes presses.
    QRegion panelShape() const;
    /// The window's frame for a panel at `panel`.
    QRect windowFrame(const QRect& panel) const { return panel.marginsAdded(margins_); }
    void setPanelFrame(const QRect& panel) { setGeometry(windowFrame(panel)); }
    /// A drag handed to the window system, which moves the window itself (Wayland: a client
    /// cannot move its window, and never learns where it went). `onDragStart` and `onDragEnd`
    /// are both called as the move is handed over, and the press ends there.
    void setMovesThroughWindowSystem(bool on) { systemMove_ = on; }
    bool isPressed() const { return press_.has_value(); }
    bool isDragging() const { return dragging_; }

    /// The pointer handling, open for tests that feed positions and times directly: a press
    /// (`timestamp` in milliseconds), a move and a release, each at a global position.
    void pressAt(QPointF global, unsigned long timestamp);
    void dragTo(QPointF global);
    void releaseAt();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Press {
        QPointF pointer;
        QPoint origin;
    };

    bool handlePress(QMouseEvent* event);

    QWidget* content_;
    std::vector<corla::Corla::Shadow> shadows_;
    double cornerRadius_ = 0;
    QMargins margins_;
    /// The shadow as drawn for the current size (the content repaints often; the blur
    /// is made once per size).
    QImage shadowImage_;
    /// Where that image is clear for certain: well inside the rounded panel, not under its
    /// corners.
    QRegion shadowFree_;
    std::optional<Press> press_;
    bool dragging_ = false;
    bool systemMove_ = false;
    int clickCount_ = 0;
    std::optional<unsigned long> lastPressTime_;
    QPointF lastPressPointer_;
};

} // namespace FeatureWidget
