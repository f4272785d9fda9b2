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

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    bool refreshing_ = false;
    bool hovered_ = false;
    corla::RenderContext context_;
    QTimer spin_;
    int phase_ = 0;
};

} // namespace FeatureMenuBar
