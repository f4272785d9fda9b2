// Faults of the history on disk, with real files and real processes: an unreadable state file
// next to intact day files, a writer killed while it writes, writes that fail, a flush behind
// a slow disk, and log lines that must not name the person.

#include "CorlaEngine/AtomicFile.h"
#include "CorlaEngine/History/FileHistoryPersistence.h"
#include "CorlaEngine/History/HistoryDayFile.h"
#include "CorlaEngine/History/HistoryStateFile.h"

#include "HistoryTestSupport.h"
#include "TestSupport/TemporaryFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace CorlaEngine;
using namespace HistoryTest;

namespace {

// Set only for the child process: its presence tells a test to play the child's part, and its
// value is the folder to work in.
const char* const childRootVariable = "QB_HISTORY_CHILD_ROOT";

std::optional<QString> childRoot()
{
    const QByteArray value = qgetenv(childRootVariable);
    if (value.isEmpty())
        return std::nullopt;
    return QString::fromLocal8Bit(value);
}

// Runs this test binary again, running only `test`, as a child that works in `root`.
QProcess* startChild(const char* test, const QString& root)
{
    // The caller owns the process; both callers put it straight into a unique_ptr.
    auto* process = new QProcess;
    // Setting an environment replaces the inherited one, so the child's starts as a copy of this
    // process's and gains one variable.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(childRootVariable, root);
    process->setProcessEnvironment(environment);
    process->setProgram(QCoreApplication::applicationFilePath());
    process->setArguments({QStringLiteral("--gtest_filter=%1").arg(test)});
    // Kept apart because the parent parses progress lines from standard output and looks for log
    // messages in standard error.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start();
    return process;
}

// Every history file below `root` decodes (nothing half-written); returns the file count.
int expectEveryFileDecodes(const QString& root)
{
    int count = 0;
    // Temporary files start with a dot, so without the Hidden flag they would not be visited at
    // all.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QFileInfo(path).fileName();
        EXPECT_FALSE(name.endsWith(".corrupt")) << name.toStdString();
        if (!name.endsWith(".json"))
            continue; // a temporary file of a write cut short: never read
        const std::string bytes = readBytes(path).toStdString();
        if (name == "state.json")
            EXPECT_TRUE(HistoryStateFile::decoded(bytes)) << name.toStdString();
        else
            EXPECT_TRUE(HistoryDayFile::decoded(bytes)) << name.toStdString();
        ++count;
    }
    return count;
}

// Joins the day files in the order dayFiles gives them. Comparing the result with a history
// therefore checks the order as well as the values.
std::vector<corla::GlucoseReading> allDays(const QString& folder)
{
    std::vector<corla::GlucoseReading> all;
    for (const auto& [name, r] : dayFiles(folder))
        all.insert(all.end(), r.begin(), r.end());
    return all;
}

} // namespace

TEST(HistoryFaults, UnreadableStateDoesNotShortenIntactDays)
{
    TestSupport::TemporaryFolder root;
    const auto full = readings(historyT0 - 2 * day, 2 * 24 * 12, 300); // two full days up to now
    {
        FileHistoryPersistence p(root.path(), 120);
        p.save(archive(full, historyT0), false);
        ASSERT_TRUE(p.flush());
    }
    // A new object stands for the next run of the program: it remembers nothing of what is already
    // on disk.
    FileHistoryPersistence p(root.path(), 120);
    const QString folder = p.folderURL(patient().id);
    writeBytes(folder + "/state.json", "{\"format\":");

    // The store restores nothing and starts again from a 12-hour feed.
    EXPECT_FALSE(p.load(patient().id));
    // 144 readings at five minutes are 12 hours, from 20:00 on the day before historyT0. That
    // day's file holds 288 readings and the feed only 48 of them, so writing the feed as it stands
    // would drop 240. The write has to merge with the file.
    std::vector<corla::GlucoseReading> feed(full.end() - 12 * 12, full.end());
    feed.push_back(reading(full.back().date + 300, 150));
    p.save(archive(feed, historyT0 + 300), false);
    ASSERT_TRUE(p.flush());
    std::vector<corla::GlucoseReading> expected = full;
    expected.push_back(feed.back());
    EXPECT_EQ(allDays(folder), expected);

    // Later writes of the same run keep them too.
    feed.push_back(reading(feed.back().date + 300, 151));
    expected.push_back(feed.back());
    p.save(archive(feed, historyT0 + 600), false);
    ASSERT_TRUE(p.flush());
    EXPECT_EQ(allDays(folder), expected);
    // The saves above also replaced the broken state file, so a further run can load the whole
    // history again.
    EXPECT_EQ(FileHistoryPersistence(root.path(), 120).load(patient().id)->readings, expected);
}

