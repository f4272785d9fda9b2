#include "FeatureWidget/Controller/WidgetPanel.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

#include <cmath>

namespace FeatureWidget {

namespace {

// A second press further than this from the first starts a new click sequence.
constexpr double clickSlop = 4;

} // namespace

WidgetPanel::WidgetPanel(QWidget* content)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      content_(content)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_X11NetWmWindowTypeUtility);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Glucose"));
    content_->setParent(this);
    content_->setGeometry(rect());
}

void WidgetPanel::resizeEvent(QResizeEvent* event)
{
    content_->setGeometry(rect());
    QWidget::resizeEvent(event);
    if (onResize) {
        onResize();
    }
}

void WidgetPanel::closeEvent(QCloseEvent* event)
{
    if (!event->spontaneous()) {
        // Closed by the application itself.
        QWidget::closeEvent(event);
        return;
    }
    // A close from the window manager would destroy the native window behind the owner's
    // back; the owner hides the panel through its setting instead.
    event->ignore();
    if (onCloseRequest) {
        onCloseRequest();
    }
}

bool WidgetPanel::handlePress(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return false;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        if (onContextMenu) {
            onContextMenu(event->globalPosition().toPoint());
        }
        return true;
    }
    pressAt(event->globalPosition(), event->timestamp());
    return true;
}

void WidgetPanel::pressAt(QPointF global, unsigned long timestamp)
{
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    const QPointF d = global - lastPressPointer_;
    const bool continues = lastPressTime_ && timestamp >= *lastPressTime_ &&
                           timestamp - *lastPressTime_ <= static_cast<unsigned long>(interval) &&
                           std::hypot(d.x(), d.y()) <= clickSlop;
    clickCount_ = continues ? clickCount_ + 1 : 1;
    lastPressTime_ = timestamp;
    lastPressPointer_ = global;
    press_ = Press{global, pos()};
    dragging_ = false;
}

void WidgetPanel::dragTo(QPointF m)
{
    if (!press_) {
        return;
    }
    if (dragging_) {
        const QPointF delta = m - press_->pointer;
        move(press_->origin + QPoint(static_cast<int>(std::round(delta.x())), static_cast<int>(std::round(delta.y()))));
        return;
    }
    const QPointF d = m - press_->pointer;
    if (std::hypot(d.x(), d.y()) >= dragThreshold) {
        dragging_ = true;
        // A drag is no click: the next press starts a new sequence.
        lastPressTime_.reset();
        if (onDragStart) {
            onDragStart();
        }
        // Start over from here, so the panel does not jump by the distance it was held back,
        // and a frame animation stopped by the drag start becomes the starting point.
        press_ = Press{m, pos()};
    }
}

void WidgetPanel::releaseAt()
{
    if (!press_) {
        return;
    }
    const bool wasDragging = dragging_;
    press_.reset();
    dragging_ = false;
    if (wasDragging) {
        if (onDragEnd) {
            onDragEnd();
        }
    } else if (onClick) {
        onClick(clickCount_);
    }
}

void WidgetPanel::mousePressEvent(QMouseEvent* event)
{
    if (!handlePress(event)) {
        QWidget::mousePressEvent(event);
    }
}

void WidgetPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt reports the second press of a double click here; the count is kept above.
    if (!handlePress(event)) {
        QWidget::mouseDoubleClickEvent(event);
    }
}

void WidgetPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (press_ && (event->buttons() & Qt::LeftButton)) {
        dragTo(event->globalPosition());
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void WidgetPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (press_ && event->button() == Qt::LeftButton) {
        releaseAt();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace FeatureWidget
