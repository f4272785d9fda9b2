// The machine's mistakes must not cost stored readings: a clock far ahead or behind, a folder
// holding another person's history, symbolic links, oversized or deeply nested files, a disk
// that refuses writes, and numbers written as 3.0. All on real files in a temporary folder.

#include "CorlaEngine/History/FileHistoryPersistence.h"
#include "CorlaEngine/History/HistoryDayFile.h"
#include "CorlaEngine/History/HistoryMerging.h"
#include "CorlaEngine/History/HistoryStateFile.h"

#include "HistoryTestSupport.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace CorlaEngine;
using namespace HistoryTest;

namespace {

QString dayPath(const QString& folder, double date)
{
    return folder + "/" + QString::fromStdString(dayName(date)) + ".json";
}

ino_t inode(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

bool isLink(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::vector<corla::GlucoseReading> sortedByDay(std::vector<corla::GlucoseReading> readings, const std::string& fromDay)
{
    std::erase_if(readings, [&](const auto& r) { return dayName(r.date) < fromDay; });
    return readings;
}

} // namespace

TEST(HistoryMishaps, AClockFarAheadDeletesOnlyDaysOldForTheNewestReading)
{
    // 15 days of five-minute readings: 4,320 of them, the newest at historyT0; the oldest day goes at
    // once, as usual.
    const auto stored = readings(historyT0 - 15 * day + 300, 15 * 288, 300);
    ASSERT_EQ(stored.size(), 4320u);
    const std::string keptFrom = dayName(stored.back().date - historyRetention);

    struct Case {
        const char* name;
        bool loadsFirst;
        std::vector<corla::GlucoseReading> handed; // what the store hands over, its clock 20 days ahead
        std::vector<corla::GlucoseReading> expected;
    };
    const std::vector<Case> cases = {
        {"the store drops every reading as too old", true, {}, sortedByDay(stored, keptFrom)},
        {"the store keeps what it restored", true, stored, sortedByDay(stored, keptFrom)},
        {"nothing loaded, no reading known", false, {}, sortedByDay(stored, keptFrom)},
    };
    for (const auto& c : cases) {
        TestSupport::TemporaryFolder root;
        {
            FileHistoryPersistence p(root.path(), 120);
            p.save(archive(stored, historyT0), false);
            ASSERT_TRUE(p.flush());
        }
        {
            FileHistoryPersistence p(root.path(), 120);
            if (c.loadsFirst) {
                ASSERT_TRUE(p.load(patient().id));
            }
            p.save(archive(c.handed, historyT0 + 20 * day), false);
            ASSERT_TRUE(p.flush()) << c.name;
        }
        const auto loaded = FileHistoryPersistence(root.path(), 120).load(patient().id);
        ASSERT_TRUE(loaded) << c.name;
        EXPECT_EQ(loaded->readings, c.expected) << c.name;
    }
}

TEST(HistoryMishaps, AClockBehindNeverShortensADay)
{
    // Yesterday in full: 288 readings. The store, its clock a day behind, restores only what
    // lies before its "now" and drops the rest as readings from the future.
    const double yesterday = std::floor(historyT0 / day) * day - day;
    const auto full = readings(yesterday, 288, 300);
    TestSupport::TemporaryFolder root;
    {
        FileHistoryPersistence p(root.path(), 120);
        p.save(archive(full, historyT0), false);
        ASSERT_TRUE(p.flush());
    }
    FileHistoryPersistence p(root.path(), 120);
    ASSERT_EQ(p.load(patient().id)->readings, full);
    const QString path = dayPath(p.folderURL(patient().id), yesterday);
    const ino_t before = inode(path);

    std::vector<corla::GlucoseReading> start(full.begin(), full.begin() + 120);
    p.save(archive(start, historyT0 - day), false);
    ASSERT_TRUE(p.flush());
    EXPECT_EQ(inode(path), before) << "nothing new: the file is not written";
    EXPECT_EQ(dayFiles(p.folderURL(patient().id)).begin()->second, full);

    // A change inside the start rewrites the file, its end merged back.
    start[10].mgdL = 222;
    p.save(archive(start, historyT0 - day + 60), false);
    ASSERT_TRUE(p.flush());
    auto expected = full;
    expected[10].mgdL = 222;
    EXPECT_EQ(dayFiles(p.folderURL(patient().id)).begin()->second, expected);
    EXPECT_EQ(FileHistoryPersistence(root.path(), 120).load(patient().id)->readings, expected);
}

TEST(HistoryMishaps, AFolderHoldingAnotherPersonsHistoryIsNotOverwritten)
{
    const auto ada = patient("ada-1111");
    const auto bea = patient("bea-2222");
    const auto beasReadings = readings(historyT0 - 6.5 * day, 1872, 300);
    TestSupport::TemporaryFolder root;
    {
        FileHistoryPersistence p(root.path(), 120);
        p.save(archive(beasReadings, historyT0, bea), false);
        ASSERT_TRUE(p.flush());
    }
    // Bea's history ends up in the folder Ada's id names (copied in, or two ids that share a
    // folder name).
    FileHistoryPersistence p(root.path(), 120);
    ASSERT_TRUE(QDir().rename(p.folderURL(bea.id), p.folderURL(ada.id)));

    EXPECT_FALSE(p.load(ada.id)) << "another person's history is not given";
    const auto adasReadings = readings(historyT0 - 3600, 12, 300);
    p.save(archive(adasReadings, historyT0, ada), false);
    ASSERT_TRUE(p.flush());

    FileHistoryPersistence reader(root.path(), 120);
    EXPECT_EQ(reader.load(ada.id)->readings, adasReadings) << "none of Bea's readings";
    const auto beas = reader.load(bea.id);
    ASSERT_TRUE(beas) << "Bea's history is kept under her own folder";
    EXPECT_EQ(beas->readings, beasReadings);
}

TEST(HistoryMishaps, SymbolicLinksAreNeverFollowed)
{
    const auto history = readings(historyT0 - day, 2 * 288, 300);
    for (const char* linked : {"state", "day"}) {
        SCOPED_TRACE(linked);
        TestSupport::TemporaryFolder root;
        TestSupport::TemporaryFolder elsewhere;
        {
            FileHistoryPersistence p(root.path(), 120);
            p.save(archive(history, historyT0), false);
            ASSERT_TRUE(p.flush());
        }
        FileHistoryPersistence p(root.path(), 120);
        const QString folder = p.folderURL(patient().id);
        const QString file = std::string_view(linked) == "state" ? folder + "/state.json" : dayPath(folder, historyT0);
        // The link points at a readable history file outside the History folder.
        const QString target = elsewhere.file("target.json");
        ASSERT_TRUE(QFile::rename(file, target));
        const QByteArray targetBytes = readBytes(target);
        ASSERT_TRUE(QFile::link(target, file));

        // Reading: the link counts as unreadable and is set aside; its target stays.
        LogCapture log;
        const auto loaded = p.load(patient().id);
        EXPECT_TRUE(log.contains("Moving aside unreadable history"));
        EXPECT_TRUE(isLink(file + ".corrupt"));
        EXPECT_FALSE(QFileInfo::exists(file));
        if (std::string_view(linked) == "day")
            EXPECT_EQ(loaded->readings.size(), 288u);
        else
            EXPECT_FALSE(loaded);

        // Writing: a link put in place of the state file is replaced (by the writer when the
        // state is known, else set aside by the reader first); its target is never written.
        const QString stateTarget = elsewhere.file("state.json");
        writeBytes(stateTarget, HistoryStateFile::from(archive({}, historyT0)).encoded().value().c_str());
        const QByteArray stateBytes = readBytes(stateTarget);
        QFile::remove(folder + "/state.json");
        ASSERT_TRUE(QFile::link(stateTarget, folder + "/state.json"));
        auto changed = archive(history, historyT0 + 300, patient(), 99.0);
        changed.readings.push_back(reading(historyT0 + 300, 180));
        p.save(changed, false);
        ASSERT_TRUE(p.flush());
        EXPECT_EQ(readBytes(target), targetBytes);
        EXPECT_EQ(readBytes(stateTarget), stateBytes);
        EXPECT_FALSE(isLink(folder + "/state.json"));
        EXPECT_EQ(FileHistoryPersistence(root.path(), 120).load(patient().id)->serverClockOffset, 99.0);
    }
}

TEST(HistoryMishaps, OversizedAndDeeplyNestedFilesAreSetAside)
{
    const auto history = readings(historyT0 - day, 2 * 288, 300);
    const std::string today = dayName(historyT0);
    const std::string yesterday = dayName(historyT0 - day);
    const QByteArray padding(5 * 1024 * 1024, ' ');
    struct Case {
        const char* name;
        bool isState;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"a day of 5 MB", false,
         "{\"day\":\"" + QByteArray::fromStdString(today) + "\",\"format\":\"app.quarnel.brenlowe.readings\",\"readings\":[]"
             + padding + ",\"version\":3}"},
        {"a day nested a million deep", false, QByteArray(1'000'000, '[')},
        {"a day nested 40 deep in a row", false,
         "{\"day\":\"" + QByteArray::fromStdString(today) + "\",\"format\":\"app.quarnel.brenlowe.readings\",\"readings\":[[1,2,"
             + QByteArray(40, '[') + QByteArray(40, ']') + "]],\"version\":3}"},
        {"a day with a number beyond any double", false,
         "{\"day\":\"" + QByteArray::fromStdString(today)
             + "\",\"format\":\"app.quarnel.brenlowe.readings\",\"readings\":[[1e400,2]],\"version\":3}"},
        {"a state of 2 MB", true, "{\"x\":\"" + QByteArray(2 * 1024 * 1024, 'x') + "\"}"},
        {"a state nested a million deep", true, "{\"alerts\":" + QByteArray(1'000'000, '{')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TemporaryFolder root;
        {
            FileHistoryPersistence p(root.path(), 120);
            p.save(archive(history, historyT0), false);
            ASSERT_TRUE(p.flush());
        }
        FileHistoryPersistence p(root.path(), 120);
        const QString folder = p.folderURL(patient().id);
        const QString file = c.isState ? folder + "/state.json" : folder + "/" + QString::fromStdString(today) + ".json";
        writeBytes(file, c.bytes);
        LogCapture log;
        const auto loaded = p.load(patient().id);
        EXPECT_TRUE(log.contains("Moving aside unreadable history"));
        EXPECT_EQ(readBytes(file + ".corrupt").size(), c.bytes.size());
        if (c.isState) {
            EXPECT_FALSE(loaded);
        } else {
            ASSERT_TRUE(loaded);
            EXPECT_EQ(loaded->readings.size(), 288u) << "yesterday still loads";
            EXPECT_EQ(dayName(loaded->readings.front().date), yesterday);
        }
    }
}

TEST(HistoryMishaps, FailedWritesBackOffAndFlushSaysSo)
{
    TestSupport::TemporaryFolder root;
    ManualScheduler timers;
    FileHistoryPersistence p(root.path(), 120, timers.function());
    auto history = readings(historyT0 - 3 * day + 300, 3 * 288, 300); // up to historyT0
    p.save(archive(history, historyT0), false);
    ASSERT_TRUE(p.flush());
    const QString folder = p.folderURL(patient().id);
    const QString older = dayPath(folder, historyT0 - day);
    const ino_t olderInode = inode(older);

    // Today's file cannot be replaced (a folder took its place): every write of it fails.
    const QString todayPath = dayPath(folder, historyT0);
    ASSERT_TRUE(QFile::remove(todayPath));
    ASSERT_TRUE(QDir().mkpath(todayPath + "/blocker"));
    LogCapture log;
    const auto failures = [&log] { return log.messages().filter("Couldn’t save glucose history").size(); };

    history.push_back(reading(historyT0 + 300, 150));
    p.save(archive(history, historyT0 + 300), false);
    p.load(std::string("someone else")); // runs after everything queued before it
    EXPECT_EQ(failures(), 1) << "only the changed day was tried";
    EXPECT_EQ(inode(older), olderInode) << "unchanged days are not written again";
    ASSERT_EQ(timers.armed.size(), 1u);
    EXPECT_EQ(timers.armed.back().first, FileHistoryPersistence::firstRetryDelay);

    // A flush tries at once, and says that it failed; the next retry waits twice as long.
    EXPECT_FALSE(p.flush());
    EXPECT_EQ(failures(), 2);
    ASSERT_EQ(timers.armed.size(), 2u);
    EXPECT_EQ(timers.armed.back().first, 2 * FileHistoryPersistence::firstRetryDelay);

    // While backing off, saves only wait for the retry.
    for (int i = 2; i < 40; ++i) {
        history.push_back(reading(historyT0 + i * 300, 150));
        p.save(archive(history, historyT0 + i * 300), i % 2 == 0);
    }
    p.load(std::string("someone else"));
    EXPECT_EQ(failures(), 2);
    EXPECT_EQ(timers.armed.size(), 2u);
    EXPECT_EQ(p.load(patient().id)->readings, history) << "the newest archive waits";

    // Of the two timers only the later one writes; failing again, it waits longer still.
    timers.fireAll();
    p.load(std::string("someone else"));
    EXPECT_EQ(failures(), 3);
    ASSERT_EQ(timers.armed.size(), 1u);
    EXPECT_EQ(timers.armed.back().first, 4 * FileHistoryPersistence::firstRetryDelay);

    // Once the disk takes writes again, the retry writes everything handed over.
    ASSERT_TRUE(QDir(todayPath).removeRecursively());
    timers.fireAll();
    p.load(std::string("someone else"));
    EXPECT_TRUE(timers.armed.empty());
    EXPECT_EQ(FileHistoryPersistence(root.path(), 120).load(patient().id)->readings, history);
    history.push_back(reading(historyT0 + 40 * 300, 150));
    p.save(archive(history, historyT0 + 40 * 300), false);
    EXPECT_TRUE(p.flush());
    EXPECT_EQ(inode(older), olderInode);
}

TEST(HistoryMishaps, WholeNumbersWrittenWithAFractionRead)
{
    TestSupport::TemporaryFolder root;
    const QString folder = root.path() + "/v3/" + QString::fromStdString(FileHistoryPersistence::folderName(patient().id));
    const auto state = nlohmann::json::parse(HistoryStateFile::from(archive({}, historyT0)).encoded().value());
    auto stateWithFloat = state;
    stateWithFloat["version"] = 3.0;
    writeBytes(folder + "/state.json", QByteArray::fromStdString(stateWithFloat.dump()));
    const QString day = QString::fromStdString(dayName(historyT0));
    writeBytes(folder + "/" + day + ".json",
               "{\"day\":\"" + day.toUtf8()
                   + "\",\"format\":\"app.quarnel.brenlowe.readings\",\"readings\":[[1800000000.0,112.0,3.0],"
                     "[1800000300,118,5.0],[1800000600,90,9.0],[1800000900,91,1e0]],\"version\":3.0}");
    LogCapture log;
    const auto loaded = FileHistoryPersistence(root.path(), 120).load(patient().id);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(log.contains("Moving aside"));
    const std::vector<corla::GlucoseReading> expected = {
        reading(historyT0, 112, corla::TrendArrow::stable),
        reading(historyT0 + 300, 118, corla::TrendArrow::risingQuickly),
        reading(historyT0 + 600, 90, corla::TrendArrow::unknown),
        reading(historyT0 + 900, 91, corla::TrendArrow::fallingQuickly),
    };
    EXPECT_EQ(loaded->readings, expected);

    // A fraction is still no whole number.
    for (const char* version : {"3.5", "\"3\""}) {
        auto bad = state;
        bad["version"] = nlohmann::json::parse(version);
        EXPECT_FALSE(HistoryStateFile::decoded(bad.dump())) << version;
    }
}
