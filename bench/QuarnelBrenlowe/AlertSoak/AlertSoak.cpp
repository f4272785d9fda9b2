// A month of nights: 30 simulated days of a person's glucose curve through the glucose store,
// the alert engine and the alert notifier, on the store's simulated clocks, with the faults a
// caregiver's computer meets: long ones (network loss, 503 runs, 429 with long pauses, a
// 2-hour suspend, wall-clock steps, two crashes inside a snooze, a muted output, a notification
// server without sounds, a sensor's end) and, by the seed, short ones placed against the
// night's urgent lows (suspends, single failed requests and runs of up to three, a sensor
// change, a restart). Everything is measured where the caregiver is: the notification server's
// list, the sounds the alarm plays into the output (and whether that output can be heard), the
// attention requests and the dashboard raised. The simulated person answers and snoozes what
// the desktop shows, not what the store raised.
//
// An urgent low counts from the first moment the service could have answered with one of its
// readings as the newest, whether or not the application asked then, until the notification
// is posted or the first urgent sound is heard, whichever comes first. The report names each
// episode that missed the goal, every broken snooze, every answer of the service that showed
// an urgent low without the delivery following it, and every gap in the alarm before the
// person answered; then a table and one line for the seed.
// Run by hand after a release build:
//   scripts/alert-soak [days] [seed]      (many seeds: scripts/alert-soak 30 1-50)
#include "CorlaEngine/History/InMemoryHistoryPersistence.h"
#include "CorlaEngine/Settings/AppSettings.h"
#include "CorlaEngine/Store/GlucoseStore.h"
#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlertAlarm.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifications/NotificationCenter.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifier/AlertNotifier.h"
#include "QuarnelBrenlowe/AlertDelivery/Notifier/GlucoseStoreAlerts.h"
#include "QuarnelBrenlowe/AlertDelivery/SoundOutput/SoundOutputMonitor.h"
#include "TestSupport/VirtualClock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <tuple>

using namespace CorlaEngine;
using QuarnelBrenlowe::AlertAlarm;
using QuarnelBrenlowe::AlertClock;
using QuarnelBrenlowe::AlertDelivery;
using QuarnelBrenlowe::AlertNotifier;
using QuarnelBrenlowe::DeliveredNotification;
using QuarnelBrenlowe::GlucoseStoreAlerts;
using QuarnelBrenlowe::NotificationCategory;
using QuarnelBrenlowe::NotificationCenter;
using QuarnelBrenlowe::NotificationRequest;
using QuarnelBrenlowe::NotificationResponse;
using QuarnelBrenlowe::SoundOutputMonitor;
using Kind = GlucoseAlertKind;

namespace {

constexpr double minute = 60;
constexpr double hour = 3600;
constexpr double day = 86400;
constexpr double start = 1'800'000'000.0 - std::fmod(1'800'000'000.0, day); // a midnight, UTC
constexpr double infinity = std::numeric_limits<double>::infinity();
// The urgent-low rule's standard limit: a reading shown at or below it (whole mg/dL, ties to
// even) is an urgent low, as the engine counts it. A line of "below 55" would start some
// episodes a reading after the engine's first alert and count them as not alerted.
constexpr double urgentLimit = 55;
// An urgent low counts from the first moment the service could have answered with one of its
// readings as the newest. Where the service's own timeline shows no outage and no pause it
// asked for in the `steadyWindow` before that moment (plus the longest back-off, which may
// still be running after an outage that ended just before the window), the delivery must come
// within `steadyBound`: the poll cadence aims just after each publication, so two polls are
// room enough. A short run of one to three failed requests leaves the next request at most
// 72 s away (15 s doubling, 20 % jitter), so it keeps that bound. Elsewhere (a restart, a
// wake, a long outage, a 429 pause) within `unsteadyBound`.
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
// The alarm's repeat, and what the soak's steps may add to it.
constexpr double repeatSlack = 1;
// An answer of the service delivers its urgent low at once: in the same turn of the event
// loop, which the soak's steps may put a few seconds later, and before the next request.
constexpr double atOnce = 6;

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
                bumps_.push_back({ at, uniform(14, 22) * minute, -depth });
                at += 40 * minute;
            }
            // Meals: highs above 250, one of them fast.
            for (const double meal : { 8.0, 13.0, 19.5 }) {
                const bool fast = meal == 13.0;
                bumps_.push_back(
                    { midnight + meal * hour + uniform(0, 40) * minute, (fast ? 25 : 45) * minute, uniform(135, 175) });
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
    TestSupport::VirtualClock clock { start };
    // The true time: the wall clock without the steps the test makes to it.
    double trueNow() const { return clock.now() - wallStep; }
    double wallStep = 0;

    enum class Fault { none, network, unavailable, timeout, rateLimited, sensorEnded };
    Fault fault = Fault::none;
    static std::string faultName(Fault fault)
    {
        switch (fault) {
        case Fault::none:
            return "answered";
        case Fault::network:
            return "network loss";
        case Fault::unavailable:
            return "HTTP 503";
        case Fault::timeout:
            return "time-out";
        case Fault::rateLimited:
            return "HTTP 429";
        case Fault::sensorEnded:
            return "sensor ended, no readings";
        }
        return "?";
    }

    // Spans of true time, on the service's own timeline, in which it showed no readings (a
    // fault of the service or the network, a pause it asked for) or the application could not
    // ask it (down after a crash or for a restart, suspended), by what caused them. A short
    // run of failed requests, and the person's snooze of urgent lows, hide what falls inside
    // them but leave the service steady.
    struct Outage {
        double from;
        double to;
        std::string cause;
        bool unsteadies = true;
    };
    std::vector<Outage> outages;

    void setFault(Fault to)
    {
        if (fault != Fault::none) {
            outages[openFault].to = trueNow();
        }
        fault = to;
        if (to != Fault::none) {
            openFault = outages.size();
            outages.push_back({ trueNow(), infinity, faultName(to) });
        }
    }
    std::size_t openFault = 0;
};

std::string faultName(World::Fault fault)
{
    return World::faultName(fault);
}

// One request the service received, by the true time, and what it answered: the newest
// reading it had published then (also for a refused request: what it would have shown).
struct Answer {
    double at;
    World::Fault fault;
    double newest;
    bool showedReading() const { return fault == World::Fault::none; }
};

// The service: the readings published until now, a minute apart, each 90 s late. A 429
// starts a pause of its own on the service's side: every request until its end is refused
// with the time left, and asking again does not lengthen it.
class SimulatedService final : public corla::GlucoseDataSource {
public:
    SimulatedService(World& world, const Curve& curve)
        : world_(world)
        , curve_(curve)
    {
    }

    // The next `count` requests fail this way, from now on.
    void failNext(int count, World::Fault fault)
    {
        burst_ = Burst { fault, count, world_.outages.size() };
        world_.outages.push_back({ world_.trueNow(), infinity,
            std::to_string(count) + " failed request" + (count > 1 ? "s" : "") + " (" + faultName(fault) + ")",
            false });
    }

