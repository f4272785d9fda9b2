// Loading the saved history: merged with what the store holds, never someone else's, and
// nothing lost that was asked to be saved meanwhile.
#include "StoreTestSupport.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include "CorlaEngine/History/FileHistoryPersistence.h"

#include <QDir>
#include <QThreadPool>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace StoreTest;

namespace {

// A persistence whose reads wait until the test opens a gate, so that a test can act while a
// restore runs: the whole history folder hangs. With `alertStateReadable` only the readings'
// load waits (many day files on a slow disk) and the alert state is read at once. Everything
// else goes to an in-memory persistence.
class GatedPersistence final : public HistoryPersistence {
public:
    // How the alert state read alone answers: as saved, with nothing (the file could not be
    // read), or with an empty state.
    enum class StateReadAlone { asSaved, fails, empty };

    InMemoryHistoryPersistence inner;
    // When set, every load answers this, whoever was asked for.
    std::optional<HistoryArchive> answer;
    std::atomic<bool> alertStateReadable{false};
    std::atomic<StateReadAlone> stateReadAlone{StateReadAlone::asSaved};
    // A restore reads the alert state first: that read counts it as a load.
    std::optional<AlertState> loadAlertState(const std::string& patientID) override
    {
        {
            std::unique_lock lock(mutex_);
            ++loads_;
            requested_.emplace_back(patientID);
            opened_.wait(lock, [this] { return open_ || alertStateReadable; });
        }
        switch (stateReadAlone.load()) {
        case StateReadAlone::asSaved:
            break;
        case StateReadAlone::fails:
            return std::nullopt;
        case StateReadAlone::empty:
            return AlertState{};
        }
        if (answer) {
            return answer->alertState;
        }
        return inner.loadAlertState(patientID);
    }
    std::optional<HistoryArchive> load(const std::optional<std::string>& patientID) override
    {
        {
            std::unique_lock lock(mutex_);
            opened_.wait(lock, [this] { return open_; });
        }
        return answer ? answer : inner.load(patientID);
    }
    void save(HistoryArchive archive, bool debounced) override { inner.save(std::move(archive), debounced); }
    bool flush(std::chrono::milliseconds limit) override { return inner.flush(limit); }
    void removeAll() override { inner.removeAll(); }

    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    // Later loads wait again (one already past the gate goes on).
    void close()
    {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    int loads() const
    {
        std::lock_guard lock(mutex_);
        return loads_;
    }
    std::vector<std::optional<std::string>> requested() const
    {
        std::lock_guard lock(mutex_);
        return requested_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    int loads_ = 0;
    std::vector<std::optional<std::string>> requested_;
};

struct RestoreHarness {
    TestSupport::VirtualClock clock{t0};
    std::unique_ptr<AppSettings> settings = AppSettings::preview();
    std::shared_ptr<ScriptedSource> source = std::make_shared<ScriptedSource>();
    std::shared_ptr<GatedPersistence> persistence = std::make_shared<GatedPersistence>();
    std::unique_ptr<GlucoseStore> store;

    std::vector<GlucoseAlert> alerts;

    explicit RestoreHarness(std::vector<HistoryArchive> saved = {})
    {
        for (auto& archive : saved) {
            persistence->inner.save(std::move(archive), false);
        }
        source->now = [this] { return clock.now(); };
        remake();
    }
    // A new store over the same saved history: the application started again.
    void remake()
    {
        store = std::make_unique<GlucoseStore>(source, *settings, persistence, engineClock(clock), fixedPolicy());
        store->onAlert = [this](const GlucoseAlert& alert) { alerts.push_back(alert); };
    }
    // The service publishes a reading of `mgdL` every minute, 30 s late.
    void publishLow(double mgdL = 45)
    {
        source->answer = [this, mgdL] {
            const double newest = t0 - 600 + 60 * std::floor((clock.now() - 30 - (t0 - 600)) / 60);
            return FeedResult(feed(newest, 12, person(), std::nullopt, mgdL));
        };
    }
    int urgentLows() const
    {
        return static_cast<int>(std::count_if(alerts.begin(), alerts.end(), [](const GlucoseAlert& a) {
            return a.kind == GlucoseAlertKind::urgentLow;
        }));
    }
    ~RestoreHarness()
    {
        finishLoad();
        store.reset();
        while (!source->hanging.empty()) {
            source->release(FeedResult(std::unexpected(CorlaError::network("test over"))));
        }
    }
    // The store starts over the saved history and an urgent low rings once.
    void ringOnce()
    {
        publishLow();
        persistence->open();
        store->start();
        waitUntil([this] { return !store->isRestoring() && urgentLows() > 0; });
        EXPECT_EQ(urgentLows(), 1);
    }
    // An urgent low rings once and is snoozed for 30 minutes, and all of it is saved: what a
    // restart inside the snooze finds. Returns the snooze's end.
    double ringSnoozeAndSave()
    {
        ringOnce();
        store->snooze(GlucoseAlertKind::urgentLow, 1800);
        EXPECT_TRUE(store->persistNow());
        return clock.now() + 1800;
    }
    // The application starts again over the saved history, whose load waits for the gate.
    void restartWithTheLoadHeld()
    {
        QThreadPool::globalInstance()->waitForDone();
        Platform::blockingWorkPool().waitForDone();
        persistence->close();
        remake();
        alerts.clear();
    }
    // Lets the load end and its answer reach the store.
    void finishLoad()
    {
        persistence->open();
        Platform::blockingWorkPool().waitForDone();
        TestSupport::processEvents();
    }
};

HistoryArchive saved(std::vector<GlucoseReading> readings, corla::Patient who = person(),
                     std::optional<double> offset = std::nullopt, AlertState state = {})
{
    return HistoryArchive{std::move(who), std::move(readings), std::move(state), t0 - 100, offset};
}

std::vector<GlucoseReading> minutes(double from, int count, double mgdL = 110)
{
    std::vector<GlucoseReading> result;
    for (int i = 0; i < count; ++i) {
        result.push_back(reading(from + 60.0 * i, mgdL));
    }
    return result;
}

} // namespace

TEST(GlucoseStoreRestore, TwoCallersShareOneLoadAndAFeedDuringItIsMergedNotSaved)
{
    AlertState snoozed;
    snoozed.snoozedUntil[GlucoseAlertKind::high] = t0 + 3600;
    RestoreHarness h({saved(minutes(t0 - 3600, 30), person(), 12.0, snoozed)});
    h.settings->setSelectedPatientID("person-a");
    std::optional<bool> first;
    std::optional<bool> second;
    auto a = [&]() -> QCoro::Task<void> {
        auto r = h.store->restoreIfNeeded();
        first = co_await r;
    };
    auto b = [&]() -> QCoro::Task<void> {
        auto r = h.store->restoreIfNeeded();
        second = co_await r;
    };
    auto ta = a();
    auto tb = b();
    // A feed lands while the archive loads; it overlaps the archive's newest reading.
    h.store->learnClockOffset(30);
    GlucoseFeed f = feed(t0 - 3600 + 29 * 60 + 10, 3, person(), 30, 150);
    h.store->applyFeed(f);
    EXPECT_EQ(h.persistence->inner.saveCount(), 1) << "only the archive put there by the test";
    h.store->snooze(GlucoseAlertKind::low, 600);
    h.finishLoad();
    EXPECT_EQ(first, true);
    EXPECT_EQ(second, true);
    EXPECT_EQ(h.persistence->loads(), 1);
    EXPECT_EQ(h.persistence->requested(), (std::vector<std::optional<std::string>>{std::string("person-a")}));
    EXPECT_EQ(h.store->serverClockOffset(), 30) << "the learned offset stays";
    EXPECT_FALSE(h.store->clockOffsetIsRestored());
    // 30 archived minutes, of which the last three collapse with the fetched ones, which win.
    EXPECT_EQ(h.store->history().size(), 30u);
    EXPECT_EQ(h.store->latest(), f.current);
    EXPECT_EQ(h.store->history()[28].mgdL, 150);
    // The store's own snooze stays, and the saved one joins it.
    EXPECT_TRUE(h.store->alertState().snoozedUntil.count(GlucoseAlertKind::low));
    EXPECT_TRUE(h.store->alertState().snoozedUntil.count(GlucoseAlertKind::high));
    // The snooze asked for during the load was kept and written when it ended.
    const auto written = h.persistence->inner.load(std::string("person-a"));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->alertState.snoozedUntil.count(GlucoseAlertKind::low), 1u);
    EXPECT_EQ(written->readings.size(), 30u);
    EXPECT_EQ(h.persistence->inner.immediateSaveCount(), 2) << "the test's archive, then the pending save";
}

TEST(GlucoseStoreRestore, WhatARestoreTakesAndWhatItLeaves)
{
    AlertState open;
    open.snoozedUntil[GlucoseAlertKind::high] = t0 + 3600;
    struct Case {
        const char* name;
        std::optional<double> offset;
        std::optional<double> expectedOffset;
    };
    for (const auto& c : std::vector<Case>{{"plausible", 40.0, 40.0},
                                           {"100,000 s", 100'000.0, std::nullopt},
                                           {"none", std::nullopt, std::nullopt},
                                           {"not a number", std::numeric_limits<double>::quiet_NaN(), std::nullopt}}) {
        RestoreHarness h({saved(minutes(t0 - 1200, 10), person(), c.offset, open)});
        h.settings->setSelectedPatientID("person-a");
        h.persistence->open();
        EXPECT_EQ(TestSupport::runTask(h.store->restoreIfNeeded()), true) << c.name;
        EXPECT_EQ(h.store->serverClockOffset(), c.expectedOffset) << c.name;
        EXPECT_EQ(h.store->clockOffsetIsRestored(), c.expectedOffset.has_value()) << c.name;
        EXPECT_EQ(h.store->patient(), person());
        EXPECT_EQ(h.store->history().size(), 10u);
        EXPECT_EQ(h.store->latestFirstSeen(), std::nullopt) << "the store did not see it arrive";
        EXPECT_EQ(h.store->alertState(), open);
        EXPECT_FALSE(h.store->needsRestore());
    }
    // A restored offset goes with the first feed that brings none.
    RestoreHarness h({saved(minutes(t0 - 1200, 10), person(), 40.0)});
    h.settings->setSelectedPatientID("person-a");
    h.persistence->open();
    TestSupport::runTask(h.store->restoreIfNeeded());
    h.store->learnClockOffset(std::nullopt);
    EXPECT_EQ(h.store->serverClockOffset(), std::nullopt);
}

TEST(GlucoseStoreRestore, AnotherPersonsArchiveIsNeverAdopted)
{
    {
        // The store follows B; the persistence answers with A's history.
        RestoreHarness h;
        h.persistence->answer = saved(minutes(t0 - 1200, 10), person("person-a"));
        h.store->applyFeed(feed(t0 - 20, 2, person("person-b")));
        h.persistence->open();
        EXPECT_EQ(TestSupport::runTask(h.store->restoreIfNeeded()), false);
        EXPECT_EQ(h.store->history().size(), 2u);
        EXPECT_EQ(h.store->patient()->id, "person-b");
    }
    {
        // No person known at all: nothing is loaded until a feed names the person, and then
        // that person's history is loaded before the feed is applied.
        RestoreHarness h({saved(minutes(t0 - 1200, 10), person("person-c")),
                          saved(minutes(t0 - 1200, 10), person("person-a"))});
        h.persistence->open();
        EXPECT_EQ(TestSupport::runTask(h.store->restoreIfNeeded()), false);
        EXPECT_EQ(h.persistence->loads(), 0);
        EXPECT_TRUE(h.store->needsRestore());
        h.source->then(FeedResult(feed(t0 - 20, 2, person("person-c"))));
        EXPECT_EQ(TestSupport::runTask(h.store->refresh()), RefreshOutcome::refreshed());
        EXPECT_EQ(h.persistence->requested(), (std::vector<std::optional<std::string>>{std::string("person-c")}));
        EXPECT_EQ(h.store->patient()->id, "person-c");
        EXPECT_EQ(h.store->history().size(), 12u);
    }
}

TEST(GlucoseStoreRestore, ASwitchOrAStopDuringTheLoadDropsIt)
{
    {
        RestoreHarness h({saved(minutes(t0 - 1200, 10))});
        h.settings->setSelectedPatientID("person-a");
        h.store->start();
        EXPECT_TRUE(h.store->isRestoring());
        EXPECT_TRUE(h.source->calls.empty()) << "the first request waits for the saved history";
        auto demo = std::make_shared<corla::DemoDataSource>(
            corla::DemoScenario::steady, [&h] { return h.clock.now(); }, corla::fixedOffsetCalendar(0));
        h.store->setDataSource(demo);
        h.finishLoad();
        EXPECT_TRUE(h.store->isDemo());
        EXPECT_NE(h.store->history().size(), 10u);
        EXPECT_TRUE(h.store->patient()) << "the demo person";
        EXPECT_NE(h.store->patient()->id, "person-a");
    }
    {
        RestoreHarness h({saved(minutes(t0 - 1200, 10))});
        h.settings->setSelectedPatientID("person-a");
        h.store->start();
        h.store->stop();
        EXPECT_FALSE(h.store->hasPollLoop());
        h.finishLoad();
        EXPECT_EQ(h.store->history().size(), 10u) << "a stop does not undo the restore";
        EXPECT_TRUE(h.source->calls.empty());
    }
    {
        RestoreHarness h({saved(minutes(t0 - 1200, 10))});
        h.settings->setSelectedPatientID("person-a");
        h.store->start();
        h.store->setDataSource(nullptr);
        h.finishLoad();
        EXPECT_TRUE(h.store->history().empty()) << "signed out meanwhile";
    }
}

TEST(GlucoseStoreRestore, PersistNowWritesAPendingDebouncedSave)
{
    TestSupport::TemporaryFolder folder;
    Harness h;
    auto files = std::make_shared<FileHistoryPersistence>(folder.path(), 120.0);
    h.persistence.reset();
    h.store = std::make_unique<GlucoseStore>(h.source, *h.settings, files, engineClock(h.clock), fixedPolicy());
    h.settings->setSelectedPatientID("person-a");
    h.source->answer = [&h] { return FeedResult(feed(h.clock.now() - 20, 10)); };
    h.store->start();
    waitUntil([&] { return !h.store->isRestoring() && h.store->latest().has_value(); });
    EXPECT_TRUE(h.store->persistNow());
    auto reader = std::make_shared<FileHistoryPersistence>(folder.path(), 120.0);
    const auto back = reader->load(std::string("person-a"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->readings.size(), 10u);

    // The person's folder deleted while running: the next save writes it again.
    QDir(folder.path()).removeRecursively();
    h.clock.advance(120);
    EXPECT_TRUE(h.store->persistNow());
    const auto again = std::make_shared<FileHistoryPersistence>(folder.path(), 120.0)->load(std::string("person-a"));
    EXPECT_TRUE(again) << "the history is written again";
    h.store.reset();
}

// A history load that never returns (a hung network home folder, a stuck disk) holds the
// first request and the alerts only until the restore's deadline; the history is merged
// when it comes at last.
TEST(GlucoseStoreRestore, AHungLoadHoldsRequestsAndAlertsOnlyUntilItsDeadline)
{
    RestoreHarness h({saved(minutes(t0 - 7200, 60))});
    h.settings->setSelectedPatientID("person-a");
    h.publishLow();
    h.store->start();
    h.store->wake();
    std::optional<double> firstRequest;
    std::optional<double> firstAlert;
    for (int second = 1; second <= 31 * 60; ++second) {
        h.clock.advance(1);
        if (!firstRequest && !h.source->calls.empty()) {
            firstRequest = h.clock.now() - t0;
        }
        if (!firstAlert && h.urgentLows() > 0) {
            firstAlert = h.clock.now() - t0;
        }
    }
    ASSERT_TRUE(firstRequest) << "no request in 31 minutes";
    ASSERT_TRUE(firstAlert) << "no urgent-low alert in 31 minutes";
    EXPECT_LE(*firstRequest, GlucoseStore::restoreDeadline + 1);
    EXPECT_LE(*firstAlert, GlucoseStore::restoreDeadline + 1);
    EXPECT_GE(h.source->fetchCount(), 25) << "fetching goes on from the live feed";
    EXPECT_TRUE(h.store->phase().isLive());
    EXPECT_TRUE(h.store->isRestoreOverdue()) << "the load still hangs";

    // The load ends at last: its readings are merged, and the save held meanwhile is written.
    h.persistence->open();
    waitUntil([&h] { return !h.store->isRestoring(); });
    EXPECT_GE(h.store->history().size(), 60u + 31u);
    EXPECT_EQ(h.store->history().front().date, t0 - 7200);
    const auto written = h.persistence->inner.load(std::string("person-a"));
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->alertState.episodes.count(GlucoseAlertKind::urgentLow)) << "the alert state was saved";
}

// Each history load that hangs holds a thread of its own. With two hung (the followed person
// changed once while the first hung), work on the application's shared pool of two threads,
// the dashboard's statistics among it, still runs at once.
TEST(GlucoseStoreRestore, HungLoadsLeaveTheSharedPoolFree)
{
    QThreadPool& shared = *QThreadPool::globalInstance();
    const int sharedThreads = shared.maxThreadCount();
    shared.setMaxThreadCount(2); // as the application sets it
    {
        RestoreHarness h({saved(minutes(t0 - 1200, 10))});
        h.settings->setSelectedPatientID("person-a");
        h.store->start();
        waitUntil([&h] { return h.persistence->loads() == 1; });
        auto demo = std::make_shared<corla::DemoDataSource>(
            corla::DemoScenario::steady, [&h] { return h.clock.now(); }, corla::fixedOffsetCalendar(0));
        h.store->setDataSource(demo);
        h.store->setDataSource(h.source);
        h.store->wake();
        waitUntil([&h] { return h.persistence->loads() == 2; });
        ASSERT_EQ(h.persistence->loads(), 2);
        EXPECT_TRUE(h.store->isRestoring()) << "the second load hangs as well";

        std::atomic<int> ran{0};
        for (int i = 0; i < 3; ++i) {
            shared.start([&ran] { ++ran; });
        }
        waitUntil([&ran] { return ran.load() == 3; });
        EXPECT_EQ(ran.load(), 3) << "the shared pool waits behind the hung loads";
    }
    shared.setMaxThreadCount(sharedThreads);
}

// A snooze made while the saved history loads, then sleep or quit: `persistNow` says whether
// the snooze is on disk, and once it says so the next launch does not ring again.
TEST(GlucoseStoreRestore, ASnoozeSavedByPersistNowDuringARestoreOutlivesARestart)
{
    RestoreHarness h({saved(minutes(t0 - 7200, 60))});
    h.settings->setSelectedPatientID("person-a");
    h.publishLow();
    h.store->start();
    h.clock.advance(GlucoseStore::restoreDeadline + 5);
    ASSERT_EQ(h.urgentLows(), 1);
    h.store->snooze(GlucoseAlertKind::urgentLow, 1800);
    ASSERT_TRUE(h.store->isRestoring());

    // The load still hangs: nothing current can be on disk, and `persistNow` says so.
    EXPECT_FALSE(h.store->persistNow(std::chrono::milliseconds(20)));
    EXPECT_FALSE(h.persistence->inner.load(std::string("person-a"))->alertState.snoozedUntil.count(
        GlucoseAlertKind::urgentLow));
    // The load ends before the next try, whose answer has not reached the event loop yet.
    h.persistence->open();
    EXPECT_TRUE(h.store->persistNow());
    EXPECT_FALSE(h.store->isRestoring());
    EXPECT_EQ(h.store->history().front().date, t0 - 7200) << "the saved readings were merged first";
    const auto written = h.persistence->inner.load(std::string("person-a"));
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->alertState.snoozedUntil.count(GlucoseAlertKind::urgentLow));
    EXPECT_EQ(written->readings.front().date, t0 - 7200) << "nothing of the saved history lost";

    // Quit and start again within the snooze: no second ring.
    Platform::blockingWorkPool().waitForDone();
    h.remake();
    h.store->start();
    waitUntil([&h] { return !h.store->isRestoring(); });
    for (int second = 0; second < 20 * 60; ++second) {
        h.clock.advance(1);
    }
    TestSupport::processEvents();
    EXPECT_EQ(h.urgentLows(), 1) << "the snoozed alarm rang again after the restart";
    EXPECT_TRUE(h.store->alertState().isSnoozed(GlucoseAlertKind::urgentLow, h.clock.now()));
}

// A restart inside a 30-minute snooze whose history load takes longer than the deadline: the
// live feed alerts once at the deadline (the snooze can't be known yet), and once the load
// arrives its saved snooze and delivered alert join the live state, so no reminder rings
// inside the snooze and the alert from before the restart is withdrawn with the episode.
TEST(GlucoseStoreRestore, ASavedSnoozeHoldsWhenTheLoadArrivesAfterTheDeadline)
{
    RestoreHarness h({saved(minutes(t0 - 7200, 60))});
    h.settings->setSelectedPatientID("person-a");
    const double snoozeEnd = h.ringSnoozeAndSave();
    ASSERT_EQ(h.urgentLows(), 1);
    const std::string before = h.alerts.back().id;

    // Next launch, with the load held back 11 s on the virtual clock.
    h.restartWithTheLoadHeld();
    std::vector<std::string> withdrawn;
    h.store->onAlertResolved = [&](const std::string& id) { withdrawn.push_back(id); };
    h.store->start();
    for (int second = 0; second < 11; ++second) {
        h.clock.advance(1);
    }
    ASSERT_TRUE(h.store->isRestoreOverdue());
    EXPECT_EQ(h.urgentLows(), 1) << "the live feed alerts at the deadline";
    h.finishLoad();
    ASSERT_FALSE(h.store->isRestoring());
    EXPECT_TRUE(h.store->alertState().isSnoozed(GlucoseAlertKind::urgentLow, h.clock.now()));

    while (h.clock.now() + 1 < snoozeEnd) {
        h.clock.advance(1);
    }
    TestSupport::processEvents();
    EXPECT_EQ(h.urgentLows(), 1) << "a reminder rang inside the saved snooze";
    for (int second = 0; second < 10 * 60; ++second) {
        h.clock.advance(1);
    }
    EXPECT_GT(h.urgentLows(), 1) << "reminders come again once the snooze is over";
    const auto written = h.persistence->inner.load(std::string("person-a"));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->alertState.unresolvedAlerts.count(GlucoseAlertKind::urgentLow), 1u)
        << "the alert from before the restart waits to be withdrawn";

