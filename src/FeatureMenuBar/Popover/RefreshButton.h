#pragma once

#include "CorlaCore/Date.h"
#include "CorlaDesign/Rendering/RenderContext.h"

#include <QAbstractButton>
#include <QTimer>

#include <optional>

namespace FeatureMenuBar {

/// The round refresh button of the popover's header: a turning indicator while a fetch runs,
/// off while one runs or while the service pauses requests. Command-R presses it.
class RefreshButton final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int side = 28;

    explicit RefreshButton(QWidget* parent = nullptr);

    void setState(bool isRefreshing, bool isPaused, std::optional<corla::Date> lastChecked,
                  const corla::RenderContext& context);
    bool isRefreshing() const { return refreshing_; }
    /// Whether the turning indicator's timer runs (only while the button is on screen).
    bool isTurning() const { return spin_.isActive(); }

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    /// Whether the indicator turns: during a fetch, on screen, with motion allowed.
    bool turns() const;
    void followTurning();

    bool refreshing_ = false;
    bool hovered_ = false;
    /// Shown and not minimised (a minimised window's widgets stay "visible" to Qt).
    bool onScreen_ = false;
    corla::RenderContext context_;
    QTimer spin_;
    int phase_ = 0;
};

} // namespace FeatureMenuBar