TEST(HistoryFaults, LogLinesNeverNameThePerson)
{
    TestSupport::TemporaryFolder root;
    const std::string id = "Secret.Person-4711";
    const std::string folderName = FileHistoryPersistence::folderName(id);
    // The folder name drops the dot of the id, so a search for the id would miss a logged folder
    // name. The search for "Secret" below catches both forms.
    ASSERT_NE(folderName, id);
    // One day of readings starting at 08:00 crosses midnight and gives two day files. Both are
    // needed: the first is filled with garbage, the second gets an unsupported version.
    const auto saved = archive(readings(historyT0 - day, 24 * 12, 300), historyT0, patient(id));
    writePersonFolder(root.path(), "v3", saved);
    const QString folder = root.path() + "/v3/" + QString::fromStdString(folderName);
    const auto days = dayFiles(folder);
    writeBytes(folder + "/" + QString::fromStdString(days.begin()->first) + ".json", "garbage");
    writeBytes(folder + "/" + QString::fromStdString(std::next(days.begin())->first) + ".json",
               R"({"format":"app.quarnel.brenlowe.readings","version":7})");
    // The same person also gets a broken single file in the root and an unsupported state file
    // under v2, so that reading those places can produce messages too.
    writeBytes(root.path() + "/" + QString::fromStdString(folderName) + ".json", "garbage");
    writeBytes(root.path() + "/v2/" + QString::fromStdString(folderName) + "/state.json",
               R"({"format":"Tremvik.history","version":9})");

    // Capturing starts after the files are planted, so the messages come from the persistence code
    // at work.
    LogCapture log;
    {
        FileHistoryPersistence p(root.path(), 120);
        p.load(id);
        p.load(std::nullopt);
        writeBytes(folder + "/state.json", "garbage");
        p.load(id);
        p.save(saved, false);
        ASSERT_TRUE(p.flush());
    }
    {
        // A root that cannot be created.
        writeBytes(root.file("blocker"), "x");
        FileHistoryPersistence p(root.file("blocker/History"), 120);
        p.save(saved, false);
        EXPECT_FALSE(p.flush()) << "nothing could be written";
    }
    const QStringList messages = log.messages();
    // Without a minimum, the loop below would pass on an empty log and prove nothing.
    EXPECT_GE(messages.size(), 4);
    for (const QString& message : messages) {
        EXPECT_FALSE(message.contains(QString::fromStdString(id))) << message.toStdString();
        EXPECT_FALSE(message.contains("Secret")) << message.toStdString();
        EXPECT_FALSE(message.contains(root.path())) << message.toStdString();
    }
}

TEST(HistoryFaults, FolderThatCannotBeCreatedIsRetriedLater)
{
    TestSupport::TemporaryFolder base;
    writeBytes(base.file("blocker"), "a file where the history folder should be");
    const QString rootPath = base.file("blocker/History");
    LogCapture log;
    FileHistoryPersistence p(rootPath, 120);
    p.save(archive(readings(historyT0, 3)), false);
    EXPECT_FALSE(p.flush()) << "nothing could be written";
    EXPECT_TRUE(log.contains("Couldn’t create the history folder"));
    // A failed write must not drop the archive: it stays pending, and load still finds it although
    // no file exists.
    const auto waiting = p.load(patient().id);
    ASSERT_TRUE(waiting) << "the archive waits for the next attempt";
    EXPECT_EQ(waiting->readings.size(), 3u);

    ASSERT_TRUE(QFile::remove(base.file("blocker")));
    // The new save starts the next attempt. Its four readings replace the three that were waiting
    // for the same person.
    p.save(archive(readings(historyT0, 4)), false);
    ASSERT_TRUE(p.flush());
    EXPECT_EQ(FileHistoryPersistence(rootPath, 120).load(patient().id)->readings.size(), 4u);
}

