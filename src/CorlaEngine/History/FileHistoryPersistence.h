#pragma once

#include "CorlaEngine/History/HistoryDayFile.h"
#include "CorlaEngine/History/HistoryPersistence.h"
#include "CorlaEngine/History/HistoryStateFile.h"

#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string_view>

class QObject;

namespace CorlaEngine {

// The glucose history on disk, one folder per person below a history root:
//
//   root/v3/<person>/state.json        the person, alert state, time of saving, clock offset
//                                      (read alone first at a restore: the alert state must not
//                                      wait for the readings)
//   root/v3/<person>/yyyy-MM-dd.json   the readings of one UTC day
//   root/v2/<person>/…                 the former layout: read, merged, deleted after a write
//   root/<person>.json                 the legacy single-file archive: read, deleted likewise
//   any file + ".corrupt"              a file that failed to decode, set aside
//
// All file access runs on one serial writer thread. Saves are debounced (or written at once),
// only the day files whose readings changed are written again, and every file is replaced
// atomically with its folder synced. A save never shortens a day file: readings the file holds
// and the archive lacks are kept. Days are deleted once they lie 14 days before the newest
// stored reading (or before the time of saving, when that is earlier), so that a clock far
// ahead cannot empty the history. After a failed write the writer backs off, doubling its
// wait, and takes every save along at the next attempt. Files are never read or written
// through a symbolic link, and files too large or nested too deeply are set aside. Folders
// are created owner-only. The temporary files of writes killed half-way are removed from a
// person folder when this run first reads or writes it. Log lines name a person only by a
// keyed hash.
class FileHistoryPersistence final : public HistoryPersistence {
public:
    // Arms a one-shot timer: `fire` is to be called once, `seconds` later, from any thread,
    // while the persistence exists. The default runs a timer on the writer thread; tests pass
    // one they fire by hand.
    using Scheduler = std::function<void(double seconds, std::function<void()> fire)>;

    static constexpr std::string_view currentLayout = "v3";
    static constexpr std::string_view formerLayout = "v2";
    static constexpr std::string_view queueLabel = "app.quarnel.brenlowe.FileHistoryPersistence";
    // The wait before the first retry after a failed write; it doubles with each failure in a
    // row, up to the longest.
    static constexpr double firstRetryDelay = 10;
    static constexpr double longestRetryDelay = 600;

    // Touches no file; folders are created by the first write.
    FileHistoryPersistence(QString directory, double debounceInterval, Scheduler scheduler = {});
    // Lets the work already queued finish, then stops the writer thread. Nothing pending is
    // written: the application flushes before it quits.
    ~FileHistoryPersistence() override;
    FileHistoryPersistence(const FileHistoryPersistence&) = delete;
    FileHistoryPersistence& operator=(const FileHistoryPersistence&) = delete;

    // $XDG_DATA_HOME/Quarnel Brenlowe/History. Builds the path only.
    static QString defaultDirectory();
    // The person's folder name: the id itself when it holds only letters, digits, "-" and
    // "_" (at most 80), else the kept characters (or "patient"), "-" and the id's FNV-1a hash.
    static std::string folderName(std::string_view patientID);
    // root/v3/<person folder name>. Creates nothing.
    QString folderURL(std::string_view patientID) const;
    // The day files of a person folder (visible yyyy-MM-dd.json entries), in listing order.
    static QStringList dayFileURLs(const QString& folder);
    // Sets a file aside as <name>.corrupt, replacing an older copy; deletes it when it cannot
    // be moved. Never fails.
    static void moveAside(const QString& path);

    const QString& directory() const { return directory_; }
    double debounceInterval() const { return debounceInterval_; }

    std::optional<HistoryArchive> load(const std::optional<std::string>& patientID) override;
    // From the person's state file alone (the newer of the current and the former layout's),
    // else from the legacy single-file archive; an alert state handed over and not yet
    // written comes first.
    std::optional<AlertState> loadAlertState(const std::string& patientID) override;
    void save(HistoryArchive archive, bool debounced) override;
    // Writes everything pending at once, also while backing off after a failure; true when it
    // all reached the disk within the limit.
    bool flush(std::chrono::milliseconds timeLimit = defaultFlushLimit) override;
    void removeAll() override;

private:
    struct Pending {
        std::map<std::string, HistoryArchive> archives;
        bool isWriteScheduled = false;
        // Failed writes in a row; while backing off, only the retry timer and a flush write.
        int failures = 0;
        bool isBackingOff = false;
        // Tells the retry timer that is due from older ones.
        std::uint64_t retryGeneration = 0;
    };
    // Why the pending archives are written.
    enum class Trigger { debounceTimer, immediateSave, flush, retryTimer };
    struct OnDisk {
        std::map<std::string, std::vector<corla::GlucoseReading>> days;
        std::optional<HistoryStateFile> state;
        bool hasFolders = false;
        bool isMigrated = false;
        bool supersedesFormerFolder = false;
    };
    struct PersonHistory {
        HistoryArchive archive;
        OnDisk record;
    };

    // Queue.
    void enqueue(std::function<void()> job);
    bool runAndWait(std::function<void()> job, std::optional<std::chrono::milliseconds> limit);

    // Write side.
    void arm(double seconds, std::function<void()> onQueue);
    bool writePending(Trigger trigger, std::uint64_t generation = 0);
    bool writeArchive(const HistoryArchive& archive);
    bool writeFolder(const HistoryArchive& archive, const QString& folder, OnDisk& onDisk);
    bool setAsideForeignFolder(const std::string& name, const QString& folder, const std::string& patientID);
    bool writeDay(const std::string& day, const std::vector<corla::GlucoseReading>& readings, const QString& path);
    bool writeState(const HistoryStateFile& state, const QString& path);
    static bool writeEncoded(const std::expected<std::string, std::string>& encoded, const QString& path);
    void removeOldDays(const QString& folder, const HistoryArchive& archive, OnDisk& onDisk);
    void removeDirectory();

    // Read side.
    std::optional<HistoryArchive> pendingArchive(const std::optional<std::string>& patientID) const;
    std::optional<HistoryArchive> readArchive(const std::optional<std::string>& patientID);
    std::optional<AlertState> readAlertState(const std::string& patientID) const;
    std::vector<std::string> candidateFolderNames() const;
    // Records what it read for the writer only when the history belongs to `expectedID` (any
    // person when none is given).
    std::optional<HistoryArchive> readPerson(const std::string& folderName, const std::optional<std::string>& expectedID);
    std::optional<PersonHistory> readFolder(const QString& folder) const;
    static HistoryArchive merged(HistoryArchive current, HistoryArchive former);

    QString layoutFolder(std::string_view layout) const;
    // Removes the leftover temporary files of killed writes, once per folder and run.
    void sweepOnce(const QString& folder) const;

    const QString directory_;
    const double debounceInterval_;
    Scheduler scheduler_;

    mutable std::mutex pendingMutex_;
    Pending pending_;
    std::mutex onDiskMutex_;
    std::map<std::string, OnDisk> onDisk_;
    // Folders swept this run; touched on the writer thread only, as every file is.
    mutable std::set<QString> sweptFolders_;

    QThread thread_;
    QObject* worker_ = nullptr;
};

} // namespace CorlaEngine
