// The reads every surface asks of the store: what to show at an instant, and when that
// changes without new data. Pure functions of the stored state.
#include "CorlaEngine/Store/GlucoseStore.h"

#include "CorlaEngine/History/HistoryMerging.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace CorlaEngine {

using corla::RangeStatus;

// A snapshot of what a surface shows at one instant, kept only to be compared. nextDisplayChange
// treats an instant as a change when this defaulted equality fails, so any further output that
// varies with time needs a field here as well as a candidate instant there.
struct GlucoseStore::DisplayFrame {
    GlucoseDisplayState state;
    std::optional<corla::Freshness> freshness;
    std::optional<ConnectionNotice> notice;
    bool hasCurrentReading = false;
    bool isSensorEndingSoon = false;
    bool canRefresh = false;
    bool operator==(const DisplayFrame&) const = default;
};

corla::GlucoseUnit GlucoseStore::unit() const
{
    return corla::resolved(settings_.unitPreference(), patient_ ? patient_->accountUnit : std::nullopt);
}

corla::TargetRange GlucoseStore::targetRange() const
{
    if (patient_) {
        const corla::TargetRange& range = patient_->targetRange;
        // A range from the account is used only if it lies within 40 to 400 and is at least 10
        // wide. One of 70 to 75, or one with its ends swapped, fails the width test and gives way
        // to the standard range.
        if (range.low >= 40 && range.high <= 400 && range.high - range.low >= 10) {
            return range;
        }
    }
    return corla::TargetRange::standard;
}

// Sorts a value into a band in order of urgency: urgent low, then the low alert, then the high
// alert, then the plain range band. Alert thresholds are compared after both sides pass through
// displayedGlucose for the unit in use, while the fixed thresholds and the target range are
// compared in raw mg/dL.
RangeStatus GlucoseStore::status(double mgdL) const
{
    const AlertConfiguration& alerts = settings_.alerts();
    const corla::GlucoseUnit u = unit();
    const auto shown = [u](double value) { return displayedGlucose(u, value); };
    const corla::TargetRange range = targetRange();
    const auto rangeBand = [&] {
        if (mgdL < range.low) {
            return RangeStatus::low;
        }
        // Tested before range.high, because a value above both limits would otherwise stop at
        // high.
        if (mgdL > corla::TargetRange::veryHighThreshold) {
            return RangeStatus::veryHigh;
        }
        if (mgdL > range.high) {
            return RangeStatus::high;
        }
        return RangeStatus::inRange;
    };
    RangeStatus base;
    if (alerts.urgentLow.isEnabled) {
        // The urgent threshold itself counts as urgent, whereas the low and high alerts below need
        // the value to be strictly past theirs.
        if (shown(mgdL) <= shown(alerts.urgentLow.threshold)) {
            return RangeStatus::urgentLow;
        }
        // An enabled urgent alert replaces the fixed threshold. A value under the fixed one but
        // above the user's is therefore only low, not urgent.
        base = mgdL < corla::TargetRange::urgentLowThreshold ? RangeStatus::low : rangeBand();
    } else {
        if (mgdL < corla::TargetRange::urgentLowThreshold) {
            return RangeStatus::urgentLow;
        }
        base = rangeBand();
    }
    if (alerts.low.isEnabled && shown(mgdL) < shown(alerts.low.threshold)) {
        return RangeStatus::low;
    }
    if (alerts.high.isEnabled && shown(mgdL) > shown(alerts.high.threshold)) {
        // The alert can raise an in-range value to high, but it must not turn very high back into
        // high, so a base that is already high or above is kept.
        return base == RangeStatus::high || base == RangeStatus::veryHigh ? base : RangeStatus::high;
    }
    return base;
}

std::optional<RangeStatus> GlucoseStore::latestStatus() const
{
    if (!latest_) {
        return std::nullopt;
    }
    return status(latest_->mgdL);
}

double GlucoseStore::age(const GlucoseReading& reading, Date at) const
{
    // Reading dates pass through localDate before they are compared with a caller's instant. A
    // reading dated ahead of that instant gets age 0 and so counts as fresh.
    const double a = at - localDate(reading.date);
    return a > 0 ? a : 0;
}

std::optional<corla::Freshness> GlucoseStore::freshness(Date at) const
{
    if (!latest_) {
        return std::nullopt;
    }
    const double a = age(*latest_, at);
    // An age past both limits has to report signal loss, so this test comes before the stale one.
    if (a >= signalLossAge) {
        return corla::Freshness::signalLoss(a);
    }
    if (a >= freshnessLimit) {
        return corla::Freshness::stale(a);
    }
    return corla::Freshness::fresh();
}

