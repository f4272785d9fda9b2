/*
 * Drives the quit sequence: pending history is written, then the session file is removed, then the
 * event loop is told to end. The fixture joins real termination signals, a debounced history store
 * and a session file in a temporary folder, and records the order of the steps. A quit can start
 * from a signal, from the user or from an event loop that is already ending, and its steps must
 * run once whichever comes first. A second store opened on the same folder shows what really
 * reached the disk.
 */
#include "QuarnelBrenlowe/Shell/QuitController.h"

#include "CorlaEngine/History/FileHistoryPersistence.h"
#include "Platform/Session/TerminationSignals.h"
#include "QuarnelBrenlowe/Watchdog/SessionFile.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace QuarnelBrenlowe;

namespace {

// Readings lie 300 s apart, oldest first, and the newest is 300 s old: with 12 readings the first
// is 12 * 300 = 3600 s before now. The tests recognise an archive by its number of readings.
CorlaEngine::HistoryArchive archiveOf(const std::string& person, int readings)
{
    CorlaEngine::HistoryArchive archive;
    archive.patient.id = person;
    const double now = static_cast<double>(QDateTime::currentSecsSinceEpoch());
    for (int i = 0; i < readings; ++i) {
        archive.readings.push_back({.date = now - 300.0 * (readings - i), .mgdL = 100.0 + i, .trend = std::nullopt});
    }
    archive.savedAt = now;
    return archive;
}

/// The quit path of the application over a real history folder and session file, driven by
/// real signals to this process.
struct QuitFixture : ::testing::Test {
    // Must stay the first member: the history store and the session path below are initialised
    // from it, and it is destroyed after them.
    TestSupport::TemporaryFolder folder;
    // The application's debounce: a save waits two minutes unless something flushes it.
    CorlaEngine::FileHistoryPersistence persistence{folder.file("History"), 120.0};
    QString session = folder.file("Session");
    std::vector<std::string> order;
    bool eventLoopEnded = false;
    QuitController quit{{
        .shouldQuit = [](bool) { return true; },
        .persist = [this] {
            // Looks at the file itself at the moment of the call, so the recorded text changes if
            // the session is ended before the history is written.
            order.push_back(QFile::exists(session) ? "persist while the session is open" : "persist too late");
            persistence.flush();
        },
        .endSession = [this] {
            order.push_back("end session");
            SessionFile::remove(session);
        },
        .quitEventLoop = [this] { eventLoopEnded = true; },
    }};
    Platform::TerminationSignals termination;

    void SetUp() override
    {
        // Checked before any test raises a signal: without a handler, SIGTERM or SIGINT would by
        // default end the whole test program.
        ASSERT_TRUE(termination.isInstalled());
        // A termination signal counts as a quit by the system, which is what `true` stands for.
        // Having `quit` as the context ends the connection along with it.
        QObject::connect(&termination, &Platform::TerminationSignals::terminationRequested, &quit,
                         [this](int) { quit.requestQuit(true); });
        ASSERT_TRUE(SessionFile::write(session, ::getpid()));
    }
};

} // namespace

TEST_F(QuitFixture, SIGTERMWritesThePendingHistoryBeforeTheSessionEnds)
{
    persistence.save(archiveOf("person-1", 12), true);
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    // The quit is waited for with the event loop running, since it isn't expected to be finished
    // when kill returns.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return eventLoopEnded; }));
    EXPECT_EQ(order, (std::vector<std::string>{"persist while the session is open", "end session"}));
    EXPECT_FALSE(QFile::exists(session));

    // What a fresh start reads from disk.
    CorlaEngine::FileHistoryPersistence restarted(folder.file("History"), 120.0);
    const auto loaded = restarted.load(std::string("person-1"));
    ASSERT_TRUE(loaded.has_value()) << "the debounced write must be on disk after SIGTERM";
    EXPECT_EQ(loaded->readings.size(), 12u);

    // A second signal during or after the quit does nothing more.
    ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
    TestSupport::processEvents();
    // Each run of the steps adds two records, so a repeated quit would show as four.
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(QuitFixture, APendingWriteNeverBringsBackHistoryThatSignOutDeleted)
{
    persistence.save(archiveOf("person-1", 5), true);
    // Puts the first 5 readings on disk, so the sign-out has a stored file to delete as well as a
    // pending write to drop.
    persistence.flush();
    persistence.save(archiveOf("person-1", 8), true); // pending, debounced
    persistence.removeAll();                          // sign-out
    ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
    // By now the quit has flushed the store. Had the pending 8 readings outlived removeAll, this
    // flush would have written them back.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return eventLoopEnded; }));

    CorlaEngine::FileHistoryPersistence restarted(folder.file("History"), 120.0);
    EXPECT_FALSE(restarted.load(std::string("person-1")).has_value());
    EXPECT_FALSE(restarted.load(std::nullopt).has_value());
}

TEST(QuitController, TheUsersQuitAsksTheRuleAndACancelKeepsRunning)
{
    int asked = 0;
    bool answer = false;
    int persisted = 0;
    int ended = 0;
    QuitController quit({
        .shouldQuit = [&](bool systemInitiated) {
            ++asked;
            // The user's quit depends on `answer`, while one started by the system always passes.
            return systemInitiated || answer;
        },
        .persist = [&] { ++persisted; },
        .endSession = [&] { ++ended; },
        .quitEventLoop = [] {},
    });
    quit.requestQuit(false);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(quit.isQuitting());
    EXPECT_EQ(persisted + ended, 0) << "a cancelled quit changes nothing";

    answer = true;
    quit.requestQuit(false);
    EXPECT_TRUE(quit.isQuitting());
    EXPECT_EQ(persisted, 1);
    EXPECT_EQ(ended, 1);
    // The rule would allow this request, so the unchanged count comes from the quit already under
    // way.
    quit.requestQuit(true);
    EXPECT_EQ(persisted, 1) << "the termination steps run once";
}

TEST_F(QuitFixture, AnEventLoopEndedElsewhereStillWritesTheHistoryAndEndsTheSession)
{
    // A session manager's log-out or a QApplication::quit() from anywhere ends the loop
    // without a quit request: the application's aboutToQuit hands it here.
    persistence.save(archiveOf("person-1", 7), true);
    // Called directly, so the steps must be complete on return: once the loop is ending there may
    // be no later turn to finish them in.
    quit.eventLoopEnding();
    EXPECT_EQ(order, (std::vector<std::string>{"persist while the session is open", "end session"}));
    EXPECT_FALSE(QFile::exists(session)) << "the next start must not count as a crash";
    EXPECT_FALSE(eventLoopEnded) << "the loop is ending already";
    CorlaEngine::FileHistoryPersistence restarted(folder.file("History"), 120.0);
    const auto loaded = restarted.load(std::string("person-1"));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->readings.size(), 7u);

    // The quit path that follows (a signal during the log-out) runs nothing twice.
    quit.requestQuit(true);
    quit.eventLoopEnding();
    EXPECT_EQ(order.size(), 2u);
}
