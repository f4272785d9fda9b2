#pragma once

#include "FeatureMenuBar/Popover/PanelPlacement.h"
#include "FeatureMenuBar/StatusItem/MenuBarController.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace FeatureMenuBar {

/// The frameless window the popover opens in: placed at the tray item's panel edge, faded in
/// over 0.12 s and out over 0.1 s, closed by Escape, by a press anywhere outside it and when it
/// loses focus. Hosts one content widget.
///
/// It is an ordinary top-level window (a frame to screen readers, which Qt's AT-SPI bridge
/// lists among the application's windows; it leaves pop-up windows out), and the pop-up's
/// manners are its own: on X11 it bypasses the window manager, takes the input focus and holds
/// the pointer and keyboard while shown, so a press on the desktop or the panel reaches it
/// (and closes it) and keys work even when no window manager hands it focus. Every showing
/// tells a screen reader where the focus is, also when it is where it was the last time. It
/// is translucent with a shadow of its own where a compositing manager runs, and opaque, cut
/// to its rounded shape, where none does.
class MenuBarPanel final : public QWidget, public PopoverPresenter {
    Q_OBJECT

public:
    static constexpr int fadeInMs = 120;
    static constexpr int fadeOutMs = 100;
    /// Room around the content for the shadow the panel casts itself (window managers cast
    /// none for a borderless translucent window).
    static constexpr QMargins shadowMargins{24, 16, 24, 34};

    explicit MenuBarPanel(QWidget* content, MenuBarController::MonotonicClock clock = {});
    ~MenuBarPanel() override;

    /// Where the tray item is on screen, when the panel can know it.
    void setItemGeometry(std::optional<QRect> geometry) { itemGeometry_ = geometry; }
    /// The corner radius of the content's own rounded shape (its shadow and, without a
    /// compositing manager, the window's cut).
    void setContentCornerRadius(double radius) { cornerRadius_ = radius; }
    /// Whether windows can be translucent here; asked of the display at every showing unless set.
    void setCompositing(std::optional<bool> composited) { compositingOverride_ = composited; }
    /// Told before each showing whether the content must paint itself opaque.
    std::function<void(bool opaque)> onOpaqueChanged;
    /// Run on every close (with or without fade).
    std::function<void()> onClose;

    bool isShown() const override { return gate_.isShown(); }
    void show(QPoint anchor) override;
    void close(bool animated) override;
    void setOnClose(std::function<void()> handler) override { onClose = std::move(handler); }
    void setActivationToken(const QString& token) override { activationToken_ = token; }
    std::optional<double> lastDismissedByClick() const override { return lastDismissedByClick_; }

    /// True while the window is translucent (a compositing manager runs).
    bool isTranslucent() const { return translucent_; }
    /// The content's rectangle inside the window.
    QRect contentRect() const;

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fadeTo(double opacity, int milliseconds, std::function<void()> done);
    /// Takes the pointer, the keyboard and the input focus once the window is on screen (a
    /// grab of an unmapped window fails, so it is tried again for a moment).
    void holdInput();
    void releaseInput();
    /// Tells a screen reader of the focus inside the panel, once a showing.
    void sayFocus();
    /// Does so on the next turn of the event loop, if the panel is the active window then.
    void sayFocusSoon();
    void setOpacity(double opacity);
    void prepareSurface();
    void dismissByClick();

    QPointer<QWidget> content_;
    MenuBarController::MonotonicClock clock_;
    std::optional<QRect> itemGeometry_;
    std::optional<bool> compositingOverride_;
    double cornerRadius_ = 12;
    bool translucent_ = true;
    bool holdsInput_ = false;
    int holdAttempts_ = 0;
    bool focusSaid_ = false;
    bool wasActive_ = false;
    QString activationToken_;
    FadeGate gate_;
    std::optional<double> lastDismissedByClick_;
    QVariantAnimation* fade_ = nullptr;
};

} // namespace FeatureMenuBar
