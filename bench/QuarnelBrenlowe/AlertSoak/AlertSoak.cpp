// A month of nights: 30 simulated days of a person's glucose curve through the glucose store,
// the alert engine and the alert notifier, on the store's simulated clocks, with the faults a
// caregiver's computer meets (network loss, 503 runs, 429 with long pauses, a 2-hour suspend,
// wall-clock steps of an hour and a day, two crashes inside a snooze, one restarting with the
// readings slow to load and one with the whole data folder hung, a muted output, a notification
// server without sounds, a sensor's end). An urgent low counts from the first answer of the
// service that showed it; one that no answer showed is listed apart with what hid it. It prints
// the episodes that missed the goal, every broken snooze, a table and one line for the seed.
// Run by hand after a release build:
//   scripts/alert-soak [days] [seed]      (many seeds: scripts/alert-soak 30 1-50)
#include "CorlaEngine/History/InMemoryHistoryPersistence.h"
#include "CorlaEngine/Settings/AppSettings.h"
#include "CorlaEngine/Store/GlucoseStore.h"
#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlertAlarm.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifications/InMemoryNotificationCenter.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifier/AlertNotifier.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifier/GlucoseStoreAlerts.h"
#include "QuarnelBrenlowe/AlertDelivery/SoundOutput/SoundOutputMonitor.h"
#include "TestSupport/VirtualClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <tuple>

using namespace CorlaEngine;
using QuarnelBrenlowe::AlertAlarm;
using QuarnelBrenlowe::AlertClock;
using QuarnelBrenlowe::AlertDelivery;
using QuarnelBrenlowe::AlertNotifier;
using QuarnelBrenlowe::GlucoseStoreAlerts;
using QuarnelBrenlowe::InMemoryNotificationCenter;
using QuarnelBrenlowe::SoundOutputMonitor;
using Kind = GlucoseAlertKind;

namespace {

constexpr double minute = 60;
constexpr double hour = 3600;
constexpr double day = 86400;
constexpr double start = 1'800'000'000.0 - std::fmod(1'800'000'000.0, day); // a midnight, UTC
// The urgent-low rule's standard limit: a reading shown at or below it (whole mg/dL, ties to
// even) is an urgent low, as the engine counts it. A line of "below 55" would start some
// episodes a reading after the engine's first alert and count them as not alerted.
constexpr double urgentLimit = 55;
// An urgent low is alerted in time when the alert comes within this long of the first answer
// that showed it: the rule alerts on the first reading shown at or below its limit, so this
// only leaves room for an answer that lands while the application is busy (a restart, a
// restore).
constexpr double confirmationWindow = 5 * minute;
// An alert about a reading older than this (by the true time) is an alert for a stale reading.
constexpr double staleAge = 15 * minute;
// How late the service publishes a reading.
constexpr double publishDelay = 90;

// --- the person's glucose: a smooth curve with nightly lows, meals, fast changes ---

struct Bump {
    double centre;
    double width;
    double height;
};

class Curve {
public:
    Curve(int days, unsigned seed)
    {
        std::mt19937 random(seed);
        auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
        for (int d = 0; d < days; ++d) {
            const double midnight = start + d * day;
            // Two or three urgent lows and one or two lows a night, in any order, apart.
            std::vector<bool> urgent(2 + static_cast<int>(uniform(0, 2)), true);
            urgent.resize(urgent.size() + 1 + static_cast<std::size_t>(uniform(0, 2)), false);
            std::shuffle(urgent.begin(), urgent.end(), random);
            double at = midnight + 30 * minute;
            for (const bool isUrgent : urgent) {
                at += uniform(50, 70) * minute;
                const double depth = isUrgent ? uniform(80, 90) : uniform(48, 56);
                bumps_.push_back({at, uniform(14, 22) * minute, -depth});
                at += 40 * minute;
            }
            // Meals: highs above 250, one of them fast.
            for (const double meal : {8.0, 13.0, 19.5}) {
                const bool fast = meal == 13.0;
                bumps_.push_back({midnight + meal * hour + uniform(0, 40) * minute, (fast ? 25 : 45) * minute,
                                  uniform(135, 175)});
            }
        }
    }

    double at(double t) const
    {
        double value = 125 + 10 * std::sin(t / (5 * hour));
        for (const Bump& b : bumps_) {
            const double x = (t - b.centre) / b.width;
            if (std::abs(x) < 4) {
                value += b.height * std::exp(-x * x);
            }
        }
        return std::clamp(value, 40.0, 400.0);
    }

private:
    std::vector<Bump> bumps_;
};

