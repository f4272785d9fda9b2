#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <string>

namespace QuarnelBrenlowe {

/// The notifications this application has on screen, kept on disk so that a relaunch can
/// adopt them: the desktop's notification server cannot list what it shows. Written whole and
/// atomically into an owner-only folder; a missing or unreadable file is an empty list.
class DeliveredAlertsFile {
public:
    struct Entry {
        quint32 serverID = 0;
        std::string snoozeKind;
        std::optional<QByteArray> alertJSON;
        bool operator==(const Entry&) const = default;
    };
    struct Contents {
        /// The unique bus name of the server that issued the ids.
        QString server;
        std::map<std::string, Entry> entries;
        bool operator==(const Contents&) const = default;
    };

    explicit DeliveredAlertsFile(QString path) : path_(std::move(path)) {}

    Contents read() const;
    /// False when the file could not be written (the reason is logged without the path).
    bool write(const Contents& contents) const;

    static QByteArray encode(const Contents& contents);
    static Contents decode(const QByteArray& bytes);

private:
    QString path_;
};

} // namespace QuarnelBrenlowe
