/*
 * Drives the disk side of the glucose history with real files in temporary folders. Archives go in
 * through save, wait in memory for a timer or an immediate save, and end up as day files and a
 * state file in one folder per person. A save returns before its write is done, so the tests call
 * flush, or poll, before they look at the files. Where a test must decide when a debounced write
 * starts, a manual scheduler stands in for the real timer. Several tests plant marker bytes and
 * then check whether a later save, load or cleanup touched them.
 */
#include "CorlaEngine/History/FileHistoryPersistence.h"
#include "CorlaEngine/History/HistoryStateFile.h"

#include "HistoryTestSupport.h"
#include "TestSupport/TemporaryFolder.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace CorlaEngine;
using namespace HistoryTest;

namespace {

// Decodes as neither a day file nor a state file. A file that still holds these bytes was not
// written again; one with other bytes was.
const QByteArray sentinel = "left alone";

QString personFolder(const FileHistoryPersistence& p, const std::string& id = patient().id)
{
    return p.folderURL(id);
}

} // namespace

TEST(FileHistoryLayout, FolderNamesFromIds)
{
    struct Case {
        std::string id;
        std::string name;
    };
    // One character over the 80 that a folder name keeps. They are all allowed characters, so only
    // the length forces the shortened form with a suffix.
    const std::string kept81(81, 'k');
    const std::vector<Case> cases = {
        {"0b5e7c2a-1111-2222-3333-444455556666", "0b5e7c2a-1111-2222-3333-444455556666"},
        {"a b", "ab-e63f991904833892"},
        {"ab.c", "abc-fce0a083eeb2571d"},
        {"", "patient-cbf29ce484222325"},
        {"\xc3\xa9", "patient-ac21707b7181e01"},
        {"e\xcc\x81x", "x-" }, // e + combining acute is one character outside the set
        {"../../etc", "etc-"},
    };
    for (const auto& c : cases) {
        const std::string name = FileHistoryPersistence::folderName(c.id);
        // An expected name ending in a dash fixes only the part before the suffix; the others must
        // match whole. An id made of allowed characters is kept as it is, while "a b" loses its
        // space and gains a suffix, which keeps it apart from the id "ab".
        if (c.name.back() == '-')
            EXPECT_EQ(name.substr(0, c.name.size()), c.name) << c.id;
        else
            EXPECT_EQ(name, c.name) << c.id;
    }
    const std::string long81 = FileHistoryPersistence::folderName(kept81);
    EXPECT_EQ(long81.substr(0, 81), std::string(80, 'k') + "-");
    // 80 letters and the dash make 81, so this asks for at least two suffix characters. The exact
    // width stays open because the suffixes in the table have 15 or 16 digits.
    EXPECT_GT(long81.size(), 82u);
}

TEST(FileHistoryLayout, DayFilesAreRecognisedByName)
{
    TestSupport::TemporaryFolder folder;
    // Only the shape counts, not the calendar: 2025-13-45 has the right digits and is listed. The
    // rejected names fail on a one-digit month, letters for digits, another name, an added ending,
    // a leading dot or another extension.
    for (const char* name : {"2025-03-01.json", "2025-13-45.json", "2025-3-01.json", "abcd-ef-gh.json", "state.json",
                             "2025-03-02.json.corrupt", ".2025-03-03.json", "2025-03-04.txt"})
        writeBytes(folder.file(name), "{}");
    QStringList names;
    for (const QString& path : FileHistoryPersistence::dayFileURLs(folder.path()))
        names << QFileInfo(path).fileName();
    // The listing order is not relied on, so it is fixed before the comparison.
    names.sort();
    EXPECT_EQ(names, (QStringList{"2025-03-01.json", "2025-13-45.json"}));
    EXPECT_TRUE(FileHistoryPersistence::dayFileURLs(folder.file("missing")).isEmpty());
}

TEST(FileHistoryLayout, MovingAsideReplacesAnOlderCopy)
{
    TestSupport::TemporaryFolder folder;
    writeBytes(folder.file("state.json.corrupt"), "old");
    writeBytes(folder.file("state.json"), "new");
    FileHistoryPersistence::moveAside(folder.file("state.json"));
    EXPECT_FALSE(QFileInfo::exists(folder.file("state.json")));
    EXPECT_EQ(readBytes(folder.file("state.json.corrupt")), QByteArray("new"));
    FileHistoryPersistence::moveAside(folder.file("absent.json")); // no failure
    EXPECT_TRUE(FileHistoryPersistence::defaultDirectory().endsWith("/Quarnel Brenlowe/History"));
}

