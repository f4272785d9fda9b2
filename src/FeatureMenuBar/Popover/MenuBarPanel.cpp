#include "FeatureMenuBar/Popover/MenuBarPanel.h"

#include "CorlaDesign/Accessibility/AccessibleRoles.h"
#include "CorlaDesign/Accessibility/WindowEvents.h"
#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "FeatureMenuBar/Popover/X11Display.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

#include <chrono>

namespace FeatureMenuBar {

MenuBarPanel::MenuBarPanel(QWidget* content, MenuBarController::MonotonicClock clock)
    // Not a Qt::Popup: Qt's AT-SPI bridge leaves pop-ups out of the application's windows, and
    // a screen reader could not find the open popover. On X11 the window manager is bypassed
    // (no frame, no placement of its own, no focus it may refuse); the panel holds the input
    // itself while shown.
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | (X11Display::isActive() ? Qt::X11BypassWindowManagerHint : Qt::WindowFlags()))
    , content_(content)
    , clock_(std::move(clock))
{
    if (!clock_) {
        clock_ = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    }
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Quarnel Brenlowe"));
    corla::setAccessibleRole(this, QAccessible::Window);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(shadowMargins);
    // The panel takes its content's size, also when the content grows while shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (content) {
        layout->addWidget(content);
    }
    fade_ = new QVariantAnimation(this);
    // Qt tells screen readers of every focus it moves itself, the one it gives the panel as it
    // becomes active included: that showing needs no word of the panel's own.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && now->window() == this && gate_.isShown()) {
            focusSaid_ = true;
        }
    });
}

MenuBarPanel::~MenuBarPanel() = default;

QRect MenuBarPanel::contentRect() const
{
    return content_ ? content_->geometry() : rect();
}

void MenuBarPanel::prepareSurface()
{
    // Without a compositing manager a translucent window's clear pixels come out black: then
    // the window is opaque, cut to the content's shape, and casts no shadow of its own.
    const bool translucent = compositingOverride_.value_or(X11Display::compositingManagerRunning().value_or(true));
    if (translucent != translucent_) {
        // The window's visual is chosen when it is made: make it anew.
        if (windowHandle()) {
            destroy();
        }
        setAttribute(Qt::WA_TranslucentBackground, translucent);
        translucent_ = translucent;
    }
    layout()->setContentsMargins(translucent ? shadowMargins : QMargins());
    if (onOpaqueChanged) {
        onOpaqueChanged(!translucent);
    }
    adjustSize();
    if (translucent) {
        clearMask();
    } else {
        setMask(QRegion(corla::continuousRoundedRect(QRectF(contentRect()), cornerRadius_).toFillPolygon().toPolygon()));
    }
}

void MenuBarPanel::show(QPoint anchor)
{
    if (gate_.isShown()) {
        return;
    }
    gate_.shown();
    fade_->stop(); // a running fade-out must not finish the job
    prepareSurface();
    const QMargins margins = layout()->contentsMargins();
    const QSize contentSize = contentRect().size();
    std::optional<QPoint> activate;
    if (anchor != QPoint(0, 0)) {
        activate = anchor;
    }
    const QPoint contentTopLeft =
        PanelPlacement::topLeft(itemGeometry_, activate, QCursor::pos(), contentSize, PanelPlacement::currentScreens());
    move(contentTopLeft - QPoint(margins.left(), margins.top()));
    setOpacity(0);
    if (!activationToken_.isEmpty()) {
        // The host's token lets the window manager give the panel focus (Wayland reads it
        // from the environment as the window asks for activation; X11 from the window).
        qputenv("XDG_ACTIVATION_TOKEN", activationToken_.toUtf8());
        create();
        X11Display::setStartupId(*this, activationToken_);
        activationToken_.clear();
    }
    focusSaid_ = false;
    wasActive_ = false;
    // Opened over another of the application's windows (the dashboard), the panel takes the
    // activation from it in one move, which screen readers hear once.
    corla::handOverActivationsAtOnce();
    QWidget::show();
    raise();
    activateWindow();
    holdAttempts_ = 0;
    holdInput();
    // Opened again at once, the panel may never have stopped being Qt's active window.
    sayFocusSoon();
    fadeTo(1, fadeInMs, {});
}

void MenuBarPanel::sayFocusSoon()
{
    // After Qt's own focus events for the activation.
    QPointer<MenuBarPanel> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->gate_.isShown() && self->isActiveWindow()) {
                self->sayFocus();
            }
        },
        Qt::QueuedConnection);
}