// --- the world around the application ---

struct World {
    TestSupport::VirtualClock clock{start};
    // The true time: the wall clock without the steps the test makes to it.
    double trueNow() const { return clock.now() - wallStep; }
    double wallStep = 0;

    enum class Fault { none, network, unavailable, rateLimited, sensorEnded };
    Fault fault = Fault::none;
    static std::string faultName(Fault fault)
    {
        switch (fault) {
        case Fault::none: return "answered";
        case Fault::network: return "network loss";
        case Fault::unavailable: return "HTTP 503";
        case Fault::rateLimited: return "HTTP 429, every request refused";
        case Fault::sensorEnded: return "sensor ended, no readings";
        }
        return "?";
    }

    // Spans of true time in which the service showed no readings (a fault of the service or
    // the network) or the application could not ask it (down after a crash, suspended), by
    // what caused them.
    struct Outage {
        double from;
        double to;
        std::string cause;
    };
    std::vector<Outage> outages;

    void setFault(Fault to)
    {
        if (fault != Fault::none) {
            outages.back().to = trueNow();
        }
        fault = to;
        if (to != Fault::none) {
            outages.push_back({trueNow(), std::numeric_limits<double>::infinity(), faultName(to)});
        }
    }
};

std::string faultName(World::Fault fault) { return World::faultName(fault); }

// One request the service received, by the true time, and what it answered: the newest
// reading it had published then (also for a refused request: what it would have shown).
struct Answer {
    double at;
    World::Fault fault;
    double newest;
    bool showedReading() const { return fault == World::Fault::none; }
};

// The service: the readings published until now, a minute apart, each 90 s late.
class SimulatedService final : public corla::GlucoseDataSource {
public:
    SimulatedService(World& world, const Curve& curve)
        : world_(world)
        , curve_(curve)
    {
    }

    QCoro::Task<corla::FeedResult> fetch(std::stop_token) override
    {
        ++fetches;
        const double now = world_.trueNow();
        const double newest = std::floor((now - publishDelay) / minute) * minute;
        answers.push_back({now, world_.fault, newest});
        switch (world_.fault) {
        case World::Fault::network:
            co_return std::unexpected(corla::CorlaError::network("offline"));
        case World::Fault::unavailable:
            co_return std::unexpected(corla::CorlaError::server(503, std::nullopt));
        case World::Fault::rateLimited:
            co_return std::unexpected(corla::CorlaError::rateLimited(900));
        case World::Fault::none:
        case World::Fault::sensorEnded:
            break;
        }
        corla::GlucoseFeed feed;
        feed.patient.id = "person-a";
        feed.patient.firstName = "Ada";
        feed.patient.lastName = "Lovelace";
        feed.patient.targetRange = corla::TargetRange{70, 180};
        feed.patient.accountUnit = corla::GlucoseUnit::mgdL;
        feed.patient.sensor = corla::SensorInfo{.serialNumber = "S1", .activatedAt = sensorStart, .lifetime = 14 * day,
                                                .warmup = hour};
        if (world_.fault != World::Fault::sensorEnded) {
            for (int i = 15; i >= 1; --i) {
                feed.history.push_back(corla::GlucoseReading{newest - i * minute, curve_.at(newest - i * minute),
                                                             corla::TrendArrow::stable});
            }
            feed.current = corla::GlucoseReading{newest, curve_.at(newest), corla::TrendArrow::stable};
        }
        feed.fetchedAt = world_.clock.now();
        // Measured from the answer's Date header: the service's clock minus the local one.
        feed.serverClockOffset = now - world_.clock.now();
        co_return feed;
    }

    int fetches = 0;
    std::vector<Answer> answers;
    double sensorStart = start - 3 * day;

private:
    World& world_;
    const Curve& curve_;
};

// The history on disk, with two ways of being slow until released:
// - `readings`: the readings' load is slow (two weeks of day files over a slow network home
//   folder) while the person's small state file, with the alert state, reads at once;
// - `folder`: the whole data folder hangs (a stuck network mount): nothing can be read, the
//   alert state no more than the readings.
class SlowDisk final : public HistoryPersistence {
public:
    enum class Hang { none, readings, folder };