// The child: writes a growing history in a loop, flushing every few saves and reporting the
// last reading it knows to be on disk, until it is killed.
TEST(HistoryFaults, KilledWriterLosesNothingFlushed)
{
    // This branch never returns; the child ends only when the parent kills it.
    if (const auto root = childRoot()) {
        FileHistoryPersistence p(*root, 120);
        std::vector<corla::GlucoseReading> history;
        for (int i = 0;; ++i) {
            history.push_back(reading(historyT0 + i * 300.0, 80 + i % 200, corla::TrendArrow::stable));
            auto saved = archive(history, historyT0 + i * 300.0);
            // The snooze end moves on every seventh pass: i from 0 to 6 gives historyT0, 7 to 13
            // gives 300 seconds later. The state file is therefore rewritten now and then among
            // the day files, and the kill can hit either kind.
            saved.alertState.snoozedUntil[GlucoseAlertKind::high] = historyT0 + (i / 7) * 300.0;
            // Every third save is immediate and the others are debounced, so both ways of writing
            // are under way when the kill comes.
            p.save(std::move(saved), i % 3 != 0);
            // A number is printed only after flush has succeeded, so whatever the parent has read
            // is a lower bound for what must be on disk.
            if (i % 4 == 3 && p.flush(std::chrono::seconds(60))) {
                std::printf("FLUSHED %d\n", i);
                // Standard output is a pipe here and would be buffered in large blocks. Without
                // this the parent would see the numbers late or not at all.
                std::fflush(stdout);
            }
        }
    }

    TestSupport::TemporaryFolder root;
    std::unique_ptr<QProcess> child(startChild("HistoryFaults.KilledWriterLosesNothingFlushed", root.path()));
    ASSERT_TRUE(child->waitForStarted(30'000));
    int flushed = -1;
    QByteArray buffer;
    QElapsedTimer waited;
    waited.start();
    // Let it write across several days, then kill it wherever it is.
    while (flushed < 400 && waited.elapsed() < 120'000) {
        // A second without output is no reason to stop while the child still runs; only a child
        // that has ended breaks the loop.
        if (!child->waitForReadyRead(1000) && child->state() != QProcess::Running)
            break;
        buffer += child->readAllStandardOutput();
        qsizetype end;
        // A read can end in the middle of a line. The unfinished tail stays in the buffer for the
        // next round, and lines from the test framework are passed over.
        while ((end = buffer.indexOf('\n')) >= 0) {
            const QByteArray line = buffer.left(end);
            buffer.remove(0, end + 1);
            if (line.startsWith("FLUSHED "))
                flushed = line.mid(8).toInt();
        }
    }
    ::kill(static_cast<pid_t>(child->processId()), SIGKILL);
    child->waitForFinished(30'000);
    ASSERT_GE(flushed, 400) << child->readAllStandardError().right(2000).toStdString();

    EXPECT_GE(expectEveryFileDecodes(root.path()), 3) << "a state file and at least two days";
    FileHistoryPersistence next(root.path(), 120);
    // The load must come before the folder is listed, because it is the load that sweeps the
    // temporary files.
    const auto loaded = next.load(patient().id);
    ASSERT_TRUE(loaded);
    // Whatever the kill interrupted left no temporary file behind once the next run read it.
    for (const QString& name : QDir(next.folderURL(patient().id)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_FALSE(CorlaEngine::AtomicFile::isTemporaryName(name)) << name.toStdString();
    // Indices 0 to flushed are flushed + 1 readings. There may be more, as the child kept writing
    // after its last report.
    ASSERT_GT(loaded->readings.size(), static_cast<std::size_t>(flushed));
    for (int i = 0; i <= flushed; ++i)
        ASSERT_EQ(loaded->readings[static_cast<std::size_t>(i)], reading(historyT0 + i * 300.0, 80 + i % 200, corla::TrendArrow::stable)) << i;
}

// The child: may write no file larger than a few bytes (as on a full disk) and tries to
// rewrite every file of the history.
TEST(HistoryFaults, FailedWritesLeaveTheOldFilesIntact)
{
    // Built in both processes from the same constants, so parent and child agree on the history
    // without passing it along.
    const auto original = archive(readings(historyT0 - 2 * day, 3 * 24 * 12, 300), historyT0);
    if (const auto root = childRoot()) {
        // Crossing the file size limit raises this signal, which ends the process by default.
        // Ignored, the write call fails with an error instead, as it does on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {64, 64};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        FileHistoryPersistence p(*root, 120);
        auto changed = original;
        // Every value and the state content change, so no file can be skipped as unchanged and
        // every write has to be tried.
        for (auto& r : changed.readings)
            r.mgdL += 1;
        changed.serverClockOffset = 30;
        changed.alertState.snoozedUntil[GlucoseAlertKind::low] = historyT0 + 900;
        p.save(changed, false);
        ASSERT_FALSE(p.flush(std::chrono::seconds(60))) << "the disk is full";
        return;
    }

    TestSupport::TemporaryFolder root;
    {
        FileHistoryPersistence p(root.path(), 120);
        p.save(original, false);
        ASSERT_TRUE(p.flush());
    }
    const auto before = snapshot(root.path());
    std::unique_ptr<QProcess> child(startChild("HistoryFaults.FailedWritesLeaveTheOldFilesIntact", root.path()));
    ASSERT_TRUE(child->waitForFinished(120'000));
    EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardOutput().right(3000).toStdString();
    // Shows that the child really tried to write and failed; unchanged files alone would also fit
    // a child that did nothing.
    EXPECT_TRUE(child->readAllStandardError().contains("Couldn’t save glucose history"));
    const auto after = snapshot(root.path());
    EXPECT_TRUE(after == before) << "no file changed, no temporary file left behind";
    // The comparison above only says that something differs. This names the file, with -1 standing
    // for one that was not there before.
    for (const auto& [name, bytes] : after)
        EXPECT_EQ(bytes.size(), before.count(name) ? before.at(name).size() : -1) << name.toStdString();
    EXPECT_EQ(FileHistoryPersistence(root.path(), 120).load(patient().id), original);
}

TEST(HistoryFaults, FlushWaitsForTheWriteAndGivesUpAtItsLimit)
{
    // A debounced save still waiting for its timer is on disk when flush returns.
    {
        TestSupport::TemporaryFolder root;
        ManualScheduler timers;
        FileHistoryPersistence p(root.path(), 120, timers.function());
        p.save(archive(readings(historyT0, 5)), true);
        ASSERT_TRUE(p.flush());
        EXPECT_EQ(allDays(p.folderURL(patient().id)).size(), 5u);
    }

    // A write stuck behind a slow file (a pipe nobody writes yet) outlasts a short limit;
    // once the file delivers, a flush returns with everything written.
    TestSupport::TemporaryFolder root;
    FileHistoryPersistence p(root.path(), 120);
    const QString folder = p.folderURL(patient().id);
    QDir().mkpath(folder);
    const auto history = readings(historyT0, 5);
    const QString dayPath = folder + "/" + QString::fromStdString(dayName(historyT0)) + ".json";
    // Opening a pipe for reading blocks until someone opens it for writing. The save reads the
    // existing day file to merge with it, so it hangs here like on a very slow disk.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dayPath).constData(), 0600), 0);

    p.save(archive(history), false);
    EXPECT_FALSE(p.flush(std::chrono::milliseconds(100)));

    int fd = -1;
    QElapsedTimer waited;
    waited.start();
    while (fd < 0 && waited.elapsed() < 20'000) {
        // With O_NONBLOCK, opening a pipe for writing fails as long as nobody has it open for
        // reading. The loop repeats until the save has reached the file, and it cannot hang the
        // test itself.
        fd = ::open(QFile::encodeName(dayPath).constData(), O_WRONLY | O_NONBLOCK);
        if (fd < 0)
            QThread::msleep(1);
    }
    ASSERT_GE(fd, 0);
    const std::string older = HistoryDayFile{dayName(historyT0), {reading(historyT0 - 600, 99)}}.encoded().value();
    ASSERT_EQ(::write(fd, older.data(), older.size()), static_cast<ssize_t>(older.size()));
    ::close(fd);

    ASSERT_TRUE(p.flush(std::chrono::seconds(20)));
    // The reading delivered through the pipe must come first in the result, which shows that the
    // stuck save waited for the old content and merged it.
    std::vector<corla::GlucoseReading> expected{reading(historyT0 - 600, 99)};
    expected.insert(expected.end(), history.begin(), history.end());
    EXPECT_EQ(allDays(folder), expected);
}
