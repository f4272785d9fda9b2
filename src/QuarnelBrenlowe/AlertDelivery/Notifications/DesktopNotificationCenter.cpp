/*
 * Posts alerts to the desktop's notification server, tracks what was delivered, and turns the
 * server's signals into responses for the notifier. The shared state is contents_, which maps
 * alert ids to server ids: add() fills it, onAction() and onClosed() search it backwards, and
 * changes to it are saved so that a relaunch can adopt them. A server id of 0 marks an entry the
 * server no longer knows. Capabilities are cached until the server changes or a post fails. The
 * coroutines may outlive the object, so they check a QPointer after waiting before they touch
 * members.
 */
#include "QuarnelBrenlowe/AlertDelivery/Notifications/DesktopNotificationCenter.h"

#include "Platform/Notifications/DoNotDisturb.h"

#include <QPointer>
#include <QStandardPaths>

namespace QuarnelBrenlowe {

namespace {

// The server knows three urgencies, so four levels fold into them; an unlisted value counts as
// normal.
uchar urgencyOf(GlucoseAlert::InterruptionLevel level)
{
    switch (level) {
    case GlucoseAlert::InterruptionLevel::passive:
        return 0;
    case GlucoseAlert::InterruptionLevel::active:
        return 1;
    case GlucoseAlert::InterruptionLevel::timeSensitive:
    case GlucoseAlert::InterruptionLevel::critical:
        // Critical urgency is what passes do-not-disturb on GNOME, Plasma and XFCE.
        return 2;
    }
    return 1;
}

} // namespace

// The members are initialised in the order the header declares them: the timeout is read from
// options before options is moved into options_, and file_ then takes its path from options_.
// Reordering the declarations would break this.
DesktopNotificationCenter::DesktopNotificationCenter(QDBusConnection bus, Options options, QObject* parent)
    : QObject(parent)
    , notifications_(bus, nullptr, options.callTimeoutMs)
    , options_(std::move(options))
    , file_(options_.deliveredFile)
{
    if (!options_.desktopDoNotDisturb) {
        // The lambda holds copies of the bus and the desktop name instead of this, so a reading
        // under way does not depend on the object.
        options_.desktopDoNotDisturb = [bus, desktop = options_.desktop] {
            return Platform::desktopDoNotDisturb(bus, desktop);
        };
    }
    if (!options_.applicationSwitches) {
        options_.applicationSwitches = [desktop = options_.desktop, entry = options_.desktopEntry] {
            return Platform::applicationNotificationSwitches(desktop, entry);
        };
    }
    contents_ = file_.read();
    QList<quint32> ids;
    // Entries with id 0 expired or lost their server earlier; there is nothing of theirs to adopt.
    for (const auto& [id, entry] : contents_.entries) {
        if (entry.serverID != 0) {
            ids.push_back(entry.serverID);
        }
    }
    if (!notifications_.adopt(contents_.server, ids)) {
        // Another server (or none) runs now: the old ids name nothing it shows.
        for (auto& [id, entry] : contents_.entries) {
            entry.serverID = 0;
        }
    }
    connect(&notifications_, &Platform::DesktopNotifications::actionInvoked, this, &DesktopNotificationCenter::onAction);
    connect(&notifications_, &Platform::DesktopNotifications::notificationClosed, this,
            &DesktopNotificationCenter::onClosed);
    connect(&notifications_, &Platform::DesktopNotifications::serverChanged, this, [this](bool present) {
        capabilities_.reset();
        if (!present) {
            // Known at once: nothing shows the next alert until a server returns.
            known_ = AlertDelivery::fromServer(false, false, false, false, std::nullopt);
        }
        // These ids were the former server's. A new server may hand out the same numbers, and a
        // leftover one would swallow a real dismissal.
        actedOn_.clear();
        for (auto& [id, entry] : contents_.entries) {
            entry.serverID = 0;
        }
        // The new owner is saved together with the zeroed ids, so the file does not pair one
        // server's name with another's ids.
        contents_.server = notifications_.owner();
        save();
        // Called last, so a listener that asks for the delivery finds the cached capabilities
        // already dropped and the entries updated.
        if (onServerChange) {
            onServerChange();
        }
    });
    // The new value is not used here: the listener is told, and delivery() asks for the state
    // afresh.
    connect(&notifications_, &Platform::DesktopNotifications::inhibitedChanged, this, [this](bool) {
        if (onServerChange) {
            onServerChange();
        }
    });
}

DesktopNotificationCenter::~DesktopNotificationCenter() = default;

// A relative XDG_STATE_HOME is ignored like an unset one, since the XDG rules accept only absolute
// paths: "state" leads to .local/state in the home folder.
QString DesktopNotificationCenter::defaultDeliveredFile()
{
    QString base = QString::fromLocal8Bit(qgetenv("XDG_STATE_HOME"));
    if (base.isEmpty() || !base.startsWith(QLatin1Char('/'))) {
        base = QStandardPaths::writableLocation(QStandardPaths::HomeLocation) + QStringLiteral("/.local/state");
    }
    return base + QStringLiteral("/Quarnel Brenlowe/Delivered Alerts.json");
}

// Answers from the cache when it can. A failed call gives an empty list but is not cached, so the
// next caller asks again; add() then posts plain text without buttons.
QCoro::Task<QStringList> DesktopNotificationCenter::capabilitiesOnce()
{
    if (capabilities_) {
        QStringList known = *capabilities_;
        co_return known;
    }
    QPointer<DesktopNotificationCenter> self(this);
    auto asking = notifications_.capabilities();
    const std::optional<QStringList> caps = co_await asking;
    if (self && caps) {
        self->capabilities_ = caps;
    }
    co_return caps.value_or(QStringList{});
}

// Asks in turn for the capabilities, do-not-disturb and the user's switches, then combines them.
// The capabilities sit in a local copy, so the result can still be completed if the object goes
// away midway; only known_ is then left alone.
QCoro::Task<AlertDelivery> DesktopNotificationCenter::delivery()
{
    QPointer<DesktopNotificationCenter> self(this);
    // A server's capabilities stay what they are while it owns the name: they are asked for
    // again only after the owner changed or a call failed, so a server that hangs later holds
    // back no reading of the delivery.
    std::optional<QStringList> caps = capabilities_;
    if (!caps) {
        auto asking = notifications_.capabilities();
        caps = co_await asking;
    }
    if (!self) {
        co_return AlertDelivery::fromServer(false, false, false, false, std::nullopt);
    }
    if (!caps) {
        // No server, or one that didn't answer in time: the next alert reacts on its own at once.
        self->known_ = AlertDelivery::fromServer(false, false, false, false, std::nullopt);
        co_return *self->known_;
    }
    self->capabilities_ = caps;
    std::optional<bool> dnd;
    // The server's own answer comes first. The desktop's reader is asked when the server lacks the
    // capability or gave no answer; if that finds nothing either, do-not-disturb stays unknown.
    if (caps->contains(QStringLiteral("inhibitions"))) {
        auto reading = self->notifications_.inhibited();
        dnd = co_await reading;
    }
    if (!dnd && self) {
        auto reading = self->options_.desktopDoNotDisturb();
        dnd = co_await reading;
    }
    std::optional<Platform::ApplicationNotificationSwitches> switches;
    if (self) {
        auto reading = self->options_.applicationSwitches();
        switches = co_await reading;
    }
    AlertDelivery delivery = AlertDelivery::fromServer(true, caps->contains(QStringLiteral("actions")),
                                                       caps->contains(QStringLiteral("sound")),
                                                       caps->contains(QStringLiteral("body-markup")), dnd);
    // The user switched this application's notifications or their sounds off in the
    // desktop's settings: the server still takes them, but shows or sounds nothing.
    if (switches && !switches->enabled) {
        delivery.showsAlerts = false;
    }
    if (switches && !switches->sounds) {
        delivery.playsSound = false;
    }
    if (self) {
        self->known_ = delivery;
    }
    co_return delivery;
}

// Replaces the whole set; of two categories with the same identifier the later one wins. Indexing
// copies the identifier as the key before the move empties it.
void DesktopNotificationCenter::setCategories(std::vector<NotificationCategory> categories)
{
    categories_.clear();
    for (NotificationCategory& category : categories) {
        categories_[category.identifier] = std::move(category);
    }
}

// Builds the message, posts it and records the id the server returns. The request is taken by
// value because the coroutine still needs its id, snooze kind and JSON after the waits.
QCoro::Task<std::expected<void, QString>> DesktopNotificationCenter::add(NotificationRequest request)
{
    QPointer<DesktopNotificationCenter> self(this);
    auto asking = capabilitiesOnce();
    const QStringList caps = co_await asking;
    if (!self) {
        co_return std::unexpected(QStringLiteral("the notification centre is gone"));
    }
    const NotificationContent& content = request.content;
    Platform::DesktopNotification n;
    n.appName = options_.appName;
    n.summary = content.title;
    QString body = content.subtitle.isEmpty() ? content.body : content.subtitle + QLatin1Char('\n') + content.body;
    // Escaped only for servers that read markup: there "<54" must go out as "&lt;54" or it would
    // be taken for a tag, while a plain-text server would show the escape literally.
    n.body = caps.contains(QStringLiteral("body-markup")) ? body.toHtmlEscaped() : body;
    if (caps.contains(QStringLiteral("actions"))) {
        // Actions are a flat list of key and label pairs. The "default" key is the one servers
        // report when the notification itself is clicked.
        n.actions << QString::fromLatin1(NotificationResponse::defaultAction) << QStringLiteral("Open");
        const auto category = categories_.find(content.categoryIdentifier);
        if (category != categories_.end() && category->second.snoozeActionTitle) {
            n.actions << QString::fromLatin1(NotificationResponse::snoozeAction) << *category->second.snoozeActionTitle;
        }
    }
    // The hint has to be a D-Bus byte; a plain int would be sent as a 32-bit integer.
    n.hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(urgencyOf(content.interruptionLevel)));
    n.hints.insert(QStringLiteral("desktop-entry"), options_.desktopEntry);
    n.hints.insert(QStringLiteral("category"), QStringLiteral("x-quarnel-brenlowe.glucose-alert"));
    if (content.playsDefaultSound) {
        n.hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    } else {
        n.hints.insert(QStringLiteral("suppress-sound"), true);
    }
    // A repeat of an alert replaces its banner while the server still knows the id. After an
    // expiry or a server change the stored id is 0 and a new banner is posted.
    if (const auto known = contents_.entries.find(request.id);
        known != contents_.entries.end() && notifications_.isIssued(known->second.serverID)) {
        n.replacesID = known->second.serverID;
    }
    auto posting = notifications_.notify(n);
    const std::expected<quint32, QString> posted = co_await posting;
    if (!posted) {
        if (self) {
            // A server that didn't show this alert is not counted on for the next one, and is
            // asked again what it can do.
            self->known_ = AlertDelivery::fromServer(false, false, false, false, std::nullopt);
            self->capabilities_.reset();
        }
        co_return std::unexpected(posted.error());
    }
    // The notification was shown, so this is a success even though nobody is left to record it.
    if (!self) {
        co_return std::expected<void, QString>{};
    }
    self->contents_.server = self->notifications_.owner();
    self->contents_.entries[request.id] =
        DeliveredAlertsFile::Entry{*posted, request.content.snoozeKind, request.content.alertJSON};
    self->save();
    co_return std::expected<void, QString>{};
}