    // The low ends: both the live alert and the one from before the restart are withdrawn.
    h.publishLow(120);
    for (int second = 0; second < 5 * 60; ++second) {
        h.clock.advance(1);
    }
    EXPECT_NE(std::find(withdrawn.begin(), withdrawn.end(), before), withdrawn.end());
    EXPECT_NE(std::find(withdrawn.begin(), withdrawn.end(), h.alerts.front().id), withdrawn.end());
}

// A restart inside a 30-minute snooze whose readings take longer than the deadline to load
// while the small alert-state file reads at once: the snooze and the delivered alert are in
// place before the live feed is alerted on, so nothing rings inside the snooze, neither at the
// deadline nor when the readings come.
TEST(GlucoseStoreRestore, ASavedSnoozeHoldsWhileOnlyTheReadingsAreSlowToLoad)
{
    struct Row {
        const char* name;
        double readingsLoadAfter; // seconds after the restart
    };
    const Row rows[] = {
        {"readings held back 11 s", 11},
        {"readings held back 20 minutes", 20 * 60},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RestoreHarness h({saved(minutes(t0 - 7200, 60))});
        h.settings->setSelectedPatientID("person-a");
        const double snoozeEnd = h.ringSnoozeAndSave();
        ASSERT_EQ(h.urgentLows(), 1);

        // Next launch: the readings' load hangs, the alert state reads at once.
        h.persistence->alertStateReadable = true;
        h.restartWithTheLoadHeld();
        const int fetchesBefore = h.source->fetchCount();
        h.store->start();
        waitUntil([&h] { return h.store->alertState().isSnoozed(GlucoseAlertKind::urgentLow, h.clock.now()); });
        ASSERT_TRUE(h.store->isRestoring()) << "the readings are still loading";
        const double restart = h.clock.now();
        while (h.clock.now() - restart < row.readingsLoadAfter) {
            h.clock.advance(1);
        }
        ASSERT_TRUE(h.store->isRestoreOverdue());
        EXPECT_GT(h.source->fetchCount(), fetchesBefore) << "the live feed is followed past the deadline";
        h.finishLoad();
        ASSERT_FALSE(h.store->isRestoring());
        EXPECT_EQ(h.store->history().front().date, t0 - 7200) << "the saved readings were merged";
        while (h.clock.now() + 1 < snoozeEnd) {
            h.clock.advance(1);
        }
        TestSupport::processEvents();
        EXPECT_EQ(h.urgentLows(), 0) << "rang inside the saved snooze";
        const auto written = h.persistence->inner.load(std::string("person-a"));
        ASSERT_TRUE(written);
        EXPECT_TRUE(written->alertState.snoozedUntil.count(GlucoseAlertKind::urgentLow)) << "the snooze stays saved";
    }
}

