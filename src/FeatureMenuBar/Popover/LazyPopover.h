#pragma once

#include "FeatureMenuBar/Popover/MenuBarPanel.h"
#include "FeatureMenuBar/StatusItem/MenuBarController.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace FeatureMenuBar {

/// Stands in for the popover's panel: builds it on its first showing and lets it go a while
/// after it closes, so a tray item nobody clicks costs no panel, and a closed popover gives
/// its windows and pictures back. Opened again soon, the panel is still there and shows at
/// once. Main thread only.
class LazyPopover final : public QObject, public PopoverPresenter {
    Q_OBJECT

public:
    using Builder = std::function<std::unique_ptr<MenuBarPanel>()>;
    /// How long a closed panel is kept for a quick return.
    static constexpr int defaultKeepMs = 30'000;

    explicit LazyPopover(Builder build, int keepMs = defaultKeepMs, QObject* parent = nullptr);
    ~LazyPopover() override;

    bool isShown() const override;
    void show(QPoint anchor) override;
    void close(bool animated) override;
    std::optional<double> lastDismissedByClick() const override;
    void setOnClose(std::function<void()> handler) override { onClose_ = std::move(handler); }
    void setActivationToken(const QString& token) override;

    /// The panel while it exists (after a showing, until it is let go).
    MenuBarPanel* panel() const { return panel_.get(); }
    /// Whether a closed panel waits to be let go.
    bool isKeepingPanel() const { return release_.isActive(); }

private:
    void panelClosed();
    void releasePanel();

    Builder build_;
    std::unique_ptr<MenuBarPanel> panel_;
    std::function<void()> onClose_;
    QString activationToken_;
    /// Remembered from a panel let go: a click just after it closed is still the same gesture.
    std::optional<double> lastDismissedByClick_;
    QTimer release_;
};

} // namespace FeatureMenuBar
