#pragma once

#include "CorlaEngine/History/HistoryArchive.h"

#include <chrono>
#include <optional>
#include <string>

namespace CorlaEngine {

// Keeps each followed person's readings and alert state across launches. None of the
// operations fails to its caller; all may be called from any thread.
class HistoryPersistence {
public:
    // How long a flush waits at most by default: enough for a full history on a slow disk,
    // short enough for the sleep and quit paths that wait on it.
    static constexpr std::chrono::milliseconds defaultFlushLimit{4000};

    virtual ~HistoryPersistence() = default;

    // The newest history of that person; with no id, of the person saved most recently;
    // nothing when none exists. May block on disk.
    virtual std::optional<HistoryArchive> load(const std::optional<std::string>& patientID) = 0;
    // The alert state saved with that person's history (snoozes, delivered alerts), read apart
    // from the readings: one small file, so it answers even while the readings are slow to
    // read. Nothing when none is saved. May block on disk.
    virtual std::optional<AlertState> loadAlertState(const std::string& patientID) = 0;
    // Hands over the newest history of the archive's person. Debounced, it may reach the disk
    // up to the debounce interval later; otherwise it is written promptly. Never waits.
    virtual void save(HistoryArchive archive, bool debounced) = 0;
    // Returns once everything handed over before the call is written, or after `timeLimit`;
    // true only when all of it reached the disk in time (false after a failed write too).
    virtual bool flush(std::chrono::milliseconds timeLimit = defaultFlushLimit) = 0;
    // Forgets every history not yet written and deletes every saved one; returns when done.
    virtual void removeAll() = 0;
};

} // namespace CorlaEngine