// The saved alert state is merged once per restore. Read alone it arrives first; the live run
// may then close its episode before the slow readings come. Merged again from the readings'
// copy, the closed episode came back with its alert time, and a new urgent low inside the
// episode's continuation window was taken for it: its first alert waited for a reminder.
TEST(GlucoseStoreRestore, AnEpisodeClosedWhileTheReadingsLoadStaysClosed)
{
    RestoreHarness h({saved(minutes(t0 - 7200, 60))});
    h.settings->setSelectedPatientID("person-a");
    h.ringOnce();
    ASSERT_EQ(h.urgentLows(), 1);
    ASSERT_TRUE(h.store->persistNow());

    // Next launch: the alert state reads at once, the readings hang past the deadline, and the
    // live feed is back in range, which closes the delivered episode.
    h.persistence->alertStateReadable = true;
    h.restartWithTheLoadHeld();
    h.publishLow(120);
    h.store->start();
    waitUntil([&h] { return h.store->alertState().episodes.count(GlucoseAlertKind::urgentLow) > 0; });
    const double restart = h.clock.now();
    while (h.clock.now() - restart < GlucoseStore::restoreDeadline + 1) {
        h.clock.advance(1);
    }
    ASSERT_TRUE(h.store->isRestoreOverdue());
    ASSERT_EQ(h.store->alertState().episodes.count(GlucoseAlertKind::urgentLow), 0u)
        << "the live run closed the episode";
    h.finishLoad();
    ASSERT_FALSE(h.store->isRestoring());
    EXPECT_EQ(h.store->history().front().date, t0 - 7200) << "the saved readings were merged";
    EXPECT_EQ(h.store->alertState().episodes.count(GlucoseAlertKind::urgentLow), 0u)
        << "the closed episode came back with the readings";

    // A new urgent low a few minutes later is a new episode, alerted at its first reading.
    h.publishLow(45);
    const double lowFrom = h.clock.now();
    while (h.urgentLows() == 0 && h.clock.now() - lowFrom < 3 * 60) {
        h.clock.advance(1);
    }
    EXPECT_EQ(h.urgentLows(), 1) << "the new low waited for the old episode's reminder";
    EXPECT_LE(h.clock.now() - lowFrom, 90);
}

