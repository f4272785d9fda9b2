#pragma once

#include "CorlaCore/Date.h"
#include "CorlaCore/GlucoseReading.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

// Pure functions that keep a followed person's history sound: a list of readings sorted by
// date, oldest first, covering the last 14 days, with readings of one 30-second cluster
// collapsed into one. The searches rely on that order and do not check it.
namespace CorlaEngine {

using corla::Date;
using corla::GlucoseReading;

// The oldest date kept is now minus this.
inline constexpr double historyRetention = 1'209'600.0;
// The newest date kept is now plus this; a later reading is a future reading.
inline constexpr double futureAllowance = 300.0;
// Values kept, mg/dL, both ends included.
inline constexpr double storableGlucoseMinimum = 10.0;
inline constexpr double storableGlucoseMaximum = 1000.0;
// Readings at most this long after the first reading of a cluster belong to it.
inline constexpr double duplicateWindow = 30.0;
// A reading this close to a target date stands for the value at that date.
inline constexpr double exactMatchWindow = 1.0;

// Whether a reading may be kept: dated within now − 14 days … now + 300 s, and a finite value
// of 10 to 1000 mg/dL.
bool isStorableReading(const GlucoseReading& reading, Date now);

// Whether any reading is dated after now + 300 s.
bool containsFutureReading(std::span<const GlucoseReading> readings, Date now);

// The readings sorted by date with a stable sort; sorts only when the order is broken.
std::vector<GlucoseReading> sortedByDate(std::vector<GlucoseReading> readings);

// Merges a stored list and an incoming list into a history: keeps the storable readings of
// each, sorts them and collapses each 30-second cluster into its best reading (an arrow beats
// the unknown trend, which beats no trend; on equal quality the incoming reading wins).
std::vector<GlucoseReading> mergedHistory(std::span<const GlucoseReading> stored,
                                          std::span<const GlucoseReading> incoming, Date now);

// Adds a feed's readings to a history: drops stored readings older than the window and
// merges only the tail that overlaps the feed; the settled part is copied as it stands.
std::vector<GlucoseReading> appendingReadings(std::span<const GlucoseReading> incoming,
                                              std::span<const GlucoseReading> history, Date now);

// The readings with start ≤ date ≤ end (both included), sharing the history's storage.
std::span<const GlucoseReading> readingsSlice(std::span<const GlucoseReading> history, corla::DateInterval interval);

// A glucose value and the date it stands for.
struct EstimatedGlucose {
    double mgdL = 0;
    Date date = 0;
    bool operator==(const EstimatedGlucose&) const = default;
};

// The value at `target` from readings dated before `bound`: a reading within 1 s of the
// target, else the interpolation between the neighbours when they lie at most `maximumGap`
// apart, else the nearer neighbour (the one before on a tie) with its own date when it lies
// within `tolerance`; nothing otherwise.
std::optional<EstimatedGlucose> estimatedGlucose(Date target, std::span<const GlucoseReading> history, Date bound,
                                                 double maximumGap, double tolerance);

// The index of the first reading dated at or after `date` (the count when none is).
std::size_t firstReadingIndexNotBefore(Date date, std::span<const GlucoseReading> history);
// The index of the first reading dated after `date` (the count when none is).
std::size_t firstReadingIndexAfter(Date date, std::span<const GlucoseReading> history);

} // namespace CorlaEngine
