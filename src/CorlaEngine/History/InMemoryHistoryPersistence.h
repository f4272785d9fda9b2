#pragma once

#include "CorlaEngine/History/HistoryPersistence.h"

#include <map>
#include <mutex>
#include <vector>

namespace CorlaEngine {

// A history persistence without files, for stores that must not touch the disk (previews,
// tests). Keeps the latest archive of each person and counts the saves.
class InMemoryHistoryPersistence final : public HistoryPersistence {
public:
    // Each archive is kept under its person's id, a later one replacing an earlier one; the
    // last archive's person counts as saved most recently.
    explicit InMemoryHistoryPersistence(std::vector<HistoryArchive> archives = {});

    std::optional<HistoryArchive> load(const std::optional<std::string>& patientID) override;
    std::optional<AlertState> loadAlertState(const std::string& patientID) override;
    void save(HistoryArchive archive, bool debounced) override;
    bool flush(std::chrono::milliseconds timeLimit = defaultFlushLimit) override;
    void removeAll() override;

    int saveCount() const;
    int immediateSaveCount() const;

private:
    struct State {
        std::map<std::string, HistoryArchive> archives;
        std::optional<std::string> lastSavedPatientID;
        int saveCount = 0;
        int immediateSaveCount = 0;
    };
    mutable std::mutex mutex_;
    State state_;
};

} // namespace CorlaEngine