// Answers from the saved list without asking the server, so expired entries with id 0 are
// included.
QCoro::Task<std::vector<DeliveredNotification>> DesktopNotificationCenter::delivered()
{
    std::vector<DeliveredNotification> out;
    for (const auto& [id, entry] : contents_.entries) {
        out.push_back({id, entry.alertJSON});
    }
    co_return out;
}

// The entry is erased here, so a close signal that arrives afterwards finds no alert id and is not
// reported as a dismissal. An unknown id changes nothing and saves nothing.
void DesktopNotificationCenter::removeDelivered(const std::string& id)
{
    const auto it = contents_.entries.find(id);
    if (it == contents_.entries.end()) {
        return;
    }
    if (notifications_.isIssued(it->second.serverID)) {
        notifications_.close(it->second.serverID);
    }
    contents_.entries.erase(it);
    save();
}

void DesktopNotificationCenter::removePending(const std::string&)
{
    // Requests are shown at once: nothing waits to be shown.
}

std::optional<std::string> DesktopNotificationCenter::alertIDOf(quint32 serverID) const
{
    for (const auto& [id, entry] : contents_.entries) {
        if (entry.serverID == serverID) {
            return id;
        }
    }
    return std::nullopt;
}

// The id is marked before the key is looked at, so even an action that gets no response keeps the
// following close from counting as a dismissal. The entry stays until that close arrives.
void DesktopNotificationCenter::onAction(quint32 serverID, const QString& key)
{
    const auto id = alertIDOf(serverID);
    if (!id) {
        return;
    }
    actedOn_.insert(serverID);
    NotificationResponse response{key.toStdString(), *id, std::nullopt};
    if (key == QLatin1String(NotificationResponse::snoozeAction)) {
        // The kind comes from the stored entry, so a snooze also works on a notification adopted
        // after a relaunch.
        response.snoozeKind = CorlaEngine::alertKindFromRawValue(contents_.entries[*id].snoozeKind);
    } else if (key != QLatin1String(NotificationResponse::defaultAction)) {
        return;
    }
    if (onResponse) {
        onResponse(response);
    }
}

void DesktopNotificationCenter::onClosed(quint32 serverID, quint32 reason)
{
    const auto id = alertIDOf(serverID);
    // Taken out before the id check, so that marks of alerts already removed do not pile up.
    const bool acted = actedOn_.remove(serverID);
    if (!id) {
        return;
    }
    if (reason == Platform::DesktopNotifications::expired) {
        // Expired banners stay in the desktop's list on GNOME and Plasma: still delivered,
        // but the server forgets the id, so a repeat posts afresh.
        contents_.entries[*id].serverID = 0;
        save();
        return;
    }
    contents_.entries.erase(*id);
    save();
    // The user's dismissal is reported; a close for another reason, or one that follows an action,
    // is not. The list is saved first, so the callback sees the entry gone.
    if (reason == Platform::DesktopNotifications::dismissed && !acted && onResponse) {
        onResponse(NotificationResponse{NotificationResponse::dismissAction, *id, std::nullopt});
    }
}

// An empty path turns saving off. The result is not needed here, as write() logs its own failures.
void DesktopNotificationCenter::save()
{
    if (!options_.deliveredFile.isEmpty()) {
        file_.write(contents_);
    }
}

} // namespace QuarnelBrenlowe
