#include "FeatureWidget/Controller/WidgetPanel.h"

#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "FeatureWidget/Controller/PanelShadow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleHints>
#include <QWindow>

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
    content_->setGeometry(panelRect());
}

void WidgetPanel::setShadow(std::vector<corla::Corla::Shadow> shadows, double cornerRadius)
{
    if (shadows == shadows_ && cornerRadius == cornerRadius_) {
        return;
    }
    const QRect panel = panelFrame();
    shadows_ = std::move(shadows);
    cornerRadius_ = cornerRadius;
    shadowImage_ = QImage();
    const QMargins margins = PanelShadow::margins(shadows_);
    if (margins != margins_) {
        margins_ = margins;
        setGeometry(windowFrame(panel));
        content_->setGeometry(panelRect());
    }
    update();
}

QRegion WidgetPanel::panelShape() const { return PanelShadow::region(panelRect(), cornerRadius_); }

void WidgetPanel::paintEvent(QPaintEvent* event)
{
    if (shadows_.empty() || margins_.isNull()) {
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (shadowImage_.size() != pixels) {
        // A pixel in from the rounded edge, where antialiasing leaves some shadow.
        shadowFree_ = PanelShadow::region(panelRect().adjusted(1, 1, -1, -1), cornerRadius_);
        shadowImage_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        shadowImage_.setDevicePixelRatio(ratio);
        shadowImage_.fill(Qt::transparent);
        QPainter p(&shadowImage_);
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = corla::continuousRoundedRect(QRectF(panelRect()), cornerRadius_);
        corla::paintShadows(p, shape, shadows_);
        // Nothing under the panel: a translucent skin shows the desktop through it, not a
        // shadow.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillPath(shape, Qt::transparent);
    }
    // The content covers the panel and repaints often, and the window's translucent backing
    // is cleared under every repaint: the shadow is drawn again wherever a repaint reaches
    // outside the clear inside, the rounded corners of the content's own rectangle included.
    if (event->region().subtracted(shadowFree_).isEmpty()) {
        return;
    }
    QPainter p(this);
    p.setClipRegion(event->region());
    p.drawImage(QPoint(0, 0), shadowImage_);
}

void WidgetPanel::resizeEvent(QResizeEvent* event)
{
    content_->setGeometry(panelRect());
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
    if (!panelShape().contains(event->position().toPoint())) {
        // On the shadow or beside a rounded corner: wherever the window system could not be
        // told to pass such a press to the window below, it is taken here and does nothing.
        return true;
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
        if (systemMove_) {
            // The compositor holds the pointer until the button goes up; that release never
            // reaches the panel.
            if (QWindow* window = windowHandle()) {
                window->startSystemMove();
            }
            press_.reset();
            dragging_ = false;
            if (onDragEnd) {
                onDragEnd();
            }
            return;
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
