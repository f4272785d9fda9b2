#pragma once

#include "CorlaDesign/Foundation/PaletteVariant.h"
#include "CorlaEngine/Settings/MenuBarStyle.h"
#include "CorlaEngine/Settings/MenuBarTint.h"
#include "FeatureMenuBar/Label/MenuBarLabelContent.h"
#include "FeatureMenuBar/Popover/PopoverModel.h"
#include "Platform/StatusNotifier/StatusItem.h"

#include <QLocale>
#include <QObject>
#include <QPoint>

#include <functional>
#include <memory>
#include <optional>

namespace CorlaEngine {
class AppSettings;
class GlucoseStore;
} // namespace CorlaEngine

namespace Platform {
class WallClockTimer;
}

namespace FeatureMenuBar {

/// What the application shell does for the tray item. Each is called on the main thread.
struct MenuBarActions {
    std::function<void()> openDashboard;
    std::function<void()> openSettings;
    /// Shows or hides the desktop widget (and writes the setting); when empty the controller
    /// toggles the setting itself.
    std::function<void(bool)> setWidgetVisible;
    /// The application's About panel; the menu offers it only when given.
    std::function<void()> showAbout;
    std::function<void()> quit;
};

/// The panel that opens under the item on a click. Optional: without one a click opens the
/// dashboard.
class PopoverPresenter {
public:
    virtual ~PopoverPresenter() = default;
    virtual bool isShown() const = 0;
    /// Shows the panel anchored at `anchor` (the host's point in Qt's logical screen
    /// coordinates; (0, 0) when it named none). The pointer wins while it is on a panel.
    virtual void show(QPoint anchor) = 0;
    virtual void close(bool animated) = 0;
    /// When the panel was last closed by a click outside it, on the monotonic clock (seconds).
    virtual std::optional<double> lastDismissedByClick() const = 0;
    /// Run whenever the panel closes, whatever closed it.
    virtual void setOnClose(std::function<void()> handler) = 0;
    /// The host's activation token for the showing that follows.
    virtual void setActivationToken(const QString& token) { Q_UNUSED(token); }
};

/// The next moment the label or its texts can change by time alone: the earlier of the store's
/// next display change and the next whole minute of the latest reading's age, strictly after
/// `now`.
std::optional<corla::Date> nextLabelDeadline(corla::Date now, std::optional<corla::Date> nextDisplayChange,
                                             std::optional<corla::Date> latestLocalDate);

/// Keeps the tray item's picture, label, tooltip and menu in step with the store and the
/// settings, redrawing only when the picture would change, and turns clicks and menu choices
/// into the shell's actions. Main thread only.
class MenuBarController final : public QObject {
    Q_OBJECT

public:
    using StatusItemFactory = std::function<std::unique_ptr<Platform::StatusItem>()>;
    /// Seconds on a clock that never steps (for the click guard).
    using MonotonicClock = std::function<double()>;

    /// Menu entry ids as exported to the panel.
    enum MenuId : int {
        descriptionId = 1,
        dashboardId = 3,
        widgetId = 4,
        refreshId = 5,
        settingsId = 7,
        quitId = 9,
        aboutId = 10,
    };

    /// A click this soon after the popover was dismissed by an outside click is the same
    /// gesture, not a new request.
    static constexpr double clickSuppression = 0.3;
    /// A time-based redraw is never planned nearer than this.
    static constexpr double minimumDeadlineDelay = 0.5;

    MenuBarController(CorlaEngine::GlucoseStore& store, CorlaEngine::AppSettings& settings, MenuBarActions actions,
                      StatusItemFactory makeStatusItem, QObject* parent = nullptr);
    ~MenuBarController() override;

    void setActions(MenuBarActions actions);
    void setPopover(PopoverPresenter* popover);
    void setMonotonicClock(MonotonicClock clock);

    /// The panel's appearance (from the desktop's colour scheme): redraws when it changes.
    void setPanelAppearance(corla::PaletteVariant variant);
    void setLocale(const QLocale& locale);
    /// The alarm wants the user's attention: the item shows its attention state while this
    /// holds, as it does for an urgent low reading.
    void setAlarmAttention(bool wanted);

    Platform::StatusItem* statusItem() const { return item_.get(); }
    /// The pending time-based redraw, if any.
    std::optional<corla::Date> armedDeadline() const { return armedDeadline_; }
    /// How many times the picture was drawn (it is drawn only when it would change).
    int renderCount() const { return renderCount_; }
    /// True when no panel shows the item, so the shell should keep another surface visible.
    bool needsOtherSurface() const;

    /// The context menu as it stands now.
    std::vector<Platform::StatusMenuItem> menuItems() const;

    /// The state shared with the popover's views.
    PopoverModel& popoverModel() { return popoverModel_; }
    /// What the popover asks for: every user action in it arrives here.
    void perform(PopoverCommand command);

public slots:
    /// Computes the state at once and applies it: the deadline, a wake from sleep, a change of
    /// the clock, time zone or locale.
    void redrawNow();

signals:
    /// No panel shows the item any more, or one does again.
    void needsOtherSurfaceChanged(bool needed);

protected:
    /// Follows the application's locale changes.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ItemState;
    struct ImageKey;
    ItemState computeState() const;
    void apply(const ItemState& state);
    void scheduleRedraw();
    void createItem();
    void removeItem();
    void armDeadline(std::optional<corla::Date> deadline);
    void itemActivated(QPoint devicePosition);
    void menuTriggered(int id);
    void toggleWidget();
    void applyToolTip();
    void refresh();
    bool canRefresh(corla::Date now) const;
    std::vector<Platform::StatusMenuItem> menuItems(const MenuBarDescription& description, corla::Date now) const;
    void sendMenu(std::vector<Platform::StatusMenuItem> items);

    CorlaEngine::GlucoseStore& store_;
    CorlaEngine::AppSettings& settings_;
    MenuBarActions actions_;
    StatusItemFactory makeStatusItem_;
    MonotonicClock monotonic_;
    PopoverPresenter* popover_ = nullptr;
    PopoverModel popoverModel_;
    std::unique_ptr<Platform::StatusItem> item_;
    corla::PaletteVariant appearance_ = corla::PaletteVariant::light;
    QLocale locale_;
    std::unique_ptr<ImageKey> renderedImage_;
    std::optional<Platform::StatusItemStatus> renderedStatus_;
    bool alarmAttention_ = false;
    std::optional<MenuBarDescription> renderedDescription_;
    /// The menu as last sent to the panel.
    std::optional<std::vector<Platform::StatusMenuItem>> renderedMenu_;
    /// The tooltip as last sent: empty while the popover is open, so it never covers it.
    std::optional<QString> renderedToolTip_;
    std::unique_ptr<Platform::WallClockTimer> deadline_;
    std::optional<corla::Date> armedDeadline_;
    bool redrawScheduled_ = false;
    int renderCount_ = 0;
};

} // namespace FeatureMenuBar
