/*
 * Builds stores at a frozen instant and writes their state directly instead of letting polls
 * produce it. Every store comes from make(); all factories but the signed-out one then fill in
 * state through setters and private members. preview() does the most: it lays out a timeline from
 * the last successful fetch, the failure start, the sensor and the clock offset, generates
 * readings to fit it, and stages them before deriving the polling state. previewFailed() reuses
 * preview() when it is given a scenario.
 */
#include "SnapshotKit/Preview/PreviewStores.h"

#include "CorlaCore/DemoDataSource.h"
#include "CorlaCore/LocalCalendar.h"
#include "CorlaEngine/History/HistoryMerging.h"
#include "SnapshotKit/Preview/PreviewDataSource.h"
#include "SnapshotKit/Preview/PreviewStaging.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace CorlaEngine {

using corla::Date;
using corla::DemoScenario;
using SnapshotKit::PreviewDataSource;

namespace {

PollingPolicy jitterFreePolicy()
{
    PollingPolicy policy = PollingPolicy::standard();
    // A constant draw makes the back-off dates the same on every run.
    policy.random = [] { return 0.5; };
    return policy;
}

// Joins 14 days of history with the feed of the same instant by plain concatenation. Nothing is
// sorted or checked for duplicates here, so a caller must not take the last element for the newest
// without ordering the readings first.
std::vector<GlucoseReading> scenarioReadings(DemoScenario scenario, Date at)
{
    const corla::LocalCalendar calendar = corla::systemLocalCalendar();
    std::vector<GlucoseReading> readings = corla::DemoDataSource::history(scenario, 14, at, calendar);
    const corla::GlucoseFeed feed = corla::DemoDataSource::feed(scenario, at, calendar);
    readings.insert(readings.end(), feed.history.begin(), feed.history.end());
    if (feed.current) {
        readings.push_back(*feed.current);
    }
    return readings;
}

} // namespace

PreviewStores::Store PreviewStores::make(std::shared_ptr<corla::GlucoseDataSource> source, Settings settings, Date now)
{
    if (!settings) {
        settings = std::shared_ptr<AppSettings>(AppSettings::preview());
    }
    auto* store = new GlucoseStore(std::move(source), *settings, nullptr, EngineClock::frozen(now), jitterFreePolicy());
    // The deleter holds the settings, so they outlive the store that reads them.
    return Store(store, [settings](GlucoseStore* s) { delete s; });
}

std::optional<std::vector<GlucoseReading>> PreviewStores::retargeted(std::vector<GlucoseReading> readings,
                                                                      double latestMgdL)
{
    if (!std::isfinite(latestMgdL) || latestMgdL < 10 || latestMgdL > 1000) {
        return std::nullopt;
    }
    if (readings.empty()) {
        return readings;
    }
    // Relies on the readings being sorted oldest first: a later date further forward would give a
    // negative age and a weight outside 0 to 1.
    const GlucoseReading newest = readings.back();
    const double change = latestMgdL - newest.mgdL;
    for (GlucoseReading& r : readings) {
        const double age = newest.date - r.date;
        if (age < retargetSpan) {
            const double t = 1 - age / retargetSpan;
            // The weight runs smoothly from 1 at the newest reading to 0 at 9,000 s before it. At
            // age 4,500, t is 0.5 and w is 0.125 * (0.5 * (3 - 15) + 10) = 0.5, so with the newest
            // going from 140 to 180 a reading of 120 becomes 140.
            const double w = t * t * t * (t * (6 * t - 15) + 10);
            r.mgdL = std::round(r.mgdL + w * change);
        }
    }
    // The loop rounds to whole numbers, so a target such as 104.4 would end as 104 without this.
    readings.back().mgdL = latestMgdL;
    return readings;
}

