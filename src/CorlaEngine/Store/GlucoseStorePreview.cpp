// Developer-only: states for previews and fixtures, installed without a fetch. The running
// application never calls these.
#include "CorlaEngine/Store/GlucoseStore.h"

#include "CorlaEngine/History/HistoryMerging.h"

#include <algorithm>

namespace CorlaEngine {

// The latest reading is the back of the merged history, so the history has to be set first. An
// empty one leaves no latest reading and skips the delay part.
void GlucoseStore::stage(const corla::Patient& patient, std::span<const GlucoseReading> readings, Date now,
                         std::optional<double> readingDelay)
{
    setPatient(patient);
    setHistory(mergedHistory(readings, {}, now));
    setLatest(history_.empty() ? std::nullopt : std::optional(history_.back()));
    if (readingDelay && latest_) {
        setLatestFirstSeen(localDate(latest_->date) + *readingDelay);
        arrivalAges_.assign(arrivalAgeCount, *readingDelay);
        setReadingDelay(*readingDelay);
        arrival_ = ArrivalDelay{};
        // ArrivalDelay needs three late ages in a row before it sets an offset. With the standard
        // limit of 300 s, a delay of 400 gives an offset of 400 and a delay of 200 gives none.
        for (int i = 0; i < 3; ++i) {
            arrival_.observe(*readingDelay, policy_);
        }
        setArrivalAllowance(arrival_.offset);
    }
}

void GlucoseStore::replayFailures(const corla::CorlaError& error, Date from, Date until)
{
    Date at = from;
    for (;;) {
        lastFetchAttempt_ = at;
        recordFailure(error, at);
        if (phase_.needsUserAction()) {
            break;
        }
        const double delay = policy_.delayAfterFailure(*lastError_, std::max(consecutiveFailures_, 1));
        // Negated so that a sum that is not a number also ends the loop. Each wait is at least 1
        // s, so the replay moves on.
        if (!(at + delay <= until)) {
            break;
        }
        at += delay;
    }
    const auto next = nextFetchDateAfter(at);
    // Keeps the planned fetch from landing inside the stretch just replayed.
    setNextFetchDate(next ? std::optional(std::max(*next, until)) : std::nullopt);
    setRefreshAvailableAt(refreshAvailability(at));
}

} // namespace CorlaEngine