    InMemoryHistoryPersistence inner;
    std::optional<HistoryArchive> load(const std::optional<std::string>& id) override
    {
        wait([this] { return hang_ == Hang::none; });
        return inner.load(id);
    }
    std::optional<AlertState> loadAlertState(const std::string& id) override
    {
        wait([this] { return hang_ != Hang::folder; });
        return inner.loadAlertState(id);
    }
    void save(HistoryArchive archive, bool debounced) override { inner.save(std::move(archive), debounced); }
    bool flush(std::chrono::milliseconds limit) override { return inner.flush(limit); }
    void removeAll() override { inner.removeAll(); }
    void hang(Hang hang)
    {
        std::lock_guard lock(mutex_);
        hang_ = hang;
        opened_.notify_all();
    }
    std::atomic<int> loads{0};
    // Reads held by the hang right now.
    std::atomic<int> held{0};

private:
    void wait(const std::function<bool()>& answers)
    {
        std::unique_lock lock(mutex_);
        ++loads;
        if (!answers()) {
            ++held;
            opened_.wait(lock, answers);
            --held;
        }
    }

    std::mutex mutex_;
    std::condition_variable opened_;
    Hang hang_ = Hang::none;
};

// --- what the soak records ---

struct AlertSeen {
    double at;       // true time
    GlucoseAlert alert;
};

struct Snooze {
    Kind kind;
    double from;
    double until;
};

// A crash inside a snooze and the restart after it.
struct Crash {
    SlowDisk::Hang hang;
    double restartedAt; // true time
    double releasedAt;  // the disk answers again
};

struct Episode {
    double start = 0; // the first reading at or below the limit
    double end = 0;   // the last one
    // The first answer of the service whose newest reading belongs to the episode: only from
    // then on could a follower know of it. None when no answer showed it; a low seen only
    // later, deeper in an answer's history, is past, and alerting it would be a stale alert.
    std::optional<double> visibleAt;
    std::string hiddenBy;     // what kept every answer from showing it
    std::string hiddenDetail; // the requests that tell it
    std::optional<double> alertedAt;
    bool heard = false;
    bool good() const { return visibleAt && alertedAt && *alertedAt - *visibleAt <= confirmationWindow && heard; }
};

// --- the application's alert road, as the shell builds it, over the simulated world ---

struct Application {
    Application(World& world, std::shared_ptr<SimulatedService> service, std::shared_ptr<SlowDisk> disk,
                AppSettings& settings, InMemoryNotificationCenter& center, std::function<void(AlertAlarm::Sound)> played,
                std::function<void(const GlucoseAlert&)> alerted, const PollingPolicy& policy)
    {
        store = std::make_unique<GlucoseStore>(service, settings, disk,
                                               EngineClock{
                                                   .now = [&world] { return world.clock.now(); },
                                                   .sleep = [&world](double seconds, std::stop_token stop) {
                                                       const double wait = std::isnan(seconds) ? 0.0 : std::max(0.0, seconds);
                                                       return world.clock.sleepUntil(world.clock.continuous() + wait, std::move(stop));
                                                   },
                                                   .uptime = [&world] { return world.clock.uptime(); },
                                               },
                                               policy);
        const AlertClock alertClock{
            .now = [&world] { return world.clock.continuous(); },
            .sleepUntil = [&world](double at, std::stop_token stop) { return world.clock.sleepUntil(at, std::move(stop)); },
            .wallNow = [&world] { return world.clock.now(); },
        };
        alarm = std::make_unique<AlertAlarm>(
            AlertAlarm::Output{
                .play = std::move(played),
                .stopUrgent = [] {},
                .requestAttention = [](AlertAlarm::Attention) -> std::int64_t { return 1; },
                .cancelAttention = [](std::int64_t) {},
            },
            alertClock);
        storeAlerts = std::make_unique<GlucoseStoreAlerts>(*store);
        notifier = std::make_unique<AlertNotifier>(*storeAlerts, &center, *alarm, 30, alertClock);
        notifier->isAlarmAudible = [this] { return sound.isAudible(); };
        QObject::connect(&sound, &SoundOutputMonitor::isAudibleChanged, [this] { notifier->alarmAudibilityChanged(); });
        notifier->start();
        // Every alert the store raises, as the notifier receives it.
        auto deliver = store->onAlert;
        store->onAlert = [deliver, alerted](const GlucoseAlert& alert) {
            alerted(alert);
            deliver(alert);
        };
        store->start();
    }
    ~Application()
    {
        notifier.reset();
        storeAlerts.reset();
        store.reset();
    }