PreviewStores::Store PreviewStores::preview(DemoScenario scenario, Date now, Settings settings, PreviewOptions o)
{
    // An empty list makes this a pure range check, done before anything is built; it also
    // guarantees that the result dereferenced further down holds a value.
    if (o.latestMgdL && !retargeted({}, *o.latestMgdL)) {
        throw std::invalid_argument("latest value outside 10 to 1000 mg/dL");
    }
    std::shared_ptr<corla::GlucoseDataSource> source;
    if (o.isDemo) {
        source = std::make_shared<corla::DemoDataSource>(scenario, [now] { return now; }, corla::systemLocalCalendar());
    } else {
        source = std::make_shared<PreviewDataSource>(PreviewDataSource::Scenario{scenario, now});
    }
    Store handle = make(std::move(source), std::move(settings), now);
    GlucoseStore& s = *handle;

    s.setServerClockOffset(o.serverClockOffset);
    const double offset = o.serverClockOffset.value_or(0);
    const std::optional<Date> failureStart =
        o.lastError ? std::optional(now - std::max(o.failingFor, 0.0)) : std::nullopt;
    // While failing, the last success lies one polling interval before the first failure;
    // otherwise it was 8 s ago.
    const Date lastSuccess = failureStart ? *failureStart - s.policy_.interval : now - 8;
    // With a reading delay, the data instant is chosen so that the current reading is that old at
    // the last success. For a last success at now - 8, an age of 15 and a delay of 20, it is now -
    // 13, and the reading falls at now - 28.
    const Date firstSeen = o.readingDelay
                               ? lastSuccess + SnapshotKit::latestReadingAge(scenario, now) - std::max(*o.readingDelay, 0.0)
                               : lastSuccess + 8;
    const SnapshotKit::PreviewStaging staging = SnapshotKit::PreviewStaging::make(o.sensor, scenario, now);
    // The earlier instant wins, so readings neither run on past a sensor that ended or was
    // replaced nor come from after the connection began to fail.
    const Date dataInstant = std::min(firstSeen, staging.dataNow);
    // Readings and sensor activation are stamped in the service's time, which is local time plus
    // the offset; fetch and poll dates stay local.
    const Date serviceInstant = dataInstant + offset;

    std::vector<GlucoseReading> readings = scenarioReadings(scenario, serviceInstant);
    if (!readings.empty()) {
        const auto newest = std::max_element(readings.begin(), readings.end(),
                                             [](const auto& a, const auto& b) { return a.date < b.date; });
        const Date cut = newest->date - std::max(o.historySpan, 0.0);
        std::erase_if(readings, [cut](const GlucoseReading& r) { return r.date < cut; });
    }
    if (o.latestMgdL) {
        // retargeted() needs the newest reading last. The stable sort keeps the feed's current
        // reading, which was appended last, behind others of the same date.
        std::stable_sort(readings.begin(), readings.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
        readings = *retargeted(std::move(readings), *o.latestMgdL);
    }

    corla::Patient person =
        o.patient.value_or(corla::DemoDataSource::feed(scenario, serviceInstant, corla::systemLocalCalendar()).patient);
    // The staged sensor replaces whatever sensor a patient passed in the options carries.
    person.sensor = staging.sensorInfo;
    if (person.sensor->activatedAt) {
        *person.sensor->activatedAt += offset;
    }

    double delay = 0;
    if (o.readingDelay) {
        delay = std::max(*o.readingDelay, 0.0);
    } else if (!readings.empty()) {
        Date newest = readings.front().date;
        for (const auto& r : readings) {
            newest = std::max(newest, r.date);
        }
        // Without a given delay, it is the newest reading's age at the last success, in local
        // time, held to 0 to 45 s: an age of 60 gives 45, and a reading after the last success
        // gives 0.
        delay = std::clamp(lastSuccess - (newest - offset), 0.0, 45.0);
    }

    // The steps below read latestFirstSeen_ and latest_ back from the store, so the readings go in
    // first.
    s.stage(person, readings, now + offset, delay);
    s.setPhase(ConnectionPhase::live());
    s.setLastSuccessfulFetch(lastSuccess);
    s.setRefreshAvailableAt(lastSuccess + GlucoseStore::recentConfirmation);
    std::int64_t unchanged = 0;
    if (s.latestFirstSeen_ && lastSuccess - *s.latestFirstSeen_ >= s.policy_.interval) {
        // Counts the whole intervals between first sight of the reading and the last success: with
        // an interval of 60 s, a gap of 150 s gives 2.
        unchanged = static_cast<std::int64_t>(std::floor((lastSuccess - *s.latestFirstSeen_) / s.policy_.interval));
    }
    s.setUnchangedPollCount(unchanged);
    s.setFutureReadingsIgnored(o.futureReadingsIgnored);
    const std::optional<Date> newestLocal = s.latest_ ? std::optional(s.localDate(s.latest_->date)) : std::nullopt;
    s.cadence_.observe(newestLocal, lastSuccess, s.policy_);
    // The cadence must have observed the last success before it is asked for the next poll, and a
    // date already past is raised to now.
    s.setNextFetchDate(std::max(s.cadence_.nextPollDate(now, s.policy_), now));
    if (o.lastError) {
        s.replayFailures(*o.lastError, *failureStart, now);
    }
    if (o.isRefreshing) {
        s.setIsRefreshing(true);
        // Has to follow the scheduling and the replayed failures, so that no next fetch is set
        // while one is in flight.
        s.setNextFetchDate(std::nullopt);
    }
    // Comes last so that alerts are judged on the finished state.
    s.evaluateAlerts();
    return handle;
}

PreviewStores::Store PreviewStores::previewSignedOut(Date now, Settings settings)
{
    return make(nullptr, std::move(settings), now);
}

PreviewStores::Store PreviewStores::previewConnecting(std::optional<DemoScenario> scenario, double savedAge, Date now,
                                                      Settings settings, std::optional<corla::Patient> patient)
{
    // Without a scenario the source falls back to the steady one, but the store gets no patient or
    // readings.
    Store handle = make(std::make_shared<PreviewDataSource>(
                            PreviewDataSource::Scenario{scenario.value_or(DemoScenario::steady), now}),
                        std::move(settings), now);
    GlucoseStore& s = *handle;
    if (scenario) {
        const Date saved = now - std::max(savedAge, 0.0);
        const std::vector<GlucoseReading> readings = scenarioReadings(*scenario, saved);
        const corla::GlucoseFeed feed = corla::DemoDataSource::feed(*scenario, saved, corla::systemLocalCalendar());
        corla::Patient person = patient.value_or(feed.patient);
        person.sensor = feed.patient.sensor;
        s.setPatient(person);
        s.setHistory(mergedHistory({}, readings, now));
        // Takes the last merged entry as the latest reading, which relies on the merge returning
        // them oldest first.
        s.setLatest(s.history_.empty() ? std::nullopt : std::optional(s.history_.back()));
    }
    s.setIsRefreshing(true);
    return handle;
}

PreviewStores::Store PreviewStores::previewWithoutReadings(Date now, Settings settings,
                                                           SnapshotKit::PreviewSensor sensor)
{
    Store handle = make(std::make_shared<PreviewDataSource>(PreviewDataSource::Scenario{DemoScenario::steady, now}),
                        std::move(settings), now);
    GlucoseStore& s = *handle;
    corla::Patient person = corla::DemoDataSource::patient();
    // Just the sensor is used from the staging; its data instant does not matter without readings.
    person.sensor = SnapshotKit::PreviewStaging::make(sensor, DemoScenario::steady, now).sensorInfo;
    s.setPatient(person);
    s.setHistory(mergedHistory({}, {}, now));
    s.setLatest(std::nullopt);
    s.setPhase(ConnectionPhase::live());
    s.setLastSuccessfulFetch(now - 8);
    s.setRefreshAvailableAt(now + 12);
    s.cadence_.observe(std::nullopt, now - 8, s.policy_);
    s.setNextFetchDate(std::max(s.cadence_.nextPollDate(now, s.policy_), now));
    s.evaluateAlerts();
    return handle;
}

PreviewStores::Store PreviewStores::previewFailed(const corla::CorlaError& error, std::optional<DemoScenario> scenario,
                                                  Date now, Settings settings, double failingFor)
{
    if (scenario) {
        PreviewOptions options;
        options.lastError = error;
        options.failingFor = failingFor;
        return preview(*scenario, now, std::move(settings), options);
    }
    Store handle = make(std::make_shared<PreviewDataSource>(PreviewDataSource::Failure{error}), std::move(settings), now);
    // Without a scenario there was no earlier success to stage, so the failures are replayed onto
    // the bare store.
    handle->replayFailures(error, now - std::max(failingFor, 0.0), now);
    return handle;
}

} // namespace CorlaEngine