// The gate for everything called current: status, trend, five-minute delta and the live state all
// go through it, so they disappear together when the latest reading stops being fresh.
std::optional<GlucoseReading> GlucoseStore::currentReading(Date at) const
{
    const auto f = freshness(at);
    if (f && f->isFresh()) {
        return latest_;
    }
    return std::nullopt;
}

std::optional<RangeStatus> GlucoseStore::currentStatus(Date at) const
{
    if (const auto current = currentReading(at)) {
        return status(current->mgdL);
    }
    return std::nullopt;
}

std::optional<corla::TrendArrow> GlucoseStore::currentTrend(Date at) const
{
    if (const auto current = currentReading(at)) {
        return current->trend;
    }
    return std::nullopt;
}

std::optional<Date> GlucoseStore::sensorWarmupEnd(Date at) const
{
    if (!patient_ || !patient_->sensor || !patient_->sensor->activatedAt) {
        return std::nullopt;
    }
    const corla::SensorInfo& sensor = *patient_->sensor;
    const Date end = localDate(*sensor.activatedAt + sensor.warmup);
    if (!(end > at)) {
        return std::nullopt;
    }
    // Both dates are compared as stored, without localDate. A reading dated at or after activation
    // ends the warm-up early; one left from before activation does not.
    if (latest_ && latest_->date >= *sensor.activatedAt) {
        return std::nullopt;
    }
    return end;
}

bool GlucoseStore::sensorHasEnded(Date at) const
{
    if (!patient_ || !patient_->sensor || !patient_->sensor->activatedAt) {
        return false;
    }
    // Expiry stays unconverted so it can be compared with latest_->date below; only the comparison
    // with the caller's instant needs localDate.
    const Date expiry = *patient_->sensor->activatedAt + patient_->sensor->lifetime;
    if (!(localDate(expiry) <= at)) {
        return false;
    }
    if (!latest_) {
        return true;
    }
    // A reading dated after the expiry shows that data outlived the nominal lifetime, so the
    // sensor is not reported as ended.
    if (latest_->date > expiry) {
        return false;
    }
    const auto f = freshness(at);
    // A last reading that is still fresh holds back the ended state until it goes stale.
    return !(f && f->isFresh());
}

std::optional<double> GlucoseStore::sensorEndingSoon(Date at) const
{
    if (!patient_ || !patient_->sensor || !patient_->sensor->activatedAt) {
        return std::nullopt;
    }
    const double remaining = localDate(*patient_->sensor->activatedAt + patient_->sensor->lifetime) - at;
    // Zero remaining is excluded, because from that instant on the question belongs to
    // sensorHasEnded.
    if (remaining > 0 && remaining <= GlucoseDisplayState::sensorEndingWindow) {
        return remaining;
    }
    return std::nullopt;
}

std::optional<ConnectionNotice> GlucoseStore::connectionNotice(Date at) const
{
    // Built in place: g++ 12 at -O3 takes the moves of an error-carrying temporary for reads
    // of uninitialised memory.
    std::optional<ConnectionNotice> notice;
    // The order of these tests is the priority of the notices. An error the user must act on comes
    // first, even ahead of the signed-out check, which otherwise silences everything below.
    if (const auto error = phase_.error(); error && error->needsUserAction()) {
        notice.emplace().value.emplace<ConnectionNotice::NeedsAttention>(*error);
        return notice;
    }
    if (phase_.isSignedOut()) {
        return notice;
    }
    if (rateLimitedUntil_ && *rateLimitedUntil_ > at) {
        notice.emplace().value.emplace<ConnectionNotice::RateLimited>(*rateLimitedUntil_);
        return notice;
    }
    if (failingSince_ && lastError_) {
        // A failure stays quiet during the grace period as long as a current reading can be shown;
        // without one it is reported at once. The return after this test applies in both cases, so
        // a quiet failure also hides the connecting notice.
        if (at - *failingSince_ >= GlucoseDisplayState::offlineGrace || !currentReading(at)) {
            notice.emplace().value.emplace<ConnectionNotice::Offline>(*lastError_, *failingSince_);
        }
        return notice;
    }
    if (phase_.isConnecting()) {
        // A default-constructed notice stands for connecting. displayState turns whatever is not
        // one of the three other kinds into Connecting.
        notice.emplace();
    }
    return notice;
}