TEST(FileHistoryPersistence, DebouncedSavesGiveOneWriteOfTheLastArchive)
{
    TestSupport::TemporaryFolder root;
    ManualScheduler timers;
    FileHistoryPersistence p(root.path(), 120, timers.function());
    const auto history = readings(historyT0 - 3600, 30);
    // The second argument asks for a debounced write. All three archives belong to one person, so
    // each replaces the one before, and the file ends up with the 30 readings of the last.
    p.save(archive({history.begin(), history.begin() + 10}), true);
    p.save(archive({history.begin(), history.begin() + 20}), true);
    p.save(archive(history), true);
    ASSERT_EQ(timers.armed.size(), 1u) << "later saves ride on the armed write";
    EXPECT_EQ(timers.armed[0].first, 120);
    EXPECT_FALSE(QFileInfo::exists(root.file("v3"))) << "nothing written before the timer fires";
    EXPECT_EQ(p.load(patient().id)->readings, history) << "a load sees what is pending";

    timers.fireAll();
    ASSERT_TRUE(p.flush());
    const auto days = dayFiles(personFolder(p));
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days.begin()->second, history);

    // After the write a new debounced save arms a new timer.
    p.save(archive(history), true);
    EXPECT_EQ(timers.armed.size(), 1u);
}

TEST(FileHistoryPersistence, ImmediateSaveTakesEveryPendingArchive)
{
    TestSupport::TemporaryFolder root;
    ManualScheduler timers;
    FileHistoryPersistence p(root.path(), 120, timers.function());
    // Pending archives are kept per id, so Bob's save does not push out Alice's. Her archive
    // reaches the disk although her timer has not fired yet.
    p.save(archive(readings(historyT0, 5), historyT0, patient("alice")), true);
    p.save(archive(readings(historyT0, 7), historyT0, patient("bob")), false);
    ASSERT_TRUE(p.flush());
    EXPECT_EQ(dayFiles(p.folderURL("alice")).begin()->second.size(), 5u);
    EXPECT_EQ(dayFiles(p.folderURL("bob")).begin()->second.size(), 7u);
    timers.fireAll(); // the old timer finds nothing pending
    EXPECT_TRUE(p.flush());
}

TEST(FileHistoryPersistence, OnlyChangedDaysAndStateAreWrittenAgain)
{
    TestSupport::TemporaryFolder root;
    FileHistoryPersistence p(root.path(), 120);
    auto history = readings(historyT0 - 2 * day, 3 * 24 * 12, 300); // three days, five minutes apart
    p.save(archive(history, historyT0), false);
    ASSERT_TRUE(p.flush());
    const QString folder = personFolder(p);
    auto days = dayFiles(folder);
    // historyT0 is 1800000000, which is 08:00 UTC. 864 readings from 08:00 two days earlier run to
    // 07:55 on the day after historyT0, so three days of readings cross three midnights and fill
    // four files.
    ASSERT_EQ(days.size(), 4u);
    const QByteArray firstState = readBytes(folder + "/state.json");
    EXPECT_TRUE(firstState.contains("\"savedAt\":1800000000.0"));

    // Mark every file; a file written again loses its mark.
    for (const auto& [name, r] : days)
        writeBytes(folder + "/" + QString::fromStdString(name) + ".json", sentinel);
    // The same object has to go on from here, because it judges changes by what it remembers
    // writing. If it compared with the disk, every marked file would look changed and lose its
    // mark.
    writeBytes(folder + "/state.json", sentinel);

    // The last reading was at 07:55, so this one falls at 08:00 on the same day and only the
    // newest day file may change.
    history.push_back(reading(history.back().date + 300, 140));
    p.save(archive(history, historyT0 + 300), false);
    ASSERT_TRUE(p.flush());
    const std::string lastDay = dayName(history.back().date);
    for (const auto& [name, r] : days) {
        const QByteArray bytes = readBytes(folder + "/" + QString::fromStdString(name) + ".json");
        EXPECT_EQ(bytes == sentinel, name != lastDay) << name;
    }
    EXPECT_EQ(readBytes(folder + "/state.json"), sentinel) << "same person, alerts and offset: state kept";

    // The oldest day losing its first readings is not written again; a changed value is.
    std::vector<corla::GlucoseReading> shifted(history.begin() + 5, history.end());
    // Index 400 here is index 405 of the history: 33 hours 45 minutes after the start, or 17:45 on
    // the second day. It lies well inside the middle day, so the changed value touches neither
    // neighbour.
    const std::string middleDay = dayName(historyT0 - day);
    for (auto& r : shifted)
        if (dayName(r.date) == middleDay && r.date == shifted[400].date)
            r.mgdL += 1;
    p.save(archive(shifted, historyT0 + 600, patient(), 9.0), false);
    ASSERT_TRUE(p.flush());
    // The five dropped readings are missing from the archive but stay on disk. Rewriting the day
    // from a shortened archive would lose them.
    EXPECT_EQ(readBytes(folder + "/" + QString::fromStdString(dayName(history.front().date)) + ".json"), sentinel);
    EXPECT_NE(readBytes(folder + "/" + QString::fromStdString(dayName(shifted[400].date)) + ".json"), sentinel);
    EXPECT_NE(readBytes(folder + "/state.json"), sentinel) << "a new clock offset writes the state";
}