// The alert state read alone is only the quick way in: when that read fails or comes back
// empty, the copy read with the readings holds the snooze and the delivered alert, so nothing
// from before the restart rings again.
TEST(GlucoseStoreRestore, TheReadingsCopyOfTheAlertStateHoldsWhenTheStateReadAloneHasNothing)
{
    using Read = GatedPersistence::StateReadAlone;
    struct Row {
        const char* name;
        Read read;
        bool snoozed;
    };
    const Row rows[] = {
        {"read alone fails, alert delivered", Read::fails, false},
        {"read alone fails, alert snoozed", Read::fails, true},
        {"read alone empty, alert delivered", Read::empty, false},
        {"read alone empty, alert snoozed", Read::empty, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RestoreHarness h({saved(minutes(t0 - 7200, 60))});
        h.settings->setSelectedPatientID("person-a");
        // Delivered only: the next reminder is due 5 minutes after the alert; snoozed: at the
        // snooze's end.
        double quietUntil = 0;
        if (row.snoozed) {
            quietUntil = h.ringSnoozeAndSave();
        } else {
            h.ringOnce();
            ASSERT_TRUE(h.store->persistNow());
            quietUntil = h.alerts.back().date + 4 * 60;
        }
        ASSERT_EQ(h.urgentLows(), 1);

        // Next launch: the state read alone answers at once with nothing of it; the readings
        // (and their copy of the state) come before the restore's deadline.
        h.persistence->stateReadAlone = row.read;
        h.persistence->alertStateReadable = true;
        h.restartWithTheLoadHeld();
        h.store->start();
        h.finishLoad();
        waitUntil([&h] { return !h.store->isRestoring(); });
        ASSERT_FALSE(h.store->isRestoreOverdue());
        const auto& state = h.store->alertState();
        ASSERT_TRUE(state.episodes.count(GlucoseAlertKind::urgentLow));
        EXPECT_TRUE(state.episodes.at(GlucoseAlertKind::urgentLow).wasDelivered);
        EXPECT_EQ(state.isSnoozed(GlucoseAlertKind::urgentLow, h.clock.now()), row.snoozed);
        while (h.clock.now() + 1 < quietUntil) {
            h.clock.advance(1);
        }
        TestSupport::processEvents();
        EXPECT_EQ(h.urgentLows(), 0) << "the alert from before the restart rang again";
    }
}

// The saved alert state says what was delivered already: nothing is evaluated before it is
// applied, and a refresh whose caller gave up during the restore sends nothing.
TEST(GlucoseStoreRestore, NothingIsSentOrRungAgainBeforeTheSavedAlertStateIsApplied)
{
    RestoreHarness h({saved(minutes(t0 - 7200, 60))});
    h.settings->setSelectedPatientID("person-a");
    h.ringOnce();
    ASSERT_EQ(h.urgentLows(), 1);
    ASSERT_TRUE(h.store->persistNow());

    // Next launch, with a slow load.
    Platform::blockingWorkPool().waitForDone();
    h.persistence->close();
    h.remake();
    const std::size_t requests = h.source->calls.size();
    std::stop_source giveUp;
    std::optional<RefreshOutcome> outcome;
    auto refreshing = [&]() -> QCoro::Task<void> {
        auto r = h.store->refresh(giveUp.get_token());
        outcome = co_await r;
    };
    auto task = refreshing();
    ASSERT_TRUE(h.store->isRestoring());
    giveUp.request_stop();
    TestSupport::processEvents();
    EXPECT_EQ(outcome, RefreshOutcome::unavailable());
    EXPECT_EQ(h.source->calls.size(), requests) << "a refresh given up during the restore sent a request";

    // A feed and an alert step during the restore deliver nothing.
    h.store->applyFeed(feed(h.clock.now() - 30, 12, person(), std::nullopt, 45));
    h.store->evaluateAlerts();
    EXPECT_EQ(h.urgentLows(), 1) << "delivered again before the saved state was applied";

    h.persistence->open();
    waitUntil([&h] { return !h.store->isRestoring(); });
    h.store->evaluateAlerts();
    EXPECT_EQ(h.urgentLows(), 1) << "the saved state knows it was delivered";
}

// Alert texts name hours and days in the zone the application was last told of.
TEST(GlucoseStoreAlerts, SensorEndingTextsFollowAChangeOfTimeZone)
{
    Harness h;
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    h.store->setAlertWording(british, QTimeZone("Europe/Berlin"));
    corla::Patient wearer = person();
    // Ends 2027-01-16 04:00 UTC: 05:00 the next day in Berlin, 23:00 today in New York.
    const double end = t0 + 20 * 3600;
    wearer.sensor = corla::SensorInfo{"3MH0", end - 14 * 86'400, 14 * 86'400, 3600};
    const auto noticeAt = [&](double now) -> std::string {
        h.clock.advance(now - h.clock.now());
        h.store->applyFeed(feed(now - 60, 1, wearer));
        const std::size_t before = h.alerts.size();
        h.store->evaluateAlerts();
        for (std::size_t i = before; i < h.alerts.size(); ++i) {
            if (h.alerts[i].kind == GlucoseAlertKind::sensorEnding) {
                return h.alerts[i].body;
            }
        }
        return "no notice";
    };
    EXPECT_EQ(noticeAt(t0), "The sensor ends in 20 hrs (tomorrow at 05:00). Have a new one ready.");
    // The caregiver flies to New York; the six-hour notice names the new zone's hour and day.
    h.store->setAlertWording(british, QTimeZone("America/New_York"));
    EXPECT_EQ(noticeAt(end - 21'600), "The sensor ends in 6 hrs (today at 23:00). Have a new one ready.");
}