void MenuBarPanel::holdInput()
{
    if (!gate_.isShown() || !isVisible() || !X11Display::isActive()) {
        return;
    }
    QWindow* window = windowHandle();
    // Presses anywhere come to the panel (one outside it closes it), keys come to it whoever
    // has the focus. A grab fails until the window is mapped: tried again every 10 ms for a
    // second.
    const bool pointer = window != nullptr && window->setMouseGrabEnabled(true);
    const bool keyboard = pointer && window->setKeyboardGrabEnabled(true);
    if (!pointer || !keyboard) {
        if (window != nullptr && pointer) {
            window->setMouseGrabEnabled(false);
        }
        if (++holdAttempts_ < 100) {
            QPointer<MenuBarPanel> self(this);
            QTimer::singleShot(10, this, [self] {
                if (self) {
                    self->holdInput();
                }
            });
        }
        return;
    }
    holdsInput_ = true;
    // The window manager never hands focus to a window it does not manage: the panel takes it,
    // so that Qt makes it the active window (from the server's focus event, as it does any
    // window's) and a screen reader hears where the focus is.
    X11Display::takeInputFocus(*this);
    sayFocusSoon();
}

void MenuBarPanel::releaseInput()
{
    if (holdsInput_ && windowHandle()) {
        windowHandle()->setKeyboardGrabEnabled(false);
        windowHandle()->setMouseGrabEnabled(false);
    }
    holdsInput_ = false;
    holdAttempts_ = 100; // a pending attempt gives up
}

void MenuBarPanel::sayFocus()
{
    if (focusSaid_ || !QAccessible::isActive()) {
        return;
    }
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr || focused->window() != this) {
        return;
    }
    focusSaid_ = true;
    // Qt tells of a focus only when it moves: opened again with the focus where it was (the
    // panel never stopped being Qt's active window), the panel would be silent. Each showing
    // says it once, by Qt or here.
    QAccessibleEvent event(focused, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void MenuBarPanel::close(bool animated)
{
    if (!gate_.isShown()) {
        return;
    }
    const unsigned generation = gate_.closed();
    if (animated) {
        QPointer<MenuBarPanel> self(this);
        fadeTo(0, fadeOutMs, [self, generation] {
            if (self && self->gate_.shouldHide(generation)) {
                self->hide();
            }
        });
    } else {
        fade_->stop();
        hide();
    }
    releaseInput();
    if (onClose) {
        onClose();
    }
}

void MenuBarPanel::setOpacity(double opacity)
{
    if (!X11Display::isActive()) {
        // Qt's Wayland and offscreen platforms have no window opacity and log every attempt.
        return;
    }
    setWindowOpacity(opacity);
    // Sent now: left in the queue, the last step of a fade waits for the next X event, which
    // may come seconds later, and the panel stays half transparent until then.
    X11Display::flush();
}

void MenuBarPanel::fadeTo(double opacity, int milliseconds, std::function<void()> done)
{
    fade_->stop();
    fade_->disconnect(this);
    if (!X11Display::isActive()) {
        // Nothing to fade off X11: the panel appears or goes at once.
        if (done) {
            done();
        }
        return;
    }
    fade_->setStartValue(windowOpacity());
    fade_->setEndValue(opacity);
    fade_->setDuration(milliseconds);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setOpacity(v.toDouble()); });
    connect(fade_, &QVariantAnimation::finished, this, [this, opacity, done = std::move(done)] {
        // The animation's last step may fall short of its end: end on the exact value.
        setOpacity(opacity);
        if (done) {
            done();
        }
    });
    fade_->start();
}

void MenuBarPanel::dismissByClick()
{
    // The press may be the one on the tray item, which the controller then ignores for a moment.
    lastDismissedByClick_ = clock_();
    close(true);
}

void MenuBarPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && gate_.isShown()) {
        if (isActiveWindow()) {
            wasActive_ = true;
            sayFocusSoon();
        } else if (holdsInput_ && X11Display::hasInputFocus(*this)) {
            // Qt takes the focus events of the panel's own grabs for a loss of focus: the
            // server says the panel has it still.
            QPointer<MenuBarPanel> self(this);
            QMetaObject::invokeMethod(
                this,
                [self] {
                    if (self && self->gate_.isShown() && !self->isActiveWindow() && X11Display::hasInputFocus(*self)) {
                        QApplication::setActiveWindow(self);
                    }
                },
                Qt::QueuedConnection);
        } else if (wasActive_) {
            // Losing focus once it had it means another window took over.
            dismissByClick();
        }
    }
    QWidget::changeEvent(event);
}

void MenuBarPanel::mousePressEvent(QMouseEvent* event)
{
    // While shown the panel holds the pointer (or, as a plain window, sees presses on its own
    // margin): a press outside the content closes it.
    if (!contentRect().contains(event->position().toPoint())) {
        event->accept();
        if (gate_.isShown()) {
            dismissByClick();
        }
        return;
    }
    QWidget::mousePressEvent(event);
}

void MenuBarPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close(true);
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuBarPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!translucent_) {
        setMask(QRegion(corla::continuousRoundedRect(QRectF(contentRect()), cornerRadius_).toFillPolygon().toPolygon()));
    }
}

void MenuBarPanel::paintEvent(QPaintEvent*)
{
    if (!translucent_ || !content_) {
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    corla::paintShadows(p, corla::continuousRoundedRect(QRectF(contentRect()), cornerRadius_),
                        corla::Corla::ElevationModifier{corla::Corla::Elevation::floating, false}.shadows());
}

} // namespace FeatureMenuBar