TEST(FileHistoryPersistence, OldDaysAreDeletedAtTheCutOff)
{
    TestSupport::TemporaryFolder root;
    FileHistoryPersistence p(root.path(), 120);
    const QString folder = personFolder(p);
    // historyT0 falls on 2027-01-15, so the cut-off day is 2027-01-01 and is still kept, while
    // 2026-12-31 is deleted. Both files hold marker bytes that cannot be decoded, so their age can
    // only come from the name.
    const std::string cutoff = dayName(historyT0 - 14 * day);
    const std::string before = dayName(historyT0 - 15 * day);
    for (const auto& name : {cutoff, before})
        writeBytes(folder + "/" + QString::fromStdString(name) + ".json", sentinel);
    writeBytes(folder + "/" + QString::fromStdString(before) + ".json.corrupt", sentinel);
    p.save(archive(readings(historyT0, 3), historyT0), false);
    ASSERT_TRUE(p.flush());
    EXPECT_TRUE(QFileInfo::exists(folder + "/" + QString::fromStdString(cutoff) + ".json"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/" + QString::fromStdString(before) + ".json"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/" + QString::fromStdString(before) + ".json.corrupt"));
}

// A write killed half-way leaves its temporary file beside the day file; nothing else ever
// removes it, and it would keep a person's readings past the retention. The next run sweeps
// what it made itself, on the first load or save of the folder, and nothing else.
TEST(FileHistoryPersistence, LeftoverTemporaryFilesOfKilledWritesAreSwept)
{
    const std::string today = dayName(historyT0);
    const std::string old = dayName(historyT0 - 20 * day);
    // The pattern to sweep is a leading dot, the name of a day or state file, 16 lowercase hex
    // digits and .tmp.
    const QStringList leftovers{"." + QString::fromStdString(today) + ".json.0123456789abcdef.tmp",
                                "." + QString::fromStdString(old) + ".json.fedcba9876543210.tmp",
                                ".state.json.00000000deadbeef.tmp"};
    // Near misses that must survive: a foreign name, no hex part, four digits instead of 16,
    // uppercase digits, and no leading dot.
    const QStringList kept{"notes.tmp", ".state.json.tmp", "." + QString::fromStdString(today) + ".json.0123.tmp",
                           "." + QString::fromStdString(today) + ".json.0123456789ABCDEF.tmp",
                           QString::fromStdString(today) + ".json.0123456789abcdef.tmp"};
    // The name fits the pattern exactly, so only the check for a link can save it.
    const QString linked = "." + QString::fromStdString(today) + ".json.1111111111111111.tmp";
    const auto plant = [&](const QString& folder, const QString& outside) {
        for (const QString& name : leftovers + kept)
            writeBytes(folder + "/" + name, sentinel);
        writeBytes(outside, sentinel);
        ASSERT_TRUE(QFile::link(outside, folder + "/" + linked));
    };
    const auto expectSwept = [&](const QString& folder, const QString& outside, const char* when) {
        for (const QString& name : leftovers)
            EXPECT_FALSE(QFileInfo::exists(folder + "/" + name)) << when << ": " << name.toStdString();
        for (const QString& name : kept)
            EXPECT_TRUE(QFileInfo::exists(folder + "/" + name)) << when << ": " << name.toStdString();
        EXPECT_TRUE(QFileInfo(folder + "/" + linked).isSymLink()) << when << ": a link is not ours";
        EXPECT_EQ(readBytes(outside), sentinel) << when;
    };
    {
        // Beside an intact history: gone after the next load, which still reads every day.
        TestSupport::TemporaryFolder root;
        FileHistoryPersistence writer(root.path(), 120);
        writer.save(archive(readings(historyT0, 3), historyT0), false);
        ASSERT_TRUE(writer.flush());
        const QString folder = personFolder(writer);
        plant(folder, root.file("outside"));
        // A new object is needed because the sweep runs once, on the first load or save of a
        // folder, and the writer has already used its turn.
        const auto loaded = FileHistoryPersistence(root.path(), 120).load(patient().id);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->readings.size(), 3u);
        expectSwept(folder, root.file("outside"), "load");
    }
    {
        // A run that only saves (its first touch of the folder is a write): none survives the
        // retention, the old day's copy included.
        TestSupport::TemporaryFolder root;
        FileHistoryPersistence p(root.path(), 120);
        const QString folder = personFolder(p);
        // The test makes the folder itself, so that the save below is the first time p touches it.
        ASSERT_TRUE(QDir().mkpath(folder));
        plant(folder, root.file("outside"));
        p.save(archive(readings(historyT0, 3), historyT0), false);
        ASSERT_TRUE(p.flush());
        expectSwept(folder, root.file("outside"), "save");
    }
}