    SoundOutputMonitor sound;
    std::unique_ptr<GlucoseStore> store;
    std::unique_ptr<AlertAlarm> alarm;
    std::unique_ptr<GlucoseStoreAlerts> storeAlerts;
    std::unique_ptr<AlertNotifier> notifier;
};

// One fault, on for a while from a true time.
struct Scheduled {
    double at;
    double length;
    const char* name;
    std::function<void(bool on)> act;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int days = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 7;
    QElapsedTimer elapsed;
    elapsed.start();

    World world;
    const Curve curve(days, seed);
    // The back-off's jitter drawn from the seed too, so that a seed's run can be replayed.
    std::mt19937 jitter(seed);
    PollingPolicy policy = PollingPolicy::standard();
    policy.random = [&jitter] { return std::uniform_real_distribution<double>(0, 1)(jitter); };
    auto service = std::make_shared<SimulatedService>(world, curve);
    auto disk = std::make_shared<SlowDisk>();
    auto settings = AppSettings::preview();
    settings->setSelectedPatientID("person-a");
    InMemoryNotificationCenter center; // the desktop's server outlives the application's crash

    std::vector<AlertSeen> alerts;
    std::vector<std::pair<double, AlertAlarm::Sound>> plays;
    std::vector<Snooze> snoozes;
    std::vector<double> cardShownAt;
    std::unique_ptr<Application> application;
    bool outputMuted = false;
    // The person: answers the first alert of an urgent low after 90 s, snoozes its first
    // reminder after a minute (for the snooze length the notification offers).
    std::vector<std::pair<double, std::function<void()>>> personActs;
    std::map<std::string, int> deliveriesOf;

    const auto played = [&](AlertAlarm::Sound sound) {
        plays.emplace_back(world.trueNow(), sound);
    };
    std::function<void(const GlucoseAlert&)> alerted = [&](const GlucoseAlert& alert) {
        const double now = world.trueNow();
        alerts.push_back({now, alert});
        if (alert.kind != Kind::urgentLow) {
            return;
        }
        if (!application->sound.isAudible()) {
            cardShownAt.push_back(now);
        }
        const int n = ++deliveriesOf[alert.id];
        const std::string id = alert.id;
        if (n == 1) {
            personActs.emplace_back(now + 90, [&application, id] { application->notifier->answer(id); });
        } else if (n == 2) {
            personActs.emplace_back(now + 60, [&] {
                application->notifier->snooze(Kind::urgentLow);
                const double length = AlertNotifier::snoozeLength(Kind::urgentLow, settings->alerts()).value_or(0);
                snoozes.push_back({Kind::urgentLow, world.trueNow(), world.trueNow() + length});
            });
        }
    };
    const auto launch = [&] {
        application = std::make_unique<Application>(world, service, disk, *settings, center, played, alerted, policy);
        application->sound.update(outputMuted ? std::optional(Platform::SinkState{.name = "speakers", .muted = true,
                                                                                   .deviceClass = "sound", .portCount = 1})
                                              : std::optional<Platform::SinkState>());
    };