    QCoro::Task<corla::FeedResult> fetch(std::stop_token stop) override
    {
        ++fetches;
        const double now = world_.trueNow();
        const double newest = std::floor((now - publishDelay) / minute) * minute;
        World::Fault fault = world_.fault;
        if (fault == World::Fault::none && now < pausedUntil_) {
            fault = World::Fault::rateLimited;
        }
        std::optional<std::size_t> lastOfBurst;
        if (fault == World::Fault::none && burst_) {
            fault = burst_->fault;
            if (--burst_->left == 0) {
                lastOfBurst = burst_->outage;
                burst_.reset();
            }
        }
        answers.push_back({ now, fault, newest });
        const auto endBurst = [&] {
            if (lastOfBurst) {
                world_.outages[*lastOfBurst].to = world_.trueNow();
            }
        };
        switch (fault) {
        case World::Fault::network:
            endBurst();
            co_return std::unexpected(corla::CorlaError::network("offline"));
        case World::Fault::unavailable:
            endBurst();
            co_return std::unexpected(corla::CorlaError::server(503, std::nullopt));
        case World::Fault::timeout: {
            // No answer: the request hangs until the application gives up on it.
            auto hanging = world_.clock.sleepUntil(world_.clock.continuous() + day, stop);
            co_await hanging;
            endBurst();
            co_return std::unexpected(corla::CorlaError::network("timed out"));
        }
        case World::Fault::rateLimited: {
            if (now >= pausedUntil_) {
                pausedUntil_ = now + rateLimitPause;
                world_.outages.push_back({ now, pausedUntil_, "the pause asked for with HTTP 429 still running" });
            }
            co_return std::unexpected(corla::CorlaError::rateLimited(std::ceil(pausedUntil_ - now)));
        }
        case World::Fault::none:
        case World::Fault::sensorEnded:
            break;
        }
        corla::GlucoseFeed feed;
        feed.patient.id = "person-a";
        feed.patient.firstName = "Ada";
        feed.patient.lastName = "Lovelace";
        feed.patient.targetRange = corla::TargetRange { 70, 180 };
        feed.patient.accountUnit = corla::GlucoseUnit::mgdL;
        feed.patient.sensor = corla::SensorInfo {
            .serialNumber = sensorSerial, .activatedAt = sensorStart, .lifetime = 14 * day, .warmup = hour
        };
        if (fault != World::Fault::sensorEnded) {
            for (int i = 15; i >= 1; --i) {
                feed.history.push_back(corla::GlucoseReading {
                    newest - i * minute, curve_.at(newest - i * minute), corla::TrendArrow::stable });
            }
            feed.current = corla::GlucoseReading { newest, curve_.at(newest), corla::TrendArrow::stable };
        }
        feed.fetchedAt = world_.clock.now();
        // Measured from the answer's Date header: the service's clock minus the local one.
        feed.serverClockOffset = now - world_.clock.now();
        co_return feed;
    }

    int fetches = 0;
    std::vector<Answer> answers;
    double sensorStart = start - 3 * day;
    std::string sensorSerial = "S1";

private:
    struct Burst {
        World::Fault fault;
        int left;
        std::size_t outage;
    };
    World& world_;
    const Curve& curve_;
    std::optional<Burst> burst_;
    double pausedUntil_ = -infinity;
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
    std::atomic<int> loads { 0 };
    // Reads held by the hang right now.
    std::atomic<int> held { 0 };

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

// --- what the desktop showed and played, as the caregiver met it ---

// A notification posted on the server, by the true time.
struct Post {
    double at;
    std::string id;
    GlucoseAlert alert; // what its user info carries
};

// A sound the alarm played into the output, whether that output could be heard then, and the
// alert the alarm rang for.
struct Play {
    double at;
    AlertAlarm::Sound sound;
    bool audible;
    std::optional<GlucoseAlert> ringingFor;
};

struct AttentionRequest {
    double at;
    AlertAlarm::Attention attention;
    std::int64_t id;
    double withdrawnAt = infinity;
};

struct Snooze {
    Kind kind;
    double from;
    double until;
};

// What the person did about a notification: answered it, or snoozed its kind.
struct PersonAnswer {
    double at;
    std::string id;
    bool snoozed;
};

struct Desktop {
    std::vector<Post> posts;
    std::vector<std::pair<double, std::string>> withdrawn;
    std::vector<Play> plays;
    std::vector<AttentionRequest> attention;
    std::vector<double> raises;
    std::function<void(const Post&)> posted;
    std::function<void(const Play&)> played;
};

// The desktop's notification server: it shows what it is given at once and keeps the list the
// caregiver sees, with every post and withdrawal timed. It outlives the application's crash.
class NotificationServer final : public NotificationCenter {
public:
    NotificationServer(World& world, Desktop& desktop)
        : world_(world)
        , desktop_(desktop)
    {
    }

    QCoro::Task<AlertDelivery> delivery() override
    {
        AlertDelivery copy = currentDelivery;
        co_return copy;
    }
    std::optional<AlertDelivery> knownDelivery() const override { return currentDelivery; }
    void setCategories(std::vector<NotificationCategory>) override { }
    QCoro::Task<std::expected<void, QString>> add(NotificationRequest request) override
    {
        shown[request.id] = request.content.alertJSON;
        if (auto alert = QuarnelBrenlowe::AlertNotifications::alert(request.content.alertJSON)) {
            desktop_.posts.push_back({ world_.trueNow(), request.id, std::move(*alert) });
            if (desktop_.posted) {
                desktop_.posted(desktop_.posts.back());
            }
        }
        co_return std::expected<void, QString> {};
    }
    QCoro::Task<std::vector<DeliveredNotification>> delivered() override
    {
        std::vector<DeliveredNotification> out;
        for (const auto& [id, json] : shown) {
            out.push_back({ id, json });
        }
        co_return out;
    }
    void removeDelivered(const std::string& id) override
    {
        if (shown.erase(id) > 0) {
            desktop_.withdrawn.emplace_back(world_.trueNow(), id);
        }
    }
    void removePending(const std::string&) override { }

    // The person clicks one of a notification's actions.
    void respond(const std::string& action, const std::string& id, std::optional<Kind> snoozeKind = {})
    {
        if (onResponse) {
            onResponse(NotificationResponse { action, id, snoozeKind });
        }
    }

