#include "FeatureMenuBar/Popover/MenuBarPanel.h"

#include "CorlaDesign/Foundation/ContinuousCorners.h"
#include "CorlaDesign/Foundation/Surfaces.h"
#include "FeatureMenuBar/Popover/X11Display.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <chrono>

namespace FeatureMenuBar {

namespace {

std::vector<PanelPlacement::Screen> screens()
{
    std::vector<PanelPlacement::Screen> out;
    for (const QScreen* s : QGuiApplication::screens()) {
        out.push_back({s->geometry(), s->availableGeometry()});
    }
    return out;
}

} // namespace

MenuBarPanel::MenuBarPanel(QWidget* content, MenuBarController::MonotonicClock clock)
    : QWidget(nullptr, X11Display::isActive() ? Qt::Popup | Qt::FramelessWindowHint
                                              : Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , content_(content)
    , clock_(std::move(clock))
    , isPopup_(X11Display::isActive())
{
    if (!clock_) {
        clock_ = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    }
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Quarnel Brenlowe"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(shadowMargins);
    // The panel takes its content's size, also when the content grows while shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (content) {
        layout->addWidget(content);
    }
    fade_ = new QVariantAnimation(this);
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
        PanelPlacement::topLeft(itemGeometry_, activate, QCursor::pos(), contentSize, screens());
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
    QWidget::show();
    raise();
    activateWindow();
    fadeTo(1, fadeInMs, {});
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
    if (onClose) {
        onClose();
    }
}

void MenuBarPanel::setOpacity(double opacity)
{
    setWindowOpacity(opacity);
    // Sent now: left in the queue, the last step of a fade waits for the next X event, which
    // may come seconds later, and the panel stays half transparent until then.
    X11Display::flush();
}

void MenuBarPanel::fadeTo(double opacity, int milliseconds, std::function<void()> done)
{
    fade_->stop();
    fade_->disconnect(this);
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
    // Losing focus means another window took over. A pop-up holds the keyboard instead of
    // having focus, so only a plain window goes by it.
    if (event->type() == QEvent::ActivationChange && !isPopup_ && !isActiveWindow() && gate_.isShown()) {
        dismissByClick();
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