GlucoseDisplayState GlucoseStore::displayState(Date at) const
{
    using S = GlucoseDisplayState;
    if (phase_.isSignedOut()) {
        return S{S::SignedOut{}};
    }
    const auto warmupEnd = sensorWarmupEnd(at);
    // A fresh reading outranks any connection trouble. During warm-up it does not count as live,
    // since sensorWarmupEnd only returns a value when the latest reading predates the activation.
    if (const auto current = currentReading(at); current && !warmupEnd) {
        return S{S::Live{status(current->mgdL)}};
    }
    if (const auto notice = connectionNotice(at)) {
        return std::visit(
            [](const auto& n) -> S {
                using N = std::decay_t<decltype(n)>;
                if constexpr (std::is_same_v<N, ConnectionNotice::Offline>) {
                    return S{S::Offline{n.error, n.since}};
                } else if constexpr (std::is_same_v<N, ConnectionNotice::RateLimited>) {
                    return S{S::RateLimited{n.until}};
                } else if constexpr (std::is_same_v<N, ConnectionNotice::NeedsAttention>) {
                    return S{S::NeedsAttention{n.error}};
                } else {
                    return S{S::Connecting{}};
                }
            },
            notice->value);
    }
    if (warmupEnd) {
        return S{S::SensorWarmingUp{*warmupEnd - at}};
    }
    if (sensorHasEnded(at)) {
        return S{S::SensorEnded{}};
    }
    if (!latest_) {
        return S{S::NoReadings{}};
    }
    const double a = age(*latest_, at);
    if (a >= signalLossAge) {
        // An old reading that first arrived a short while ago means data is coming in late, not
        // that it has stopped, so it shows as delayed until freshnessLimit has passed since it was
        // first seen.
        if (latestFirstSeen_ && at - *latestFirstSeen_ < freshnessLimit) {
            return S{S::Delayed{a}};
        }
        return S{S::SignalLost{a}};
    }
    // The reading is not current here, so it is at least 300 s old.
    return S{S::Delayed{a}};
}

GlucoseStore::DisplayFrame GlucoseStore::displayFrame(Date at, DisplayScope scope) const
{
    using S = GlucoseDisplayState;
    // Refreshing is possible from the very instant refreshAvailableAt_ is reached. In narrower
    // scopes this stays false, so the refresh time cannot make two frames differ.
    const bool canRefresh = scope == DisplayScope::everything && (!refreshAvailableAt_ || !(*refreshAvailableAt_ > at));
    DisplayFrame frame{displayState(at), freshness(at), connectionNotice(at), currentReading(at).has_value(),
                       sensorEndingSoon(at).has_value(), canRefresh};
    // Ages only grow between the instants that matter: clear them so a frame stands still.
    std::visit(
        [](auto& s) {
            // Without this, two frames a second apart would differ in age alone and every
            // candidate in nextDisplayChange would look like a change. Fixed instants such as
            // since and until are left in place.
            if constexpr (requires { s.age; }) {
                s.age = 0;
            } else if constexpr (requires { s.remaining; }) {
                s.remaining = 0;
            }
        },
        frame.state.value);
    if (frame.freshness && !frame.freshness->isFresh()) {
        // Only the age is zeroed. The kind is kept, so going from stale to signal loss still
        // counts as a change.
        frame.freshness = frame.freshness->kind() == corla::Freshness::Kind::stale ? corla::Freshness::stale(0)
                                                                                    : corla::Freshness::signalLoss(0);
    }
    (void)sizeof(S);
    return frame;
}

// Gathers the instants at which some time limit runs out, then returns the earliest whose frame
// differs from the one at `after`. Many candidates change nothing, such as the end of the grace
// period when the offline notice is already showing.
std::optional<Date> GlucoseStore::nextDisplayChange(Date after, DisplayScope scope) const
{
    // Nine is the most that can be added: one each for rate limit, refresh and failure, three for
    // the latest reading and three for the sensor. Another add call needs a larger array.
    std::array<Date, 9> candidates{};
    std::size_t count = 0;
    const auto add = [&](Date c) {
        // Only instants strictly later are kept, so a caller that asks again from the returned
        // instant moves forward. Dropping NaN also keeps the sort valid.
        if (std::isfinite(c) && c > after) {
            candidates[count++] = c;
        }
    };
    if (rateLimitedUntil_) {
        add(*rateLimitedUntil_);
    }
    if (refreshAvailableAt_ && scope == DisplayScope::everything) {
        add(*refreshAvailableAt_);
    }
    if (failingSince_) {
        add(*failingSince_ + GlucoseDisplayState::offlineGrace);
    }
    if (latest_) {
        const Date local = localDate(latest_->date);
        add(local + freshnessLimit);
        add(local + signalLossAge);
        // The switch from delayed to signal lost in displayState falls here only when the reading
        // was first seen so late that this limit outlasts signalLossAge.
        if (latestFirstSeen_ && *latestFirstSeen_ + freshnessLimit > local + signalLossAge) {
            add(*latestFirstSeen_ + freshnessLimit);
        }
    }
    if (patient_ && patient_->sensor && patient_->sensor->activatedAt) {
        const corla::SensorInfo& sensor = *patient_->sensor;
        add(localDate(*sensor.activatedAt + sensor.warmup));
        const Date end = localDate(*sensor.activatedAt + sensor.lifetime);
        add(end - GlucoseDisplayState::sensorEndingWindow);
        add(end);
    }
    if (count == 0) {
        return std::nullopt;
    }
    // Sorts just the filled part; the unused slots hold zero and would come out first.
    std::sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(count));
    const DisplayFrame base = displayFrame(after, scope);
    for (std::size_t i = 0; i < count; ++i) {
        if (displayFrame(candidates[i], scope) != base) {
            return candidates[i];
        }
    }
    return std::nullopt;
}

