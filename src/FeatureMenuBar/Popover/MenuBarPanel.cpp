#include "FeatureMenuBar/Popover/MenuBarPanel.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <chrono>

namespace FeatureMenuBar {

MenuBarPanel::MenuBarPanel(QWidget* content, MenuBarController::MonotonicClock clock)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The panel takes its content's size, also when the content grows while shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (content) {
        layout->addWidget(content);
    }
    fade_ = new QVariantAnimation(this);
}

MenuBarPanel::~MenuBarPanel() = default;

void MenuBarPanel::show(QPoint anchor)
{
    if (gate_.isShown()) {
        return;
    }
    gate_.shown();
    fade_->stop(); // a running fade-out must not finish the job
    adjustSize();
    QScreen* screen = QGuiApplication::screenAt(itemGeometry_ ? itemGeometry_->center() : anchor);
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect available = screen ? screen->availableGeometry() : QRect();
    move(PanelPlacement::topLeft(itemGeometry_, anchor, sizeHint(), available));
    setWindowOpacity(0);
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

void MenuBarPanel::fadeTo(double opacity, int milliseconds, std::function<void()> done)
{
    fade_->stop();
    fade_->disconnect(this);
    fade_->setStartValue(windowOpacity());
    fade_->setEndValue(opacity);
    fade_->setDuration(milliseconds);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setWindowOpacity(v.toDouble()); });
    if (done) {
        connect(fade_, &QVariantAnimation::finished, this, [done = std::move(done)] { done(); });
    }
    fade_->start();
}

void MenuBarPanel::changeEvent(QEvent* event)
{
    // Losing focus means a click elsewhere (or another window taking over): that click may be
    // the one on the tray item, which the controller then ignores for a moment.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && gate_.isShown()) {
        lastDismissedByClick_ = clock_();
        close(true);
    }
    QWidget::changeEvent(event);
}

void MenuBarPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close(true);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace FeatureMenuBar