    // The faults, by the true time. Days are counted from 0; the hours are local to the UTC
    // midnight the run starts at.
    const auto dayAt = [](int d, double hours) { return start + d * day + hours * hour; };
    // The crash comes a minute after the person's first snooze inside an urgent low from the
    // fault's start on; the restarted application finds its disk slow in that way for 40 s.
    std::optional<SlowDisk::Hang> crashPending;
    double crashArmedAt = 0;
    std::vector<Crash> crashes;
    const auto armCrash = [&](SlowDisk::Hang hang) {
        crashPending = hang;
        crashArmedAt = world.trueNow();
    };
    std::vector<Scheduled> faults{
        {dayAt(1, 2.5), 20 * minute, "network loss 20 min", [&](bool on) { world.setFault(on ? World::Fault::network : World::Fault::none); }},
        {dayAt(3, 1.0), 15 * minute, "HTTP 503 run 15 min", [&](bool on) { world.setFault(on ? World::Fault::unavailable : World::Fault::none); }},
        {dayAt(5, 3.0), 45 * minute, "HTTP 429, 15-min pauses, 45 min", [&](bool on) { world.setFault(on ? World::Fault::rateLimited : World::Fault::none); }},
        {dayAt(7, 10.0), 0, "suspend 2 h", [&](bool) {
             world.outages.push_back({world.trueNow(), world.trueNow() + 2 * hour, "suspended"});
             world.clock.suspend(2 * hour);
             application->store->wake();
         }},
        {dayAt(9, 1.0), 0, "wall clock +1 h", [&](bool) { world.wallStep += hour; world.clock.setWall(world.clock.now() + hour); }},
        {dayAt(10, 1.0), 0, "wall clock −1 h", [&](bool) { world.wallStep -= hour; world.clock.setWall(world.clock.now() - hour); }},
        {dayAt(11, 2.0), 0, "wall clock +1 day", [&](bool) { world.wallStep += day; world.clock.setWall(world.clock.now() + day); }},
        {dayAt(12, 2.0), 0, "wall clock −1 day", [&](bool) { world.wallStep -= day; world.clock.setWall(world.clock.now() - day); }},
        {dayAt(14, 0.0), 0, "crash inside a snooze, restart with the readings' load 40 s slow (alert state readable)",
         [&](bool) { armCrash(SlowDisk::Hang::readings); }},
        {dayAt(15, 0.0), 0, "crash inside a snooze, restart with the whole data folder hung 40 s",
         [&](bool) { armCrash(SlowDisk::Hang::folder); }},
        {dayAt(17, 0.0), 3 * day, "muted output 3 days", [&](bool on) {
             outputMuted = on;
             application->sound.update(on ? std::optional(Platform::SinkState{.name = "speakers", .muted = true,
                                                                             .deviceClass = "sound", .portCount = 1})
                                          : std::optional<Platform::SinkState>());
         }},
        {dayAt(21, 0.0), 3 * day, "notification server without sounds 3 days", [&](bool on) {
             center.currentDelivery = on ? AlertDelivery::fromServer(true, true, false, true, false)
                                         : AlertDelivery::fromServer(true, true, true, true, false);
         }},
        {dayAt(25, 11.0), hour, "sensor ended, 1 h without readings, new sensor", [&](bool on) {
             world.setFault(on ? World::Fault::sensorEnded : World::Fault::none);
             if (!on) {
                 service->sensorStart = world.trueNow();
             }
         }},
    };
    std::vector<bool> faultOn(faults.size(), false);
    std::vector<bool> faultDone(faults.size(), false);

    launch();
    const double end = start + days * day;
    double crashedAt = 0;
    constexpr double diskSlowFor = 40;
    while (world.trueNow() < end) {
        const double now = world.trueNow();
        for (std::size_t i = 0; i < faults.size(); ++i) {
            Scheduled& f = faults[i];
            if (!faultDone[i] && !faultOn[i] && now >= f.at) {
                f.act(true);
                faultOn[i] = f.length > 0;
                faultDone[i] = f.length <= 0;
            } else if (faultOn[i] && now >= f.at + f.length) {
                f.act(false);
                faultOn[i] = false;
                faultDone[i] = true;
            }
        }
        if (crashPending && !snoozes.empty() && snoozes.back().from > crashArmedAt && now >= snoozes.back().from + 60) {
            application.reset(); // killed: nothing more is written
            personActs.clear();
            world.outages.push_back({world.trueNow(), world.trueNow() + 2 * minute, "application down after a crash"});
            world.clock.advance(2 * minute); // down for two minutes
            disk->loads = 0;
            disk->hang(*crashPending);
            crashedAt = world.trueNow();
            crashes.push_back({*crashPending, crashedAt, crashedAt + diskSlowFor});
            crashPending.reset();
            launch();
        }
        if (crashedAt > 0 && disk->loads > 0 && world.trueNow() >= crashedAt + diskSlowFor) {
            disk->hang(SlowDisk::Hang::none);
            crashes.back().releasedAt = world.trueNow();
            crashedAt = 0;
            // Once it answers, the disk reads in milliseconds of real time; the simulated clock
            // waits for the history to land.
            QDeadlineTimer answering(2000);
            while (!answering.hasExpired() && application->store->isRestoring()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
            }
        }
        for (auto it = personActs.begin(); it != personActs.end();) {
            if (it->first <= now) {
                auto act = std::move(it->second);
                it = personActs.erase(it);
                act();
            } else {
                ++it;
            }
        }
        // On to the next thing that happens, a few seconds at most.
        const double wake = world.clock.nextWake() - world.clock.continuous();
        world.clock.advance(std::clamp(wake, 0.25, 5.0));
        QCoreApplication::processEvents();
        // A disk answers what it can within milliseconds of real time: the simulated clock
        // must not run past the restore's deadline before that answer is in.
        if (application->store->isRestoring() && !application->store->isRestoreOverdue()) {
            QDeadlineTimer answering(2000);
            while (!answering.hasExpired() && application->store->isRestoring() && disk->held == 0) {
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
            }
            QCoreApplication::processEvents();
        }
    }
    application.reset();