    AlertDelivery currentDelivery = AlertDelivery::fromServer(true, true, true, true, false);
    std::map<std::string, std::optional<QByteArray>> shown;

private:
    World& world_;
    Desktop& desktop_;
};

// A crash inside a snooze and the restart after it.
struct Crash {
    SlowDisk::Hang hang;
    double restartedAt; // true time
    double releasedAt; // the disk answers again
};

struct Episode {
    double start = 0; // the first reading at or below the limit
    double end = 0; // the last one
    // The first moment the service could have answered with one of its readings as the newest:
    // published, the service up, no pause it asked for still running, the application
    // running, the person's snooze of urgent lows over. None when there was no such moment
    // (hidden); a low seen only later, deeper in an answer's history, is past, and alerting it
    // would be a stale alert.
    std::optional<double> visibleAt;
    // Why the service's timeline was not steady before it became visible; empty when it was.
    std::string unsteadyBy;
    std::string hiddenBy; // what covered every moment it could have been shown
    std::string hiddenDetail; // those spans, and how long it could have been shown
    std::optional<double> notifiedAt; // its notification on the server's list
    std::optional<double> soundedAt; // its first urgent sound into an output that could be heard
    std::string notHeard; // why it was not heard until answered; empty when it was
    // A short run of failed requests that began after it became showable: the bound runs from
    // the run's end, the next request being at most 72 s away then.
    std::optional<double> failuresEndedAt;
    bool contains(const GlucoseAlert& alert) const
    {
        return alert.kind == Kind::urgentLow && alert.reading && alert.reading->date >= start - 1
            && alert.reading->date <= end + 1;
    }
    std::optional<double> deliveredAt() const
    {
        if (notifiedAt && soundedAt) {
            return std::min(*notifiedAt, *soundedAt);
        }
        return notifiedAt ? notifiedAt : soundedAt;
    }
    double bound() const { return unsteadyBy.empty() ? steadyBound : unsteadyBound; }
    std::optional<double> delay() const
    {
        const auto at = deliveredAt();
        return visibleAt && at ? std::optional(*at - *visibleAt) : std::nullopt;
    }
    bool inTime() const
    {
        const auto at = deliveredAt();
        return delay() && *delay() >= 0 && *at - std::max(*visibleAt, failuresEndedAt.value_or(*visibleAt)) <= bound();
    }
    bool good() const { return inTime() && notHeard.empty(); }
};

// --- the application's alert road, as the shell builds it, over the simulated world ---

struct Application {
    Application(World& world, std::shared_ptr<SimulatedService> service, std::shared_ptr<SlowDisk> disk,
        AppSettings& settings, NotificationServer& server, Desktop& desktop, std::int64_t& attentionIDs,
        const PollingPolicy& policy)
    {
        store = std::make_unique<GlucoseStore>(service, settings, disk,
            EngineClock {
                .now = [&world] { return world.clock.now(); },
                .sleep =
                    [&world](double seconds, std::stop_token stop) {
                        const double wait = std::isnan(seconds) ? 0.0 : std::max(0.0, seconds);
                        return world.clock.sleepUntil(world.clock.continuous() + wait, std::move(stop));
                    },
                .uptime = [&world] { return world.clock.uptime(); },
            },
            policy);
        const AlertClock alertClock {
            .now = [&world] { return world.clock.continuous(); },
            .sleepUntil
            = [&world](double at, std::stop_token stop) { return world.clock.sleepUntil(at, std::move(stop)); },
            .wallNow = [&world] { return world.clock.now(); },
        };
        // The sound player and the attention requests: what reaches the output and the
        // window manager, with the alert the alarm rings for.
        alarm = std::make_unique<AlertAlarm>(
            AlertAlarm::Output {
                .play =
                    [this, &world, &desktop](AlertAlarm::Sound played) {
                        std::optional<GlucoseAlert> ringing;
                        if (played == AlertAlarm::Sound::urgent && alarm && alarm->ringingFor() && notifier) {
                            const auto it = notifier->openAlerts().find(*alarm->ringingFor());
                            if (it != notifier->openAlerts().end()) {
                                ringing = it->second;
                            }
                        }
                        desktop.plays.push_back({ world.trueNow(), played, sound.isAudible(), std::move(ringing) });
                        if (desktop.played) {
                            desktop.played(desktop.plays.back());
                        }
                    },
                .stopUrgent = [] {},
                .requestAttention = [&world, &desktop, &attentionIDs](AlertAlarm::Attention attention) -> std::int64_t {
                    desktop.attention.push_back({ world.trueNow(), attention, ++attentionIDs });
                    return attentionIDs;
                },
                .cancelAttention =
                    [&world, &desktop](std::int64_t id) {
                        for (AttentionRequest& request : desktop.attention) {
                            if (request.id == id && request.withdrawnAt == infinity) {
                                request.withdrawnAt = world.trueNow();
                            }
                        }
                    },
            },
            alertClock);
        storeAlerts = std::make_unique<GlucoseStoreAlerts>(*store);
        notifier = std::make_unique<AlertNotifier>(*storeAlerts, &server, *alarm, escalationDelay, alertClock);
        notifier->isAlarmAudible = [this] { return sound.isAudible(); };
        // The shell raises the dashboard above the other windows.
        notifier->onEscalate = [&world, &desktop] { desktop.raises.push_back(world.trueNow()); };
        QObject::connect(&sound, &SoundOutputMonitor::isAudibleChanged, [this] { notifier->alarmAudibilityChanged(); });
        notifier->start();
        store->start();
    }
    ~Application()
    {
        notifier.reset();
        storeAlerts.reset();
        store.reset();
    }

