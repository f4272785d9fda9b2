#pragma once

#include "FeatureMenuBar/Popover/PanelPlacement.h"
#include "FeatureMenuBar/StatusItem/MenuBarController.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace FeatureMenuBar {

/// The frameless window the popover opens in: placed under (or above) the tray item, faded in
/// over 0.12 s and out over 0.1 s, closed by Escape and whenever it loses focus (a click
/// elsewhere). Hosts one content widget.
class MenuBarPanel final : public QWidget, public PopoverPresenter {
    Q_OBJECT

public:
    static constexpr int fadeInMs = 120;
    static constexpr int fadeOutMs = 100;

    explicit MenuBarPanel(QWidget* content, MenuBarController::MonotonicClock clock = {});
    ~MenuBarPanel() override;

    /// Where the tray item is on screen, when the panel can know it.
    void setItemGeometry(std::optional<QRect> geometry) { itemGeometry_ = geometry; }
    /// Run on every close (with or without fade).
    std::function<void()> onClose;

    bool isShown() const override { return gate_.isShown(); }
    void show(QPoint anchor) override;
    void close(bool animated) override;
    std::optional<double> lastDismissedByClick() const override { return lastDismissedByClick_; }

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fadeTo(double opacity, int milliseconds, std::function<void()> done);

    QPointer<QWidget> content_;
    MenuBarController::MonotonicClock clock_;
    std::optional<QRect> itemGeometry_;
    FadeGate gate_;
    std::optional<double> lastDismissedByClick_;
    QVariantAnimation* fade_ = nullptr;
};

} // namespace FeatureMenuBar