    // --- the episodes, from the readings the service published ---
    const auto under = [&](double readingDate) { return std::nearbyint(curve.at(readingDate)) <= urgentLimit; };
    std::vector<Episode> episodes;
    for (double t = start; t < end; t += minute) {
        if (!under(t)) {
            continue;
        }
        if (!episodes.empty() && t - episodes.back().end <= 15 * minute) {
            episodes.back().end = t;
        } else {
            Episode e;
            e.start = t;
            e.end = t;
            episodes.push_back(e);
        }
    }
    const std::vector<Answer>& answers = service->answers;
    const auto belongs = [&](const Episode& e, double readingDate) {
        return readingDate >= e.start && readingDate <= e.end && under(readingDate);
    };
    const auto minutesText = [](double seconds) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f min", seconds / minute);
        return std::string(text);
    };
    // Why no answer showed an episode: the requests that came while one of its readings was
    // the newest were all refused, or none came then, and something kept the application
    // from asking.
    const auto hiddenBy = [&](const Episode& e) -> std::pair<std::string, std::string> {
        std::map<std::string, int> refused;
        for (const Answer& a : answers) {
            if (belongs(e, a.newest)) {
                ++refused[faultName(a.fault)];
            }
        }
        std::string why;
        int requests = 0;
        for (const auto& [name, count] : refused) {
            why += (why.empty() ? "" : " and ") + name;
            requests += count;
        }
        if (!why.empty()) {
            return {why, std::to_string(requests) + (requests == 1 ? " request" : " requests")
                             + " while one of its readings was the newest, none answered with it"};
        }
        const double from = e.start + publishDelay;
        const double to = e.end + publishDelay + minute;
        for (const World::Outage& o : world.outages) {
            if (o.from <= from && o.to >= to) {
                return {o.cause, "no request while one of its readings was the newest, all inside that span"};
            }
        }
        for (const World::Outage& o : world.outages) {
            if (o.from < to && o.to > from) {
                return {o.cause, "no request while one of its readings was the newest; the span ran from "
                                     + minutesText(o.from - from) + " to " + minutesText(o.to - from)
                                     + " after its first reading was published"};
            }
        }
        const auto next = std::lower_bound(answers.begin(), answers.end(), from,
                                           [](const Answer& a, double at) { return a.at < at; });
        const std::string gap = next == answers.begin() || next == answers.end()
                                    ? std::string("no request around it")
                                    : "requests " + minutesText(from - std::prev(next)->at) + " before its first reading was published and "
                                          + minutesText(next->at - from) + " after";
        if (next != answers.begin() && std::prev(next)->fault == World::Fault::rateLimited) {
            return {"the pause the service asked for with HTTP 429", gap};
        }
        if (next != answers.begin() && !std::prev(next)->showedReading()) {
            return {"back-off after " + faultName(std::prev(next)->fault), gap};
        }
        return {"the fetch schedule, no fault", gap};
    };
    int late = 0;
    double latest = 0;
    for (Episode& e : episodes) {
        const auto shown = std::find_if(answers.begin(), answers.end(),
                                        [&](const Answer& a) { return a.showedReading() && belongs(e, a.newest); });
        if (shown == answers.end()) {
            std::tie(e.hiddenBy, e.hiddenDetail) = hiddenBy(e);
            continue;
        }
        e.visibleAt = shown->at;
        for (const AlertSeen& seen : alerts) {
            if (seen.alert.kind == Kind::urgentLow && seen.at >= e.start && seen.at <= e.end + 15 * minute) {
                e.alertedAt = seen.at;
                break;
            }
        }
        if (!e.alertedAt) {
            continue;
        }
        const double after = *e.alertedAt - *e.visibleAt;
        latest = std::max(latest, after);
        if (after > confirmationWindow) {
            ++late;
        }
        const auto heardBy = [&](double at) { return at >= *e.alertedAt && at <= e.end + 15 * minute; };
        e.heard = std::any_of(plays.begin(), plays.end(), [&](const auto& p) {
                      return p.second == AlertAlarm::Sound::urgent && heardBy(p.first);
                  })
                  || std::any_of(cardShownAt.begin(), cardShownAt.end(), heardBy);
    }
    int stale = 0;
    for (const AlertSeen& seen : alerts) {
        // Signal loss is about an old reading, and the sensor's end about the sensor.
        const bool aboutTheReading = seen.alert.kind != Kind::signalLoss && seen.alert.kind != Kind::sensorEnding;
        if (aboutTheReading && seen.alert.reading && seen.at - seen.alert.reading->date > staleAge) {
            ++stale;
            std::printf("  stale: %s at day %.2f, reading %.0f min old\n", std::string(rawValue(seen.alert.kind)).c_str(),
                        (seen.at - start) / day, (seen.at - seen.alert.reading->date) / minute);
        }
    }
    // A ring inside a snooze while the restarted application could read nothing of its data
    // folder is the safe side (it can't know the snooze; the live feed alerts), counted apart.
    // Any other ring inside a snooze breaks it.
    const auto whileUnreadable = [&](double at) {
        return std::any_of(crashes.begin(), crashes.end(), [at](const Crash& c) {
            return c.hang == SlowDisk::Hang::folder && at >= c.restartedAt && at <= c.releasedAt + 1;
        });
    };
    int broken = 0;
    int rangUnreadable = 0;
    for (const Snooze& s : snoozes) {
        std::vector<double> rings;
        for (const AlertSeen& seen : alerts) {
            if (seen.alert.snoozeKind == s.kind && seen.at > s.from + 1 && seen.at < s.until - 1) {
                rings.push_back(seen.at);
            }
        }
        for (const auto& [at, sound] : plays) {
            if (sound == AlertAlarm::Sound::urgent && at > s.from + 1 && at < s.until - 1) {
                rings.push_back(at);
            }
        }
        const bool rang = std::any_of(rings.begin(), rings.end(), [&](double at) { return !whileUnreadable(at); });
        if (!rang && !rings.empty()) {
            ++rangUnreadable;
            std::printf("  rang inside a snooze while the data folder hung: from day %.3f, %zu alerts and sounds\n",
                        (s.from - start) / day, rings.size());
        }
        if (rang) {
            ++broken;
            std::printf("  broken snooze: from day %.3f\n", (s.from - start) / day);
            for (const AlertSeen& seen : alerts) {
                if (seen.at > s.from + 1 && seen.at < s.until - 1) {
                    std::printf("    %s alert (snooze kind %s) after %.0f s\n", std::string(rawValue(seen.alert.kind)).c_str(),
                                std::string(rawValue(seen.alert.snoozeKind)).c_str(), seen.at - s.from);
                }
            }
            for (const auto& [at, sound] : plays) {
                if (at > s.from + 1 && at < s.until - 1) {
                    std::printf("    %s sound after %.0f s\n", sound == AlertAlarm::Sound::urgent ? "urgent" : "chime",
                                at - s.from);
                }
            }
        }
    }
    const auto count = [&](auto test) { return static_cast<long>(std::count_if(episodes.begin(), episodes.end(), test)); };
    const long visible = count([](const Episode& e) { return e.visibleAt.has_value(); });
    const long alertedEpisodes = count([](const Episode& e) { return e.alertedAt && e.visibleAt; });
    const long inWindow = count([](const Episode& e) {
        return e.visibleAt && e.alertedAt && *e.alertedAt - *e.visibleAt <= confirmationWindow;
    });
    const long heard = count([](const Episode& e) { return e.visibleAt && e.heard; });
    const long good = count([](const Episode& e) { return e.good(); });
    std::map<std::string, int> hiddenCauses;
    for (const Episode& e : episodes) {
        if (!e.visibleAt) {
            ++hiddenCauses[e.hiddenBy];
            std::printf("  hidden: episode day %.3f (%.0f min), no answer showed it: %s (%s)\n", (e.start - start) / day,
                        (e.end - e.start) / minute + 1, e.hiddenBy.c_str(), e.hiddenDetail.c_str());
            continue;
        }
        if (e.good()) {
            continue;
        }
        std::printf("  episode day %.3f (%.0f min), visible after %s: %s", (e.start - start) / day,
                    (e.end - e.start) / minute + 1, minutesText(*e.visibleAt - e.start).c_str(),
                    e.alertedAt ? "alerted" : "NOT ALERTED");
        if (e.alertedAt) {
            std::printf(" %s after it became visible, %s", minutesText(*e.alertedAt - *e.visibleAt).c_str(),
                        e.heard ? "heard" : "NOT HEARD");
        }
        std::printf("\n    urgent-low alerts around it (minutes from its first reading):");
        for (const AlertSeen& seen : alerts) {
            if (seen.alert.kind == Kind::urgentLow && seen.at >= e.start - 30 * minute && seen.at <= e.end + 30 * minute) {
                std::printf(" %+.1f%s", (seen.at - e.start) / minute, seen.alert.isRepeat ? " (reminder)" : "");
            }
        }
        // The requests from a little before it was published to its alert, to tell the fetch
        // schedule, a rule and a fault apart.
        std::printf("\n    requests (minutes from its first reading; newest reading shown):");
        const double until = e.alertedAt.value_or(*e.visibleAt + 2 * confirmationWindow);
        for (const Answer& a : answers) {
            if (a.at >= e.start - 5 * minute && a.at <= until) {
                std::printf(" %+.1f %s", (a.at - e.start) / minute,
                            a.showedReading() ? (std::to_string(static_cast<int>(std::lround(curve.at(a.newest))))).c_str()
                                              : faultName(a.fault).c_str());
            }
        }
        std::printf("\n");
    }
    std::string hiddenText;
    for (const auto& [cause, n] : hiddenCauses) {
        hiddenText += (hiddenText.empty() ? " (" : "; ") + cause + (n > 1 ? " ×" + std::to_string(n) : "");
    }
    if (!hiddenText.empty()) {
        hiddenText += ")";
    }

    std::printf("\nA month of nights: %d days, seed %u, %d fetches, %zu alerts, %zu snoozes (%.1f s)\n", days, seed,
                service->fetches, alerts.size(), snoozes.size(), static_cast<double>(elapsed.elapsed()) / 1000);
    std::printf("faults: ");
    for (const Scheduled& f : faults) {
        std::printf("%s; ", f.name);
    }
    std::printf("\n\n");
    std::printf("| urgent-low episodes | visible | hidden | alerted | within %.0f min of visible | heard (alarm or card) | late (max delay) | alerts for stale readings | snoozes broken | rang inside a snooze, data folder hung (safe side) |\n",
                confirmationWindow / minute);
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    std::printf("| %zu | %ld | %ld | %ld | %ld | %ld | %d (%.1f min) | %d | %d of %zu | %d of %zu |\n", episodes.size(), visible,
                static_cast<long>(episodes.size()) - visible, alertedEpisodes, inWindow, heard, late, latest / minute,
                stale, broken, snoozes.size(), rangUnreadable, snoozes.size());
    for (const Crash& c : crashes) {
        std::printf("crash at day %.3f: %s, the disk answered after %.0f s\n", (c.restartedAt - start) / day,
                    c.hang == SlowDisk::Hang::readings ? "readings slow, alert state readable" : "whole data folder hung",
                    c.releasedAt - c.restartedAt);
    }
    const bool met = good == visible && stale == 0 && broken == 0;
    std::printf("\n%s\n", met ? "every visible urgent low alerted in time and heard, no stale alert, no broken snooze"
                              : "GOAL NOT MET");
    // One line for the seed, and the same counts for the many-seed run to add up.
    std::printf("seed %u: %zu urgent lows, %ld visible, %ld of them alerted within %.0f min and heard (longest %.0f s after it became visible), %ld hidden%s, %d stale alerts, %d broken snoozes: %s\n",
                seed, episodes.size(), visible, good, confirmationWindow / minute, latest,
                static_cast<long>(episodes.size()) - visible, hiddenText.c_str(), stale, broken, met ? "goal met" : "GOAL NOT MET");
    if (std::getenv("QB_SOAK_COUNTS")) {
        std::printf("counts %u %zu %ld %ld %ld %d %d %.0f %d\n", seed, episodes.size(), visible, good,
                    static_cast<long>(episodes.size()) - visible, stale, broken, latest, met ? 1 : 0);
        for (const Episode& e : episodes) {
            if (!e.visibleAt) {
                std::printf("hidden-by %s\n", e.hiddenBy.c_str());
            }
        }
    }
    return met ? 0 : 1;
}