    // As the shell builds it.
    static constexpr double escalationDelay = 30;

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
    std::string name;
    std::function<void(bool on)> act;
};

// The urgent-low episodes of a curve: readings at or below the limit, 15 min apart at most.
std::vector<Episode> urgentEpisodes(const Curve& curve, double end)
{
    std::vector<Episode> episodes;
    for (double t = start; t < end; t += minute) {
        if (std::nearbyint(curve.at(t)) > urgentLimit) {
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
    return episodes;
}

// How the person meets a night's alerts.
enum class Manner {
    prompt, // answers an urgent low after 90 s, snoozes its first reminder after a minute
    late, // answers an urgent low after 4 to 10 min, snoozes its first reminder
    never, // answers nothing that night
    snoozesOthers, // answers promptly, and snoozes each low, urgent-low-soon and signal-loss alert
};

const char* mannerName(Manner manner)
{
    switch (manner) {
    case Manner::prompt:
        return "prompt";
    case Manner::late:
        return "late";
    case Manner::never:
        return "never answers";
    case Manner::snoozesOthers:
        return "snoozes other alerts";
    }
    return "?";
}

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
    const double end = start + days * day;
    // The back-off's jitter drawn from the seed too, so that a seed's run can be replayed.
    std::mt19937 jitter(seed);
    PollingPolicy policy = PollingPolicy::standard();
    policy.random = [&jitter] { return std::uniform_real_distribution<double>(0, 1)(jitter); };
    auto service = std::make_shared<SimulatedService>(world, curve);
    auto disk = std::make_shared<SlowDisk>();
    auto settings = AppSettings::preview();
    settings->setSelectedPatientID("person-a");
    Desktop desktop;
    NotificationServer server(world, desktop);
    std::int64_t attentionIDs = 0;

    std::vector<Snooze> snoozes;
    std::vector<PersonAnswer> personAnswers;
    std::unique_ptr<Application> application;
    bool outputMuted = false;
    std::vector<std::pair<double, double>> mutedSpans;
    const auto nightOf = [](double t) { return static_cast<int>(std::floor((t - start) / day)); };

    // The person, night by night, from the seed. The nights of the crashes are prompt: the
    // crash comes inside the person's snooze of a reminder.
    std::mt19937 personRandom(seed * 7919u + 1);
    const auto personUniform
        = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(personRandom); };
    std::vector<Manner> manners;
    for (int d = 0; d < days; ++d) {
        const double r = personUniform(0, 1);
        Manner m = r < 0.45 ? Manner::prompt
            : r < 0.7       ? Manner::snoozesOthers
            : r < 0.88      ? Manner::late
                            : Manner::never;
        if (d == 14 || d == 15) {
            m = Manner::prompt;
        }
        manners.push_back(m);
    }
    // What the person will do, and when; they act on what the desktop shows them.
    std::vector<std::pair<double, std::function<void()>>> personActs;
    std::set<std::string> seen;
    std::set<std::string> reminderSnoozed;
    std::map<std::string, int> postsOf;
    const auto answerLater = [&](double after, const std::string& id) {
        personActs.emplace_back(world.trueNow() + after, [&, id] {
            if (application && server.shown.contains(id)) {
                personAnswers.push_back({ world.trueNow(), id, false });
                server.respond(NotificationResponse::dismissAction, id);
            }
        });
    };
    const auto snoozeLater = [&](double after, const std::string& id, Kind kind) {
        personActs.emplace_back(world.trueNow() + after, [&, id, kind] {
            if (!application || !server.shown.contains(id)) {
                return;
            }
            personAnswers.push_back({ world.trueNow(), id, true });
            server.respond(NotificationResponse::snoozeAction, id, kind);
            const double length = AlertNotifier::snoozeLength(kind, settings->alerts()).value_or(0);
            snoozes.push_back({ kind, world.trueNow(), world.trueNow() + length });
        });
    };
    // An urgent low met for the first time: on the server's list, or heard.
    const auto meetsUrgentLow = [&](const std::string& id) {
        if (!seen.insert(id).second) {
            return;
        }
        switch (manners[static_cast<std::size_t>(std::clamp(nightOf(world.trueNow()), 0, days - 1))]) {
        case Manner::prompt:
        case Manner::snoozesOthers:
            answerLater(90, id);
            break;
        case Manner::late:
            answerLater(personUniform(4, 10) * minute, id);
            break;
        case Manner::never:
            break;
        }
    };
    desktop.posted = [&](const Post& post) {
        const Manner manner = manners[static_cast<std::size_t>(std::clamp(nightOf(post.at), 0, days - 1))];
        if (post.alert.kind == Kind::urgentLow) {
            meetsUrgentLow(post.id);
            // A reminder of an episode: snoozed a minute after it shows.
            if (++postsOf[post.id] == 2 && manner != Manner::never && reminderSnoozed.insert(post.id).second) {
                snoozeLater(60, post.id, post.alert.snoozeKind);
            }
            return;
        }
        const bool other = post.alert.kind == Kind::low || post.alert.kind == Kind::urgentLowSoon
            || post.alert.kind == Kind::signalLoss;
        // A signal-loss alert that stands in for an urgent low snoozes urgent lows: not this.
        if (manner == Manner::snoozesOthers && other && post.alert.snoozeKind != Kind::urgentLow) {
            snoozeLater(personUniform(10, 60), post.id, post.alert.snoozeKind);
        }
    };
    desktop.played = [&](const Play& play) {
        if (play.audible && play.ringingFor) {
            meetsUrgentLow(play.ringingFor->id);
        }
    };

    const auto launch = [&] {
        application
            = std::make_unique<Application>(world, service, disk, *settings, server, desktop, attentionIDs, policy);
        application->sound.update(outputMuted ? std::optional(Platform::SinkState {
                                      .name = "speakers", .muted = true, .deviceClass = "sound", .portCount = 1 })
                                              : std::optional<Platform::SinkState>());
    };
    // The application goes (crash or quit): its attention requests go with its windows.
    const auto takeDown = [&] {
        application.reset();
        for (AttentionRequest& request : desktop.attention) {
            request.withdrawnAt = std::min(request.withdrawnAt, world.trueNow());
        }
    };

    // The faults, by the true time. Days are counted from 0; the hours are local to the UTC
    // midnight the run starts at.
    const auto dayAt = [](int d, double hours) { return start + d * day + hours * hour; };
    // The crash comes a minute after the person's first snooze of an urgent low from the
    // fault's start on; the restarted application finds its disk slow in that way for 40 s.
    std::optional<SlowDisk::Hang> crashPending;
    double crashArmedAt = 0;
    std::vector<Crash> crashes;
    const auto armCrash = [&](SlowDisk::Hang hang) {
        crashPending = hang;
        crashArmedAt = world.trueNow();
    };
    const auto suspend = [&](double length) {
        world.outages.push_back({ world.trueNow(), world.trueNow() + length, "suspended" });
        world.clock.suspend(length);
        application->store->wake();
    };
    std::vector<Scheduled> faults {
        { dayAt(1, 2.5), 20 * minute, "network loss 20 min",
            [&](bool on) { world.setFault(on ? World::Fault::network : World::Fault::none); } },
        { dayAt(3, 1.0), 15 * minute, "HTTP 503 run 15 min",
            [&](bool on) { world.setFault(on ? World::Fault::unavailable : World::Fault::none); } },
        { dayAt(5, 3.0), 45 * minute, "HTTP 429, 15-min pauses, 45 min",
            [&](bool on) { world.setFault(on ? World::Fault::rateLimited : World::Fault::none); } },
        { dayAt(7, 10.0), 0, "suspend 2 h", [&](bool) { suspend(2 * hour); } },
        { dayAt(9, 1.0), 0, "wall clock +1 h",
            [&](bool) {
                world.wallStep += hour;
                world.clock.setWall(world.clock.now() + hour);
            } },
        { dayAt(10, 1.0), 0, "wall clock −1 h",
            [&](bool) {
                world.wallStep -= hour;
                world.clock.setWall(world.clock.now() - hour);
            } },
        { dayAt(11, 2.0), 0, "wall clock +1 day",
            [&](bool) {
                world.wallStep += day;
                world.clock.setWall(world.clock.now() + day);
            } },
        { dayAt(12, 2.0), 0, "wall clock −1 day",
            [&](bool) {
                world.wallStep -= day;
                world.clock.setWall(world.clock.now() - day);
            } },
        { dayAt(14, 0.0), 0, "crash inside a snooze, restart with the readings' load 40 s slow (alert state readable)",
            [&](bool) { armCrash(SlowDisk::Hang::readings); } },
        { dayAt(15, 0.0), 0, "crash inside a snooze, restart with the whole data folder hung 40 s",
            [&](bool) { armCrash(SlowDisk::Hang::folder); } },
        { dayAt(17, 0.0), 3 * day, "muted output 3 days",
            [&](bool on) {
                outputMuted = on;
                if (on) {
                    mutedSpans.emplace_back(world.trueNow(), infinity);
                } else {
                    mutedSpans.back().second = world.trueNow();
                }
                application->sound.update(on
                        ? std::optional(Platform::SinkState {
                            .name = "speakers", .muted = true, .deviceClass = "sound", .portCount = 1 })
                        : std::optional<Platform::SinkState>());
            } },
        { dayAt(21, 0.0), 3 * day, "notification server without sounds 3 days",
            [&](bool on) {
                server.currentDelivery = on ? AlertDelivery::fromServer(true, true, false, true, false)
                                            : AlertDelivery::fromServer(true, true, true, true, false);
            } },
        { dayAt(25, 11.0), hour, "sensor ended, 1 h without readings, new sensor",
            [&](bool on) {
                world.setFault(on ? World::Fault::sensorEnded : World::Fault::none);
                if (!on) {
                    service->sensorStart = world.trueNow();
                }
            } },
    };

    // Short faults at night, placed by the seed against the night's urgent lows, one a night
    // on the nights the long faults leave alone: suspends that end inside a low or start in
    // it, one to three failed requests (network loss, 503, time-out) just before or inside
    // one, a sensor change whose new sensor's readings start just before one, a restart.
    const std::vector<Episode> planned = urgentEpisodes(curve, end);
    const std::set<int> longFaultNights { 1, 3, 5, 9, 10, 11, 12, 14, 15 };
    std::mt19937 placing(seed * 104729u + 3);
    const auto placeUniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(placing); };
    const auto clockText = [&](double t) {
        char text[48];
        const double into = t - start - nightOf(t) * day;
        std::snprintf(text, sizeof text, "day %d %02d:%02d", nightOf(t), static_cast<int>(into / hour),
            static_cast<int>(std::fmod(into, hour) / minute));
        return std::string(text);
    };
    int placedKind = static_cast<int>(seed % 7);
    for (int d = 0; d < days; ++d) {
        if (longFaultNights.contains(d)) {
            continue;
        }
        std::vector<const Episode*> lows;
        for (const Episode& e : planned) {
            if (nightOf(e.start) == d) {
                lows.push_back(&e);
            }
        }
        if (lows.empty()) {
            continue;
        }
        const Episode& low = *lows[static_cast<std::size_t>(placeUniform(0, static_cast<double>(lows.size()) - 1e-9))];
        // The moment its first reading is published.
        const double shows = low.start + publishDelay;
        char name[160];
        switch (placedKind++ % 7) {
        case 0: {
            // Waking a few minutes before the low shows, or inside it.
            const double at = shows - placeUniform(4, 14) * minute;
            const double length = shows + placeUniform(-3, 6) * minute - at;
            const double wakes = at + length - shows;
            std::snprintf(name, sizeof name, "%s suspend %.1f min, waking %.1f min %s an urgent low shows",
                clockText(at).c_str(), length / minute, std::abs(wakes) / minute, wakes < 0 ? "before" : "after");
            faults.push_back({ at, 0, name, [&suspend, length](bool) { suspend(length); } });
            break;
        }
        case 1: {
            const double at = shows + placeUniform(1, 8) * minute;
            const double length = placeUniform(3, 20) * minute;
            std::snprintf(name, sizeof name, "%s suspend %.1f min, from %.1f min into an urgent low",
                clockText(at).c_str(), length / minute, (at - shows) / minute);
            faults.push_back({ at, 0, name, [&suspend, length](bool) { suspend(length); } });
            break;
        }
        case 2:
        case 3: {
            const bool before = placedKind % 7 == 3;
            const double at = before ? shows - placeUniform(0.2, 4) * minute : shows + placeUniform(0, 1.5) * minute;
            const int count = 1 + static_cast<int>(placeUniform(0, 3 - 1e-9));
            const World::Fault kind = std::array { World::Fault::network, World::Fault::unavailable,
                World::Fault::timeout }[static_cast<std::size_t>(placeUniform(0, 3 - 1e-9))];
            std::snprintf(name, sizeof name, "%s %d failed request%s (%s), %.1f min %s an urgent low shows",
                clockText(at).c_str(), count, count > 1 ? "s" : "", faultName(kind).c_str(),
                std::abs(at - shows) / minute, at < shows ? "before" : "after");
            faults.push_back({ at, 0, name, [&service, count, kind](bool) { service->failNext(count, kind); } });
            break;
        }
        case 4: {
            // The old sensor ends and the new one warms up for an hour: no readings until then.
            const double resumes = shows - placeUniform(1, 8) * minute;
            const double at = resumes - hour;
            std::snprintf(name, sizeof name, "%s sensor change, readings again %.1f min before an urgent low shows",
                clockText(at).c_str(), (shows - resumes) / minute);
            faults.push_back({ at, hour, name, [&world, &service, at, d](bool on) {
                                  world.setFault(on ? World::Fault::sensorEnded : World::Fault::none);
                                  if (on) {
                                      service->sensorStart = at;
                                      service->sensorSerial = "S" + std::to_string(d + 2);
                                  }
                              } });
            break;
        }
        case 5:
        case 6: {
            const double at = shows - placeUniform(0.5, 6) * minute;
            const double down = placeUniform(0.5, 2) * minute;
            std::snprintf(name, sizeof name, "%s restart, %.1f min down, %.1f min before an urgent low shows",
                clockText(at).c_str(), down / minute, (shows - at) / minute);
            faults.push_back(
                { at, 0, name, [&world, &takeDown, &launch, down](bool) {
                     takeDown();
                     world.outages.push_back({ world.trueNow(), world.trueNow() + down, "application restarting" });
                     world.clock.advance(down);
                     launch();
                 } });
            break;
        }
        }
    }
    std::sort(faults.begin(), faults.end(), [](const Scheduled& a, const Scheduled& b) { return a.at < b.at; });
    std::vector<bool> faultOn(faults.size(), false);
    std::vector<bool> faultDone(faults.size(), false);

