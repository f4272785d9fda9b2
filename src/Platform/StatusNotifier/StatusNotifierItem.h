#pragma once

#include "Platform/StatusNotifier/StatusItem.h"

#include <QDBusConnection>

#include <memory>

class QDBusServiceWatcher;

namespace Platform {

/// The tray item over the StatusNotifierItem protocol, with its context menu exported over the
/// dbusmenu protocol, both served by us on `connection` at /StatusNotifierItem and /MenuBar.
///
/// Unlike Qt's own tray icon it carries a text label (`XAyatanaLabel`, drawn beside the icon by
/// GNOME's AppIndicator extension), keeps wide icons as they are, and registers again whenever
/// a StatusNotifierWatcher appears, so a panel started after the application still shows it.
/// Each item owns a bus name of its own while it lives, so taking it away takes it off the
/// panel without closing the connection.
class StatusNotifierItem final : public StatusItem {
    Q_OBJECT

public:
    static constexpr const char* itemPath = "/StatusNotifierItem";
    static constexpr const char* menuPath = "/MenuBar";
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
    static constexpr const char* watcherPath = "/StatusNotifierWatcher";

    /// `id` is the item's stable name ("app.quarnel.brenlowe"); `title` its readable name.
    StatusNotifierItem(QDBusConnection connection, QString id, QString title, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    /// False when the paths could not be registered on the connection.
    bool isServing() const;
    /// The bus name the item is registered under with the watcher: one of its own
    /// (`org.kde.StatusNotifierItem-<pid>-<n>`), let go when the item goes, so that every
    /// host takes it away; the connection's unique name only when no name could be had.
    QString busName() const;

    void setIcon(const std::vector<StatusIconPixmap>& pixmaps) override;
    void setToolTip(const QString& title, const QString& text) override;
    void setLabel(const QString& label, const QString& guide) override;
    void setStatus(StatusItemStatus status) override;
    void setMenu(const std::vector<StatusMenuItem>& items) override;
    bool isShownByPanel() const override;
    bool hostShowsLabel() const override;
    bool hostTakesLargestPicture() const override;

    /// Whether the host served by a watcher in the process of this name draws the label.
    static bool drawsLabels(const QString& watcherProcess);
    /// Whether the host served by a watcher in the process of this name takes the largest
    /// picture whatever its icon size.
    static bool takesLargestPicture(const QString& watcherProcess);

    /// Tooltip text as the item sends it: panels read it as markup, so outside text is escaped.
    static QString escapedToolTip(const QString& text);
    /// A menu title as the menu protocol takes it: underscores mark mnemonics, so plain
    /// underscores are doubled.
    static QString escapedMenuTitle(const QString& title);

private slots:
    void readHostRegistered();

private:
    class ItemObject;
    class MenuObject;
    friend class ItemObject;
    friend class MenuObject;

    void claimBusName();
    void watcherAppeared();
    void watcherVanished();
    void readWatcherProcess();
    void setShown(bool registered, bool hostRegistered);
    void emitItemSignal(const char* name, const QVariantList& arguments = {});

    struct State;
    std::unique_ptr<State> state_;
};

} // namespace Platform
