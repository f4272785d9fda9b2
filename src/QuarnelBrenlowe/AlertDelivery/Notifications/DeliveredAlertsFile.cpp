/*
 * Converts the list of delivered notifications to and from compact JSON and keeps it in an
 * owner-only file. write() makes the folder, then stores the result of encode(); read() passes the
 * bytes to decode(), which accepts whatever it can use and drops the rest entry by entry. Server
 * ids mean something only together with the server name stored beside them, so both travel in the
 * same document.
 */
#include "QuarnelBrenlowe/AlertDelivery/Notifications/DeliveredAlertsFile.h"

#include "CorlaEngine/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <nlohmann/json.hpp>

namespace QuarnelBrenlowe {

namespace {
Q_LOGGING_CATEGORY(lcDelivered, "app.quarnel.brenlowe.alerts")
constexpr qint64 maximumFileSize = 4 * 1024 * 1024;
} // namespace

QByteArray DeliveredAlertsFile::encode(const Contents& contents)
{
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [id, entry] : contents.entries) {
        nlohmann::json item{{"id", id}, {"serverID", entry.serverID}, {"snoozeKind", entry.snoozeKind}};
        if (entry.alertJSON) {
            // The alert goes in as a JSON string rather than a nested object, so decode() can hand
            // its text back without parsing it. An entry without an alert gets no such key.
            item["alert"] = entry.alertJSON->toStdString();
        }
        list.push_back(std::move(item));
    }
    const nlohmann::json root{{"server", contents.server.toStdString()}, {"notifications", std::move(list)}};
    // The replace handler puts the Unicode replacement character where text is not valid UTF-8.
    // The default handler would throw, and one bad string would keep the whole list from being
    // saved.
    return QByteArray::fromStdString(root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

DeliveredAlertsFile::Contents DeliveredAlertsFile::decode(const QByteArray& bytes)
{
    Contents contents;
    const nlohmann::json root = nlohmann::json::parse(bytes.toStdString(), nullptr, false);
    // Covers malformed text too: a discarded parse result is not an object.
    if (!root.is_object()) {
        return contents;
    }
    if (const auto server = root.find("server"); server != root.end() && server->is_string()) {
        contents.server = QString::fromStdString(server->get<std::string>());
    }
    const auto list = root.find("notifications");
    if (list == root.end() || !list->is_array()) {
        return contents;
    }
    for (const nlohmann::json& item : *list) {
        if (!item.is_object()) {
            continue;
        }
        const auto id = item.find("id");
        const auto serverID = item.find("serverID");
        const auto snoozeKind = item.find("snoozeKind");
        // All three fields are required and a negative or fractional server id counts as missing;
        // such an item is skipped and the others still load.
        if (id == item.end() || !id->is_string() || serverID == item.end() || !serverID->is_number_unsigned()
            || snoozeKind == item.end() || !snoozeKind->is_string()) {
            continue;
        }
        const auto number = serverID->get<std::uint64_t>();
        Entry entry;
        // A number beyond 32 bits becomes 0, the mark for no live server id, and the entry is
        // kept. A bare cast would wrap 4294967301 to 5, which could name another notification.
        entry.serverID = number <= 0xFFFF'FFFFu ? static_cast<quint32>(number) : 0;
        entry.snoozeKind = snoozeKind->get<std::string>();
        if (const auto alert = item.find("alert"); alert != item.end() && alert->is_string()) {
            entry.alertJSON = QByteArray::fromStdString(alert->get<std::string>());
        }
        contents.entries[id->get<std::string>()] = std::move(entry);
    }
    return contents;
}

DeliveredAlertsFile::Contents DeliveredAlertsFile::read() const
{
    QFile file(path_);
    // The size is checked before anything is read, so an oversized file costs no memory and counts
    // as an empty list.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumFileSize) {
        return {};
    }
    return decode(file.readAll());
}

bool DeliveredAlertsFile::write(const Contents& contents) const
{
    // The folder must exist before the atomic write can put a file into it.
    const auto folder = CorlaEngine::AtomicFile::makePrivateFolders(QFileInfo(path_).absolutePath());
    if (!folder) {
        qCWarning(lcDelivered) << "Couldn’t make the folder of delivered alerts:" << folder.error();
        return false;
    }
    const auto written = CorlaEngine::AtomicFile::write(path_, encode(contents));
    if (!written) {
        qCWarning(lcDelivered) << "Couldn’t save the delivered alerts:" << written.error();
        return false;
    }
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace QuarnelBrenlowe