    launch();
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
        const bool snoozedUrgentLow = std::any_of(snoozes.begin(), snoozes.end(), [&](const Snooze& s) {
            return s.kind == Kind::urgentLow && s.from > crashArmedAt && now >= s.from + 60 && now < s.from + 120;
        });
        if (crashPending && snoozedUrgentLow) {
            takeDown(); // killed: nothing more is written
            personActs.clear();
            world.outages.push_back(
                { world.trueNow(), world.trueNow() + 2 * minute, "application down after a crash" });
            world.clock.advance(2 * minute); // down for two minutes
            disk->loads = 0;
            disk->hang(*crashPending);
            crashedAt = world.trueNow();
            crashes.push_back({ *crashPending, crashedAt, crashedAt + diskSlowFor });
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
    const double runEnd = world.trueNow();
    takeDown();

    // --- the episodes, from the readings the service published ---
    const auto under = [&](double readingDate) { return std::nearbyint(curve.at(readingDate)) <= urgentLimit; };
    std::vector<Episode> episodes = urgentEpisodes(curve, end);
    const std::vector<Answer>& answers = service->answers;
    const auto minutesText = [](double seconds) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f min", seconds / minute);
        return std::string(text);
    };
    // What kept the service from answering with a reading, on its own timeline: its faults,
    // the pauses it asked for, the application down (crashed, restarting, suspended); and the
    // person's snoozes of urgent lows. The application loses no time of its own inside these.
    std::vector<World::Outage> blocked;
    for (World::Outage o : world.outages) {
        o.to = std::min(o.to, end);
        blocked.push_back(std::move(o));
    }
    for (const Snooze& s : snoozes) {
        if (s.kind == Kind::urgentLow) {
            blocked.push_back({ s.from, s.until, "snoozed by the person", false });
        }
    }
    std::sort(blocked.begin(), blocked.end(), [](const auto& a, const auto& b) { return a.from < b.from; });
    const auto blockedAt = [&](double t) {
        return std::any_of(blocked.begin(), blocked.end(), [t](const auto& o) { return o.from <= t && t < o.to; });
    };
    // The application could do nothing then: down, restarting or suspended.
    const auto downAt = [&](double t) {
        return std::any_of(world.outages.begin(), world.outages.end(), [t](const World::Outage& o) {
            return (o.cause == "suspended" || o.cause == "application down after a crash"
                       || o.cause == "application restarting")
                && o.from <= t && t < o.to;
        });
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
            const bool inside
                = std::any_of(spans.begin(), spans.end(), [t](const auto& s) { return s.first <= t && t < s.second; });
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
            const bool overlaps = std::any_of(
                spans.begin(), spans.end(), [&o](const auto& s) { return o.from < s.second && o.to > s.first; });
            if (!overlaps) {
                continue;
            }
            if (causes.find(o.cause) == std::string::npos) {
                causes += (causes.empty() ? "" : ", then ") + o.cause;
            }
            char span[96];
            std::snprintf(
                span, sizeof span, "%+.1f to %+.1f min", (o.from - published) / minute, (o.to - published) / minute);
            detail += "; " + o.cause + " " + span;
        }
        return std::pair { causes,
            "showable for " + minutesText(length) + ", from its first reading's publication" + detail };
    };
    // Why the service's own timeline was not steady before `at`: an outage or a pause it asked
    // for that ended within the window plus the longest back-off (which may still run after
    // it). Empty when it was steady.
    const double unsteadyReach = steadyWindow + policy.maximumBackoff;
    const auto unsteadyBy = [&](double at) -> std::string {
        if (at - unsteadyReach < start) {
            return "the application had only just started";
        }
        for (const World::Outage& o : blocked) {
            if (o.unsteadies && o.from < at && o.to > at - unsteadyReach) {
                return o.cause + " until " + minutesText(at - std::min(o.to, at)) + " before";
            }
        }
        return {};
    };
    // The person's first answer or snooze of the alert, if any.
    const auto answeredAt = [&](const std::string& id) {
        double at = infinity;
        for (const PersonAnswer& a : personAnswers) {
            if (a.id == id) {
                at = std::min(at, a.at);
            }
        }
        return at;
    };
    const auto withdrawnAt = [&](const std::string& id, double after) {
        for (const auto& [at, withdrawn] : desktop.withdrawn) {
            if (withdrawn == id && at >= after) {
                return at;
            }
        }
        return infinity;
    };
    // Heard until answered: from the delivery to the person's answer (or the alert's end: its
    // notification withdrawn, the run over), an urgent sound at least every 30 s into an output
    // that can be heard; where it can't be, the notification on the server's list, a critical
    // attention request standing and the dashboard raised after the escalation delay. Time
    // the application is down or the computer asleep is left out.
    const auto checkHeard = [&](const Episode& e) -> std::string {
        const double from = *e.deliveredAt();
        std::string id;
        for (const Post& p : desktop.posts) {
            if (e.contains(p.alert) && p.at >= from) {
                id = p.id;
                break;
            }
        }
        for (const Play& p : desktop.plays) {
            if (id.empty() && p.ringingFor && e.contains(*p.ringingFor) && p.at >= from) {
                id = p.ringingFor->id;
            }
        }
        const double until = std::min({ answeredAt(id), withdrawnAt(id, from), runEnd });
        const bool muted = std::any_of(mutedSpans.begin(), mutedSpans.end(),
            [&](const auto& span) { return span.first <= from && from < span.second; });
        char text[200];
        if (muted) {
            const bool shownAtOnce = std::any_of(desktop.posts.begin(), desktop.posts.end(),
                [&](const Post& p) { return p.id == id && p.at <= from + repeatSlack; });
            if (!shownAtOnce) {
                return "the output can't be heard and no notification was posted";
            }
            // Critical requests standing from the delivery to the answer; a reminder withdraws
            // one and makes the next in the same moment.
            double covered = from + repeatSlack;
            for (bool extended = true; covered < until && extended;) {
                extended = false;
                for (const AttentionRequest& r : desktop.attention) {
                    if (r.attention == AlertAlarm::Attention::critical && r.at <= covered && r.withdrawnAt > covered) {
                        covered = r.withdrawnAt + repeatSlack;
                        extended = true;
                    }
                }
            }
            const bool attended = covered >= until;
            if (!attended) {
                return "the output can't be heard and no attention request stood until the answer";
            }
            const double due = from + Application::escalationDelay;
            const bool raised = until < due
                || std::any_of(desktop.raises.begin(), desktop.raises.end(),
                    [&](double at) { return at >= from && at <= due + repeatSlack; });
            if (!raised) {
                return "the output can't be heard and the dashboard was not raised after "
                    + std::to_string(static_cast<int>(Application::escalationDelay)) + " s";
            }
            return {};
        }
        std::vector<double> sounds;
        for (const Play& p : desktop.plays) {
            if (p.sound == AlertAlarm::Sound::urgent && p.audible && p.ringingFor && p.at >= from - repeatSlack
                && p.at <= until) {
                sounds.push_back(p.at);
            }
        }
        if (sounds.empty()) {
            return "no urgent sound though the output can be heard";
        }
        // The time between two moments the application was up and the computer awake: the
        // alarm plays again at once on waking.
        const auto awake = [&](double a, double b) {
            double length = b - a;
            for (const World::Outage& o : world.outages) {
                if (downAt(o.from)) {
                    length -= std::max(0.0, std::min(b, o.to) - std::max(a, o.from));
                }
            }
            return length;
        };
        double last = from;
        for (const double at : sounds) {
            if (awake(last, at) > AlertAlarm::repeatInterval + repeatSlack) {
                std::snprintf(text, sizeof text,
                    "silent for %.0f s, %s after it was delivered, before the person answered", at - last,
                    minutesText(last - from).c_str());
                return text;
            }
            last = at;
        }
        if (awake(last, until) > AlertAlarm::repeatInterval + repeatSlack) {
            std::snprintf(text, sizeof text, "silent for %.0f s after its last sound, %s after it was delivered, %s",
                until - last, minutesText(last - from).c_str(),
                until >= runEnd ? "never answered" : "before the person answered");
            return text;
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
        for (const Post& p : desktop.posts) {
            if (e.contains(p.alert)) {
                e.notifiedAt = p.at;
                break;
            }
        }
        for (const Play& p : desktop.plays) {
            if (p.sound == AlertAlarm::Sound::urgent && p.audible && p.ringingFor && e.contains(*p.ringingFor)) {
                e.soundedAt = p.at;
                break;
            }
        }
        if (e.deliveredAt()) {
            e.notHeard = checkHeard(e);
            for (const World::Outage& o : blocked) {
                if (!o.unsteadies && o.cause.find("failed request") != std::string::npos && o.from > *e.visibleAt
                    && o.from < *e.deliveredAt()) {
                    e.failuresEndedAt = o.to;
                }
            }
        }
    }
    // Every answer that showed an urgent low as its newest reading delivers it at once, unless
    // its episode was delivered already or the person's snooze of urgent lows runs.
    std::vector<std::string> passedBy;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const Answer& a = answers[i];
        if (!a.showedReading() || !under(a.newest)) {
            continue;
        }
        const auto e = std::find_if(episodes.begin(), episodes.end(),
            [&](const Episode& x) { return a.newest >= x.start && a.newest <= x.end; });
        if (e == episodes.end()) {
            continue;
        }
        const auto delivered = e->deliveredAt();
        const bool snoozed = std::any_of(snoozes.begin(), snoozes.end(),
            [&](const Snooze& s) { return s.kind == Kind::urgentLow && s.from <= a.at && a.at < s.until; });
        if ((delivered && *delivered < a.at) || snoozed) {
            continue;
        }
        const double next = i + 1 < answers.size() ? answers[i + 1].at : infinity;
        if (delivered && *delivered <= std::min(a.at + atOnce, next)) {
            continue;
        }
        char text[240];
        std::snprintf(text, sizeof text,
            "answer at day %.4f showed an urgent low (%.0f mg/dL, %s into its episode) and it was not delivered "
            "at once: %s",
            (a.at - start) / day, curve.at(a.newest), minutesText(a.newest - e->start).c_str(),
            delivered ? ("delivered " + minutesText(*delivered - a.at) + " later").c_str() : "never delivered");
        passedBy.emplace_back(text);
    }
    // Alerts for stale readings, as the server received them.
    int stale = 0;
    for (const Post& p : desktop.posts) {
        // Signal loss is about an old reading, and the sensor's end about the sensor.
        const bool aboutTheReading = p.alert.kind != Kind::signalLoss && p.alert.kind != Kind::sensorEnding;
        if (aboutTheReading && p.alert.reading && p.at - p.alert.reading->date > staleAge) {
            ++stale;
            std::printf("  stale: %s at day %.2f, reading %.0f min old\n", std::string(rawValue(p.alert.kind)).c_str(),
                (p.at - start) / day, (p.at - p.alert.reading->date) / minute);
        }
    }
    // A ring inside a snooze while the restarted application could read nothing of its data
    // folder is the safe side (it can't know the snooze; the live feed alerts), counted apart.
    // Any other notification or urgent sound of the snoozed kind inside a snooze breaks it.
    const auto whileUnreadable = [&](double at) {
        return std::any_of(crashes.begin(), crashes.end(), [at](const Crash& c) {
            return c.hang == SlowDisk::Hang::folder && at >= c.restartedAt && at <= c.releasedAt + 1;
        });
    };
    int broken = 0;
    int rangUnreadable = 0;
    for (const Snooze& s : snoozes) {
        std::vector<std::pair<double, std::string>> rings;
        for (const Post& p : desktop.posts) {
            if (p.alert.snoozeKind == s.kind && p.at > s.from + 1 && p.at < s.until - 1) {
                rings.emplace_back(p.at, std::string(rawValue(p.alert.kind)) + " notification");
            }
        }
        for (const Play& p : desktop.plays) {
            if (p.sound == AlertAlarm::Sound::urgent && p.ringingFor && p.ringingFor->snoozeKind == s.kind
                && p.at > s.from + 1 && p.at < s.until - 1) {
                rings.emplace_back(p.at, "urgent sound");
            }
        }
        const bool rang
            = std::any_of(rings.begin(), rings.end(), [&](const auto& r) { return !whileUnreadable(r.first); });
        if (!rang && !rings.empty()) {
            ++rangUnreadable;
            std::printf(
                "  rang inside a snooze while the data folder hung: from day %.3f, %zu notifications and sounds\n",
                (s.from - start) / day, rings.size());
        }
        if (rang) {
            ++broken;
            std::printf(
                "  broken snooze: %s from day %.3f\n", std::string(rawValue(s.kind)).c_str(), (s.from - start) / day);
            for (const auto& [at, what] : rings) {
                std::printf("    %s after %.0f s\n", what.c_str(), at - s.from);
            }
        }
    }
    const auto count
        = [&](auto test) { return static_cast<long>(std::count_if(episodes.begin(), episodes.end(), test)); };
    const long visible = count([](const Episode& e) { return e.visibleAt.has_value(); });
    const long steady = count([](const Episode& e) { return e.visibleAt && e.unsteadyBy.empty(); });
    const long delivered = count([](const Episode& e) { return e.delay().has_value(); });
    const long inTime = count([](const Episode& e) { return e.inTime(); });
    const long heard = count([](const Episode& e) { return e.delay() && e.notHeard.empty(); });
    const long good = count([](const Episode& e) { return e.good(); });
    const long late = count([](const Episode& e) { return e.delay() && *e.delay() >= 0 && !e.inTime(); });
    const long early = count([](const Episode& e) { return e.delay() && *e.delay() < 0; });
    std::vector<double> delays;
    std::vector<double> steadyDelays;
    std::vector<double> notificationDelays;
    std::vector<double> soundDelays;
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
            if (e.notifiedAt) {
                notificationDelays.push_back(*e.notifiedAt - *e.visibleAt);
            }
            if (e.soundedAt) {
                soundDelays.push_back(*e.soundedAt - *e.visibleAt);
            }
        }
    }
    for (auto* list : { &delays, &steadyDelays, &notificationDelays, &soundDelays }) {
        std::sort(list->begin(), list->end());
    }
    // Nearest rank, as the many-seed total counts it.
    const auto rank = [](const std::vector<double>& sorted, double p) {
        return sorted.empty() ? 0.0
                              : sorted[static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size()))) - 1];
    };
    const double steadyP95 = rank(steadyDelays, 0.95);
    const bool steadyPercentileMet = steadyP95 <= steadyPercentileBound;
    const auto summary = [&](const std::vector<double>& sorted) {
        char text[120];
        std::snprintf(text, sizeof text, "median %.0f s, 95th percentile %.0f s, longest %.0f s", rank(sorted, 0.5),
            rank(sorted, 0.95), sorted.empty() ? 0.0 : sorted.back());
        return std::string(text);
    };
    const std::string delayText = summary(delays);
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
    // What sent the request that brought the delivery: the rule that decided the delay, read
    // off the request before it.
    const auto decidedBy = [&](const Episode& e) -> std::string {
        const auto brought = std::upper_bound(
            answers.begin(), answers.end(), *e.deliveredAt(), [](double t, const Answer& a) { return t < a.at; });
        if (brought == answers.begin() || std::prev(brought) == answers.begin()) {
            return "the first request";
        }
        const Answer& request = *std::prev(brought);
        const Answer& before = *std::prev(brought, 2);
        const std::string gap = std::to_string(std::lround(request.at - before.at)) + " s after the one before";
        for (const World::Outage& o : blocked) {
            if ((o.cause == "suspended" || o.cause == "application down after a crash"
                    || o.cause == "application restarting")
                && o.to > before.at && o.to <= request.at) {
                return "the first request after " + o.cause + " ended, "
                    + std::to_string(std::lround(request.at - o.to)) + " s after it";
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
            return "the back-off after " + std::to_string(failures)
                + (failures == 1 ? " failure, " : " failures in a row, ") + gap;
        }
        return "the poll cadence, " + gap;
    };
    const auto deliveryText = [&](const Episode& e) {
        const auto part = [&](const std::optional<double>& at, const char* what) {
            return at ? std::string(what) + " " + minutesText(*at - *e.visibleAt) : std::string("no ") + what;
        };
        return part(e.notifiedAt, "notification") + ", " + part(e.soundedAt, "first urgent sound");
    };
    std::map<std::string, int> hiddenCauses;
    for (const Episode& e : episodes) {
        const double length = (e.end - e.start) / minute + 1;
        const int night = nightOf(e.start);
        const char* manner = mannerName(manners[static_cast<std::size_t>(std::clamp(night, 0, days - 1))]);
        if (!e.visibleAt) {
            ++hiddenCauses[e.hiddenBy];
            std::printf("  hidden: episode day %.3f (%.0f min), never showable: %s (%s)\n", (e.start - start) / day,
                length, e.hiddenBy.c_str(), e.hiddenDetail.c_str());
            continue;
        }
        const std::string steadiness = e.unsteadyBy.empty() ? "steady" : "not steady: " + e.unsteadyBy;
        if (e.good() && !steadyPercentileMet && e.unsteadyBy.empty() && *e.delay() > steadyPercentileBound) {
            // In time alone, but one of the steady episodes that put the percentile over the model's.
            std::printf("  slow: episode day %.3f (%.0f min), delivered %s after it became showable (steady; above the "
                        "%.0f s the steady 95th percentile may reach; %s), decided by %s\n",
                (e.start - start) / day, length, minutesText(*e.delay()).c_str(), steadyPercentileBound,
                deliveryText(e).c_str(), decidedBy(e).c_str());
            continue;
        }
        if (e.good() && *e.delay() <= steadyBound) {
            continue;
        }
        if (e.good()) {
            // In time, but slower than a steady service allows: what decided it.
            std::printf(
                "  slow: episode day %.3f (%.0f min), delivered %s after it became showable (%s; %s), decided by %s\n",
                (e.start - start) / day, length, minutesText(*e.delay()).c_str(), steadiness.c_str(),
                deliveryText(e).c_str(), decidedBy(e).c_str());
            continue;
        }
        std::printf("  episode day %.3f (%.0f min, the person %s), showable after %s (%s): %s", (e.start - start) / day,
            length, manner, minutesText(*e.visibleAt - e.start).c_str(), steadiness.c_str(),
            e.deliveredAt() ? "delivered" : "NOT DELIVERED");
        if (e.deliveredAt()) {
            const double d = *e.delay();
            std::printf(" %s after it became showable%s (%s), decided by %s, %s", minutesText(d).c_str(),
                d < 0             ? " (NEGATIVE DELAY: delivered before it could be shown)"
                    : !e.inTime() ? (" (bound " + minutesText(e.bound())
                          + (e.failuresEndedAt ? " from the failed requests' end" : "") + ")")
                                        .c_str()
                                  : "",
                deliveryText(e).c_str(), decidedBy(e).c_str(),
                e.notHeard.empty() ? "heard until answered" : ("NOT HEARD UNTIL ANSWERED: " + e.notHeard).c_str());
        }
        std::printf("\n    urgent-low notifications around it (minutes from its first reading):");
        for (const Post& p : desktop.posts) {
            if (p.alert.kind == Kind::urgentLow && p.at >= e.start - 30 * minute && p.at <= e.end + 30 * minute) {
                std::printf(" %+.1f%s", (p.at - e.start) / minute, p.alert.isRepeat ? " (reminder)" : "");
            }
        }
        // The requests from a little before it was published to its delivery, to tell the
        // fetch schedule, a rule and a fault apart.
        requestsAround(e, e.start - 5 * minute, e.deliveredAt().value_or(*e.visibleAt + 2 * unsteadyBound));
    }
    for (const std::string& text : passedBy) {
        std::printf("  passed by: %s\n", text.c_str());
    }
    std::string hiddenText;
    for (const auto& [cause, n] : hiddenCauses) {
        hiddenText += (hiddenText.empty() ? " (" : "; ") + cause + (n > 1 ? " ×" + std::to_string(n) : "");
    }
    if (!hiddenText.empty()) {
        hiddenText += ")";
    }

    std::printf(
        "\nA month of nights: %d days, seed %u, %d fetches, %zu notifications, %zu sounds, %zu snoozes (%.1f s)\n",
        days, seed, service->fetches, desktop.posts.size(), desktop.plays.size(), snoozes.size(),
        static_cast<double>(elapsed.elapsed()) / 1000);
    std::printf("the person:");
    for (int d = 0; d < days; ++d) {
        std::printf(" %d %s;", d, mannerName(manners[static_cast<std::size_t>(d)]));
    }
    std::printf("\nfaults: ");
    for (const Scheduled& f : faults) {
        std::printf("%s; ", f.name.c_str());
    }
    std::printf("\n\n");
    std::printf(
        "| urgent-low episodes | showable | hidden | steady before | delivered | in time (steady %.0f min, else %.0f) "
        "| heard until answered | late | delivered before showable | answers passed by | delay to delivery: median, "
        "95th percentile, longest (steady; others) | to the notification | to the first urgent sound | alerts for "
        "stale readings | snoozes broken | rang inside a snooze, data folder hung (safe side) |\n",
        steadyBound / minute, unsteadyBound / minute);
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    std::printf("| %zu | %ld | %ld | %ld | %ld | %ld | %ld | %ld | %ld | %zu | %s (%.0f s; %.0f s) | %s | %s | %d | %d "
                "of %zu | %d of %zu |\n",
        episodes.size(), visible, static_cast<long>(episodes.size()) - visible, steady, delivered, inTime, heard, late,
        early, passedBy.size(), delayText.c_str(), longestSteady, longestOther, summary(notificationDelays).c_str(),
        summary(soundDelays).c_str(), stale, broken, snoozes.size(), rangUnreadable, snoozes.size());
    for (const Crash& c : crashes) {
        std::printf("crash at day %.3f: %s, the disk answered after %.0f s\n", (c.restartedAt - start) / day,
            c.hang == SlowDisk::Hang::readings ? "readings slow, alert state readable" : "whole data folder hung",
            c.releasedAt - c.restartedAt);
    }
    const bool met = good == visible && passedBy.empty() && stale == 0 && broken == 0 && steadyPercentileMet;
    std::printf("\nsteady before: %zu delivered, 95th percentile %.0f s (at most %.0f s)%s\n", steadyDelays.size(),
        steadyP95, steadyPercentileBound, steadyPercentileMet ? "" : ": TOO SLOW");
    std::printf("%s\n",
        met ? "every showable urgent low delivered in time and heard until answered, no answer passed one "
              "by, no stale alert, no broken snooze"
            : "GOAL NOT MET");
    // One line for the seed, and the same counts for the many-seed run to add up.
    std::printf(
        "seed %u: %zu urgent lows, %ld showable, %ld of them delivered in time and heard until answered (%ld steady "
        "before, within %.0f min, their 95th percentile %.0f s of at most %.0f s; %ld others, within %.0f min), "
        "delay to delivery %s, %ld hidden%s, %zu answers passed one by, %d stale alerts, %d broken snoozes: %s\n",
        seed, episodes.size(), visible, good, steady, steadyBound / minute, steadyP95, steadyPercentileBound,
        visible - steady, unsteadyBound / minute, delayText.c_str(), static_cast<long>(episodes.size()) - visible,
        hiddenText.c_str(), passedBy.size(), stale, broken, met ? "goal met" : "GOAL NOT MET");
    if (std::getenv("QB_SOAK_COUNTS")) {
        std::printf("counts %u %zu %ld %ld %ld %d %d %ld %d %zu %ld %ld\n", seed, episodes.size(), visible, good,
            static_cast<long>(episodes.size()) - visible, stale, broken, steady, met ? 1 : 0, passedBy.size(),
            delivered - heard, early);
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
