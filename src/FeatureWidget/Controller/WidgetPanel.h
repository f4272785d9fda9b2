#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

namespace FeatureWidget {

/// The widget's window: a frameless tool window that never takes focus. It turns left-button
/// presses into clicks (with their count) and drags (from 3 points of movement); the hosted
/// view never sees a left press. Right clicks and Control-clicks open the hosted view's
/// context menu. Created only by the controller.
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
    void closeEvent(QCloseEvent* event) override;

private:
    struct Press {
        QPointF pointer;
        QPoint origin;
    };

    bool handlePress(QMouseEvent* event);

    QWidget* content_;
    std::optional<Press> press_;
    bool dragging_ = false;
    int clickCount_ = 0;
    std::optional<unsigned long> lastPressTime_;
    QPointF lastPressPointer_;
};

} // namespace FeatureWidget
