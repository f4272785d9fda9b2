// A month of nights: 30 simulated days of a person's glucose curve through the glucose store,
// the alert engine and the alert notifier, on the store's simulated clocks, with the faults a
// caregiver's computer meets (network loss, 503 runs, 429 with long pauses, a 2-hour suspend,
// wall-clock steps of an hour and a day, two crashes inside a snooze, one restarting with the
// readings slow to load and one with the whole data folder hung, a muted output, a notification
// server without sounds, a sensor's end). An urgent low counts from the first moment the
// service could have answered with one of its readings as the newest, whether or not the
// application asked then, so time its own schedule or back-off loses counts against it; one
// the service could never have shown (refusing, down, inside a pause it asked for, or the
// application not running, for its whole span) is listed apart with what hid it. It prints the
// episodes that missed the goal, the slow ones with the rule that decided their delay, every
// broken snooze, a table and one line for the seed.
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
// An urgent low counts from the first moment the service could have answered with one of its
// readings as the newest. Where the service answered every request normally for this long
// before that moment (nothing refused, no outage, no back-off of the application running), the
// alert must come within `steadyBound`: the poll cadence aims just after each publication, so
// two polls are room enough. Elsewhere (a restart, a restore, the first polls after a failure
// run) within `unsteadyBound`. Time the application's own schedule or back-off loses counts.
constexpr double steadyWindow = 10 * minute;
constexpr double steadyBound = 2 * minute;
constexpr double unsteadyBound = 5 * minute;
// A steady service: the polling model brings 95 % of readings from publication to the display
// within 79 s. The two-poll bound alone lets a schedule that polls half as often pass (every
// delay stays under 2 min); the steady episodes' 95th percentile must stay within the model's.
constexpr double steadyPercentileBound = 79;
// An alert about a reading older than this (by the true time) is an alert for a stale reading.
constexpr double staleAge = 15 * minute;
// How late the service publishes a reading.
constexpr double publishDelay = 90;
// The pause the service asks for with HTTP 429.
constexpr double rateLimitPause = 900;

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
            co_return std::unexpected(corla::CorlaError::rateLimited(rateLimitPause));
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
    // The first moment the service could have answered with one of its readings as the newest:
    // published, the service up, no pause it asked for still running, the application
    // running. None when there was no such moment (hidden); a low seen only later, deeper in
    // an answer's history, is past, and alerting it would be a stale alert.
    std::optional<double> visibleAt;
    // Why the service could not have answered normally in the `steadyWindow` before it became
    // visible; empty when it was steady then.
    std::string unsteadyBy;
    std::string hiddenBy;     // what covered every moment it could have been shown
    std::string hiddenDetail; // those spans, and how long it could have been shown
    std::optional<double> alertedAt;
    bool heard = false;
    double bound() const { return unsteadyBy.empty() ? steadyBound : unsteadyBound; }
    std::optional<double> delay() const
    {
        return visibleAt && alertedAt ? std::optional(*alertedAt - *visibleAt) : std::nullopt;
    }
    bool inTime() const { return delay() && *delay() <= bound(); }
    bool good() const { return inTime() && heard; }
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
    const auto minutesText = [](double seconds) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f min", seconds / minute);
        return std::string(text);
    };
    // What kept the service from answering with a reading, by the true time: its faults, the
    // application down (crashed, suspended), and each pause it asked for with HTTP 429, from
    // that answer on. The application loses no time of its own inside these.
    std::vector<World::Outage> blocked;
    for (World::Outage o : world.outages) {
        o.to = std::min(o.to, end);
        blocked.push_back(std::move(o));
    }
    for (const Answer& a : answers) {
        if (a.fault == World::Fault::rateLimited) {
            blocked.push_back({a.at, a.at + rateLimitPause, "the pause asked for with HTTP 429 still running"});
        }
    }
    std::sort(blocked.begin(), blocked.end(), [](const auto& a, const auto& b) { return a.from < b.from; });
    const auto blockedAt = [&](double t) {
        return std::any_of(blocked.begin(), blocked.end(), [t](const auto& o) { return o.from <= t && t < o.to; });
    };
    // When the service could have answered with one of the episode's readings as its newest,
    // faults aside: from each reading's publication until the next one's.
    const auto showable = [&](const Episode& e) {
        std::vector<std::pair<double, double>> spans;
        for (double r = e.start; r <= e.end; r += minute) {
            if (!under(r)) {
                continue;
            }
            const double from = r + publishDelay;
            if (!spans.empty() && spans.back().second == from) {
                spans.back().second = from + minute;
            } else {
                spans.emplace_back(from, from + minute);
            }
        }
        return spans;
    };
    // The first moment of those spans outside every blocked one: a span's start or the end of
    // a blocked span.
    const auto firstFree = [&](const std::vector<std::pair<double, double>>& spans) -> std::optional<double> {
        std::vector<double> candidates;
        for (const auto& [from, to] : spans) {
            candidates.push_back(from);
        }
        for (const World::Outage& o : blocked) {
            candidates.push_back(o.to);
        }
        std::sort(candidates.begin(), candidates.end());
        for (const double t : candidates) {
            const bool inside = std::any_of(spans.begin(), spans.end(), [t](const auto& s) { return s.first <= t && t < s.second; });
            if (inside && !blockedAt(t)) {
                return t;
            }
        }
        return std::nullopt;
    };
    // What covered a hidden episode's every showable moment, in order, with the spans.
    const auto hiddenBy = [&](const Episode& e, const std::vector<std::pair<double, double>>& spans) {
        const double published = e.start + publishDelay;
        std::string causes;
        std::string detail;
        double length = 0;
        for (const auto& [from, to] : spans) {
            length += to - from;
        }
        for (const World::Outage& o : blocked) {
            const bool overlaps = std::any_of(spans.begin(), spans.end(), [&o](const auto& s) { return o.from < s.second && o.to > s.first; });
            if (!overlaps) {
                continue;
            }
            if (causes.find(o.cause) == std::string::npos) {
                causes += (causes.empty() ? "" : ", then ") + o.cause;
            }
            char span[96];
            std::snprintf(span, sizeof span, "%+.1f to %+.1f min", (o.from - published) / minute, (o.to - published) / minute);
            detail += "; " + o.cause + " " + span;
        }
        return std::pair{causes, "showable for " + minutesText(length) + ", from its first reading's publication"
                                     + detail};
    };
    // Why the service was not answering every request normally in the window before `at`: a
    // blocked span in it, or the application's back-off after a refused request still running
    // into it. Empty when it was steady.
    const auto unsteadyBy = [&](double at) -> std::string {
        const double from = at - steadyWindow;
        if (from < start) {
            return "the application had only just started";
        }
        for (const World::Outage& o : blocked) {
            if (o.from < at && o.to > from) {
                return o.cause + " until " + minutesText(at - std::min(o.to, at)) + " before";
            }
        }
        auto it = std::lower_bound(answers.begin(), answers.end(), from, [](const Answer& a, double t) { return a.at < t; });
        if (it != answers.begin() && !std::prev(it)->showedReading()) {
            return "back-off after " + faultName(std::prev(it)->fault) + " running until "
                   + (it != answers.end() && it->at <= at ? minutesText(at - it->at) + " before" : "then");
        }
        return {};
    };
    for (Episode& e : episodes) {
        const auto spans = showable(e);
        e.visibleAt = firstFree(spans);
        if (!e.visibleAt) {
            std::tie(e.hiddenBy, e.hiddenDetail) = hiddenBy(e, spans);
            continue;
        }
        e.unsteadyBy = unsteadyBy(*e.visibleAt);
        for (const AlertSeen& seen : alerts) {
            if (seen.alert.kind == Kind::urgentLow && seen.at >= e.start && seen.at <= e.end + 15 * minute) {
                e.alertedAt = seen.at;
                break;
            }
        }
        if (!e.alertedAt) {
            continue;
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
    const long steady = count([](const Episode& e) { return e.visibleAt && e.unsteadyBy.empty(); });
    const long alertedEpisodes = count([](const Episode& e) { return e.delay().has_value(); });
    const long inTime = count([](const Episode& e) { return e.inTime(); });
    const long heard = count([](const Episode& e) { return e.visibleAt && e.heard; });
    const long good = count([](const Episode& e) { return e.good(); });
    const long late = count([](const Episode& e) { return e.delay() && !e.inTime(); });
    std::vector<double> delays;
    std::vector<double> steadyDelays;
    double longestSteady = 0;
    double longestOther = 0;
    for (const Episode& e : episodes) {
        if (const auto d = e.delay()) {
            delays.push_back(*d);
            if (e.unsteadyBy.empty()) {
                steadyDelays.push_back(*d);
            }
            double& longest = e.unsteadyBy.empty() ? longestSteady : longestOther;
            longest = std::max(longest, *d);
        }
    }
    std::sort(delays.begin(), delays.end());
    std::sort(steadyDelays.begin(), steadyDelays.end());
    // Nearest rank, as the many-seed total counts it.
    const auto rank = [](const std::vector<double>& sorted, double p) {
        return sorted.empty() ? 0.0 : sorted[static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size()))) - 1];
    };
    const auto percentile = [&](double p) { return rank(delays, p); };
    const double steadyP95 = rank(steadyDelays, 0.95);
    const bool steadyPercentileMet = steadyP95 <= steadyPercentileBound;
    char delayText[160];
    std::snprintf(delayText, sizeof delayText, "median %.0f s, 95th percentile %.0f s, longest %.0f s", percentile(0.5),
                  percentile(0.95), delays.empty() ? 0.0 : delays.back());
    const auto requestsAround = [&](const Episode& e, double from, double until) {
        std::printf("\n    requests (minutes from its first reading; newest reading shown):");
        for (const Answer& a : answers) {
            if (a.at >= from && a.at <= until) {
                std::printf(" %+.1f %s", (a.at - e.start) / minute,
                            a.showedReading() ? std::to_string(static_cast<int>(std::lround(curve.at(a.newest)))).c_str()
                                              : faultName(a.fault).c_str());
            }
        }
        std::printf("\n");
    };
    // What sent the request that brought the alert when it went out: the rule that decided
    // the delay, read off the request before it.
    const auto decidedBy = [&](const Episode& e) -> std::string {
        const auto brought = std::upper_bound(answers.begin(), answers.end(), *e.alertedAt,
                                              [](double t, const Answer& a) { return t < a.at; });
        if (brought == answers.begin() || std::prev(brought) == answers.begin()) {
            return "the first request";
        }
        const Answer& request = *std::prev(brought);
        const Answer& before = *std::prev(brought, 2);
        const std::string gap = std::to_string(std::lround(request.at - before.at)) + " s after the one before";
        for (const World::Outage& o : blocked) {
            if ((o.cause == "suspended" || o.cause == "application down after a crash") && o.to > before.at && o.to <= request.at) {
                return "the first request after " + o.cause + " ended, " + std::to_string(std::lround(request.at - o.to))
                       + " s after it";
            }
        }
        if (before.fault == World::Fault::rateLimited) {
            return "the retry-after of HTTP 429, " + gap;
        }
        if (!before.showedReading()) {
            int failures = 0;
            for (auto it = std::prev(brought); it != answers.begin() && !std::prev(it)->showedReading(); --it) {
                ++failures;
            }
            return "the back-off after " + std::to_string(failures) + (failures == 1 ? " failure, " : " failures in a row, ") + gap;
        }
        return "the poll cadence, " + gap;
    };
    std::map<std::string, int> hiddenCauses;
    for (const Episode& e : episodes) {
        const double length = (e.end - e.start) / minute + 1;
        if (!e.visibleAt) {
            ++hiddenCauses[e.hiddenBy];
            std::printf("  hidden: episode day %.3f (%.0f min), never showable: %s (%s)\n", (e.start - start) / day, length,
                        e.hiddenBy.c_str(), e.hiddenDetail.c_str());
            continue;
        }
        const std::string steadiness = e.unsteadyBy.empty() ? "steady" : "not steady: " + e.unsteadyBy;
        if (e.good() && !steadyPercentileMet && e.unsteadyBy.empty() && *e.delay() > steadyPercentileBound) {
            // In time alone, but one of the steady episodes that put the percentile over the model's.
            std::printf("  slow: episode day %.3f (%.0f min), alerted %s after it became showable (steady; above the "
                        "%.0f s the steady 95th percentile may reach), decided by %s\n",
                        (e.start - start) / day, length, minutesText(*e.delay()).c_str(), steadyPercentileBound,
                        decidedBy(e).c_str());
            continue;
        }
        if (e.good() && *e.delay() <= steadyBound) {
            continue;
        }
        if (e.good()) {
            // In time, but slower than a steady service allows: what decided it.
            std::printf("  slow: episode day %.3f (%.0f min), alerted %s after it became showable (%s), decided by %s\n",
                        (e.start - start) / day, length, minutesText(*e.delay()).c_str(), steadiness.c_str(),
                        decidedBy(e).c_str());
            continue;
        }
        std::printf("  episode day %.3f (%.0f min), showable after %s (%s): %s", (e.start - start) / day, length,
                    minutesText(*e.visibleAt - e.start).c_str(), steadiness.c_str(), e.alertedAt ? "alerted" : "NOT ALERTED");
        if (e.alertedAt) {
            std::printf(" %s after it became showable%s, decided by %s, %s", minutesText(*e.delay()).c_str(),
                        e.inTime() ? "" : (" (bound " + minutesText(e.bound()) + ")").c_str(), decidedBy(e).c_str(),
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
        requestsAround(e, e.start - 5 * minute, e.alertedAt.value_or(*e.visibleAt + 2 * unsteadyBound));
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
    std::printf("| urgent-low episodes | showable | hidden | steady before | alerted | in time (steady %.0f min, else %.0f) | heard (alarm or card) | late | delay after showable: median, 95th percentile, longest (steady; others) | alerts for stale readings | snoozes broken | rang inside a snooze, data folder hung (safe side) |\n",
                steadyBound / minute, unsteadyBound / minute);
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    std::printf("| %zu | %ld | %ld | %ld | %ld | %ld | %ld | %ld | %.0f s, %.0f s, %.0f s (%.0f s; %.0f s) | %d | %d of %zu | %d of %zu |\n",
                episodes.size(), visible, static_cast<long>(episodes.size()) - visible, steady, alertedEpisodes, inTime,
                heard, late, percentile(0.5), percentile(0.95), delays.empty() ? 0.0 : delays.back(), longestSteady,
                longestOther, stale, broken, snoozes.size(), rangUnreadable, snoozes.size());
    for (const Crash& c : crashes) {
        std::printf("crash at day %.3f: %s, the disk answered after %.0f s\n", (c.restartedAt - start) / day,
                    c.hang == SlowDisk::Hang::readings ? "readings slow, alert state readable" : "whole data folder hung",
                    c.releasedAt - c.restartedAt);
    }
    const bool met = good == visible && stale == 0 && broken == 0 && steadyPercentileMet;
    std::printf("\nsteady before: %zu alerted, 95th percentile %.0f s (at most %.0f s)%s\n", steadyDelays.size(), steadyP95,
                steadyPercentileBound, steadyPercentileMet ? "" : ": TOO SLOW");
    std::printf("%s\n", met ? "every showable urgent low alerted in time and heard, no stale alert, no broken snooze"
                              : "GOAL NOT MET");
    // One line for the seed, and the same counts for the many-seed run to add up.
    std::printf("seed %u: %zu urgent lows, %ld showable, %ld of them alerted in time and heard (%ld steady before, within %.0f min, their 95th percentile %.0f s of at most %.0f s; %ld others, within %.0f min), delay after showable %s, %ld hidden%s, %d stale alerts, %d broken snoozes: %s\n",
                seed, episodes.size(), visible, good, steady, steadyBound / minute, steadyP95, steadyPercentileBound,
                visible - steady, unsteadyBound / minute,
                delayText, static_cast<long>(episodes.size()) - visible, hiddenText.c_str(), stale, broken,
                met ? "goal met" : "GOAL NOT MET");
    if (std::getenv("QB_SOAK_COUNTS")) {
        std::printf("counts %u %zu %ld %ld %ld %d %d %ld %d\n", seed, episodes.size(), visible, good,
                    static_cast<long>(episodes.size()) - visible, stale, broken, steady, met ? 1 : 0);
        for (const Episode& e : episodes) {
            if (!e.visibleAt) {
                std::printf("hidden-by %s\n", e.hiddenBy.c_str());
            } else if (const auto d = e.delay()) {
                std::printf("delay %.0f %s\n", *d, e.unsteadyBy.empty() ? "steady" : "other");
            }
        }
    }
    return met ? 0 : 1;
}
