/*
 * Serves history loads and saves from a map keyed by person id, with one mutex guarding the map,
 * the last saved id and both counters together, so a load on another thread never sees half a
 * save.
 */
#include "CorlaEngine/History/InMemoryHistoryPersistence.h"

namespace CorlaEngine {

InMemoryHistoryPersistence::InMemoryHistoryPersistence(std::vector<HistoryArchive> archives)
{
    for (auto& archive : archives) {
        state_.lastSavedPatientID = archive.patient.id;
        const std::string id = archive.patient.id;
        state_.archives.insert_or_assign(id, std::move(archive));
    }
}

std::optional<HistoryArchive> InMemoryHistoryPersistence::load(const std::optional<std::string>& patientID)
{
    std::lock_guard lock(mutex_);
    // Without an id the person saved last is used; a given id that is unknown gives nullopt and
    // does not fall back.
    const auto& id = patientID ? patientID : state_.lastSavedPatientID;
    if (!id)
        return std::nullopt;
    const auto it = state_.archives.find(*id);
    if (it == state_.archives.end())
        return std::nullopt;
    return it->second;
}

std::optional<AlertState> InMemoryHistoryPersistence::loadAlertState(const std::string& patientID)
{
    std::lock_guard lock(mutex_);
    const auto it = state_.archives.find(patientID);
    if (it == state_.archives.end())
        return std::nullopt;
    return it->second.alertState;
}

void InMemoryHistoryPersistence::save(HistoryArchive archive, bool debounced)
{
    std::lock_guard lock(mutex_);
    // Copied before the move, since the id is needed again below.
    const std::string id = archive.patient.id;
    state_.archives.insert_or_assign(id, std::move(archive));
    state_.lastSavedPatientID = id;
    // Archives given at construction are not counted. Three saves, one of them debounced, give 3
    // and 2.
    ++state_.saveCount;
    if (!debounced)
        ++state_.immediateSaveCount;
}

bool InMemoryHistoryPersistence::flush(std::chrono::milliseconds)
{
    // A save is complete when it returns, so nothing is ever pending and the time limit has no
    // use.
    return true;
}

void InMemoryHistoryPersistence::removeAll()
{
    std::lock_guard lock(mutex_);
    state_ = State{};
}

int InMemoryHistoryPersistence::saveCount() const
{
    std::lock_guard lock(mutex_);
    return state_.saveCount;
}

int InMemoryHistoryPersistence::immediateSaveCount() const
{
    std::lock_guard lock(mutex_);
    return state_.immediateSaveCount;
}

} // namespace CorlaEngine
