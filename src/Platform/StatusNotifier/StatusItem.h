#pragma once

#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace Platform {

/// One bitmap of a tray icon: ARGB32, each pixel four bytes in network byte order (A, R, G, B),
/// rows top to bottom. Panels pick the size that suits them.
struct StatusIconPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;

    friend bool operator==(const StatusIconPixmap&, const StatusIconPixmap&) = default;
};

enum class StatusItemStatus { passive, active, needsAttention };

/// One entry of the item's context menu. Titles are plain text: the exporter escapes them.
struct StatusMenuItem {
    int id = 0;
    QString title;
    bool enabled = true;
    bool visible = true;
    bool isSeparator = false;
    /// A check mark beside the title (on or off); none: the item is no check item.
    std::optional<bool> checked;
    /// Key names as the menu protocol spells them ("Control", "R"); empty for none.
    QStringList shortcut;
    std::vector<StatusMenuItem> children;

    static StatusMenuItem action(int id, QString title, bool enabled = true, QStringList shortcut = {})
    {
        StatusMenuItem item;
        item.id = id;
        item.title = std::move(title);
        item.enabled = enabled;
        item.shortcut = std::move(shortcut);
        return item;
    }
    static StatusMenuItem separator(int id)
    {
        StatusMenuItem item;
        item.id = id;
        item.isSeparator = true;
        return item;
    }

    friend bool operator==(const StatusMenuItem&, const StatusMenuItem&) = default;
};

/// The panel item the application shows its reading in: an icon (several sizes), a text label
/// beside it where the panel draws one, a tooltip and a context menu. Main thread only.
class StatusItem : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void setIcon(const std::vector<StatusIconPixmap>& pixmaps) = 0;
    /// `title` and `text` are plain text.
    virtual void setToolTip(const QString& title, const QString& text) = 0;
    /// A text beside the icon; `guide` is the widest text it will hold, so the panel can keep
    /// its width.
    virtual void setLabel(const QString& label, const QString& guide) = 0;
    virtual void setStatus(StatusItemStatus status) = 0;
    virtual void setMenu(const std::vector<StatusMenuItem>& items) = 0;
    /// True while a panel shows the item.
    virtual bool isShownByPanel() const = 0;
    /// True when the host draws the text label beside the picture (GNOME's AppIndicator
    /// extension), so the picture need not carry the value as well.
    virtual bool hostShowsLabel() const { return false; }
    /// True when the host takes the largest picture offered, whatever the size it shows the
    /// item at, and scales it down into its icon (XFCE's tray), so the size of a picture does
    /// not tell the size it is seen at.
    virtual bool hostTakesLargestPicture() const { return false; }

signals:
    // Positions are the host's, in its own units, which the message does not name (0, 0 when
    // it names none): device pixels of the X screen from a host drawing in them, GTK's scaled
    // pixels from a GTK host at window scaling 2, a Qt host's logical pixels. Read as device
    // pixels, they are not Qt's logical coordinates at a device pixel ratio other than 1:
    // whoever places something at one converts it first, by the ratio of the screen that holds
    // it, and trusts the pointer over it when the pointer is on the panel (a click).

    /// A primary click.
    void activated(QPoint devicePosition);
    void secondaryActivated(QPoint devicePosition);
    /// The panel asked the application to show its own menu (it shows the exported one itself
    /// otherwise).
    void contextMenuRequested(QPoint devicePosition);
    /// The panel is about to show the menu: refresh titles now.
    void menuAboutToShow();
    void menuItemTriggered(int id);
    void shownByPanelChanged(bool shown);
    void hostShowsLabelChanged(bool shows);
    void hostTakesLargestPictureChanged(bool takes);
    /// The host handed over the activation token of the click that follows (an XDG
    /// activation token, or an X11 startup id), for the window that click opens.
    void activationTokenProvided(const QString& token);
};

} // namespace Platform