std::optional<double> GlucoseStore::delta(double over, std::optional<double> tolerance) const
{
    if (!latest_ || !(over > 0)) {
        return std::nullopt;
    }
    const Date target = latest_->date - over;
    // The default tolerance is 30% of the span but at least 60 s: a span of 300 gives 90, a span
    // of 100 gives 60.
    const double t = tolerance.value_or(std::max(0.3 * over, 60.0));
    const auto estimate = estimatedGlucose(target, history_, latest_->date, 330, t);
    if (!estimate) {
        return std::nullopt;
    }
    const double dt = latest_->date - estimate->date;
    if (!(dt > 0)) {
        return std::nullopt;
    }
    // Scales the difference to exactly the requested span. With over at 300, a latest value of 112
    // and an estimate of 100 from 360 s earlier, the result is 12 * 300 / 360 = 10.
    return (latest_->mgdL - estimate->mgdL) * over / dt;
}

std::optional<double> GlucoseStore::currentFiveMinuteDelta(Date at) const
{
    if (!currentReading(at)) {
        return std::nullopt;
    }
    return fiveMinuteDelta();
}

// The slope of a least-squares line through the window ending at the latest reading, in mg/dL per
// minute. Values of 100, 110 and 120 at 0, 5 and 10 minutes give 100 / 50 = 2.
std::optional<double> GlucoseStore::rateOfChange(double window) const
{
    // A negative or NaN window holds no readings.
    if (!latest_ || !(window >= 0)) {
        return std::nullopt;
    }
    const auto slice = readingsSlice(history_, corla::DateInterval{latest_->date - window, window});
    // A slope needs at least three readings that span 300 s or more, so three readings within four
    // minutes give none.
    if (slice.size() < 3) {
        return std::nullopt;
    }
    const Date first = slice.front().date;
    const double span = slice.back().date - first;
    if (!(span >= 300)) {
        return std::nullopt;
    }
    double meanX = 0;
    double meanY = 0;
    for (const auto& r : slice) {
        // Minutes are counted from the first reading, which keeps the squared terms small and
        // precise compared with full dates.
        meanX += (r.date - first) / 60;
        meanY += r.mgdL;
    }
    const double n = static_cast<double>(slice.size());
    meanX /= n;
    meanY /= n;
    double numerator = 0;
    double denominator = 0;
    for (const auto& r : slice) {
        const double dx = (r.date - first) / 60 - meanX;
        numerator += dx * (r.mgdL - meanY);
        denominator += dx * dx;
    }
    if (!(denominator > 0)) {
        return std::nullopt;
    }
    return numerator / denominator;
}

std::span<const GlucoseReading> GlucoseStore::readings(corla::DateInterval interval) const
{
    return readingsSlice(history_, interval);
}

std::span<const GlucoseReading> GlucoseStore::readings(double last, std::optional<Date> endingAt) const
{
    const Date end = endingAt.value_or(serviceDate(now()));
    // A negative or NaN length becomes zero, whereas statistics below returns nothing for such a
    // length.
    const double length = last >= 0 ? last : 0;
    return readings(corla::DateInterval{end - length, length});
}

std::optional<corla::GlucoseStatistics> GlucoseStore::statistics(double last, std::optional<Date> endingAt,
                                                                 std::optional<corla::TargetRange> range) const
{
    if (!(last > 0)) {
        return std::nullopt;
    }
    // The default end is the present passed through serviceDate, to match the unconverted dates in
    // history_.
    const Date end = endingAt.value_or(serviceDate(now()));
    return statisticsOf(history_, corla::DateInterval{end - last, last}, range.value_or(targetRange()));
}

std::optional<corla::GlucoseStatistics> GlucoseStore::statisticsOf(std::span<const GlucoseReading> history,
                                                                   corla::DateInterval interval,
                                                                   const corla::TargetRange& range)
{
    // Readings come every five minutes; each stands for at most three such spacings.
    return corla::GlucoseStatistics::compute(readingsSlice(history, interval), range, interval, 300);
}

bool GlucoseStore::isGMIMeaningful(const corla::GlucoseStatistics& statistics)
{
    // Both the length and the coverage must suffice. The length may fall one second short of the
    // minimum.
    return statistics.interval.duration >= minimumGMIDuration - 1 && statistics.coverage >= minimumGMICoverage;
}

} // namespace CorlaEngine