TEST(FileHistoryPersistence, AFolderRemovedWhileRunningIsWrittenAgainWhole)
{
    TestSupport::TemporaryFolder root;
    FileHistoryPersistence p(root.path(), 120);
    auto history = readings(historyT0 - day, 24 * 12 * 2, 300);
    p.save(archive(history, historyT0), false);
    ASSERT_TRUE(p.flush());
    // From here on the object's memory of written days is wrong. Skipping the unchanged days as
    // usual would leave a folder holding only the newest one.
    ASSERT_TRUE(QDir(root.path()).removeRecursively());

    LogCapture log;
    history.push_back(reading(history.back().date + 300));
    p.save(archive(history, historyT0 + 300), false);
    // The first attempt fails and is logged, yet flush reports success because the whole history
    // is on disk in the end.
    ASSERT_TRUE(p.flush());
    EXPECT_TRUE(log.contains("Couldn’t save glucose history"));
    std::vector<corla::GlucoseReading> all;
    for (const auto& [name, r] : dayFiles(personFolder(p)))
        all.insert(all.end(), r.begin(), r.end());
    EXPECT_EQ(all, history);
    EXPECT_TRUE(QFileInfo::exists(personFolder(p) + "/state.json"));
}

TEST(FileHistoryPersistence, FoldersAreCreatedOwnerOnly)
{
    TestSupport::TemporaryFolder base;
    const QString rootPath = base.file("data/Quarnel Brenlowe/History");
    FileHistoryPersistence p(rootPath, 120);
    p.save(archive(readings(historyT0, 2)), false);
    ASSERT_TRUE(p.flush());
    // The parents that had to be created on the way count too, not just the person's own folder.
    for (const QString& path : {base.file("data"), rootPath, rootPath + "/v3", personFolder(p)}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        EXPECT_EQ(st.st_mode & 0777, 0700u) << path.toStdString();
    }
}

TEST(FileHistoryPersistence, RemoveAllForgetsPendingAndSavedHistories)
{
    TestSupport::TemporaryFolder base;
    const QString rootPath = base.file("History");
    ManualScheduler timers;
    FileHistoryPersistence p(rootPath, 120, timers.function());
    {
        LogCapture log;
        p.removeAll(); // no root yet: nothing to do, nothing logged
        EXPECT_FALSE(log.contains("History"));
    }
    p.save(archive(readings(historyT0, 2)), false);
    ASSERT_TRUE(p.flush());
    // This archive is still waiting in memory when removeAll runs, so deleting the files alone
    // would not be enough: load would return it, and the timer would write it back.
    p.save(archive(readings(historyT0, 4)), true);
    p.removeAll();
    EXPECT_FALSE(QFileInfo::exists(rootPath));
    EXPECT_FALSE(p.load(patient().id));
    EXPECT_FALSE(p.load(std::nullopt));
    timers.fireAll();
    ASSERT_TRUE(p.flush());
    EXPECT_FALSE(QFileInfo::exists(rootPath)) << "the old timer finds nothing to write";
}

TEST(FileHistoryPersistence, ZeroDebounceWritesAsSoonAsTheQueueIsFree)
{
    TestSupport::TemporaryFolder root;
    FileHistoryPersistence p(root.path(), 0);
    p.save(archive(readings(historyT0, 2)), true);
    QElapsedTimer waited;
    waited.start();
    // flush is avoided on purpose, since it would write the archive itself and hide a save that
    // never starts on its own.
    while (!QFileInfo::exists(personFolder(p) + "/state.json") && waited.elapsed() < 10'000)
        QThread::msleep(2);
    EXPECT_TRUE(QFileInfo::exists(personFolder(p) + "/state.json"));
}
