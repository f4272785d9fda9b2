/*
 * Checks what FileHistoryPersistence gives back for histories already on disk or still waiting to
 * be written. The tests stage a temporary root with folders under "v3" or "v2", or a single JSON
 * file at the top, then call load and compare the result with the archive they staged. Where a
 * migration is expected, the path goes on through save and flush, and a second instance reads the
 * result from disk. Loading leaves the older layouts where they are; the flushed write that
 * follows is what removes them. File names, folder times and log messages are checked alongside
 * the loaded values.
 */
#include "CorlaEngine/History/FileHistoryPersistence.h"
#include "CorlaEngine/History/HistoryStateFile.h"

#include "HistoryTestSupport.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

using namespace CorlaEngine;
using namespace HistoryTest;

namespace {

// Only the high alert gets a time, so states built with different times compare unequal and show
// which archive a loaded state came from.
AlertState snoozed(double until)
{
    AlertState state;
    state.snoozedUntil[GlucoseAlertKind::high] = until;
    return state;
}

// Sets access and modification time alike, in whole seconds, since the cast drops a fraction.
// Writing or renaming entries inside a folder changes its time again, so call this after the last
// write to it.
void setModified(const QString& path, double seconds)
{
    struct utimbuf times {static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
    ::utime(QFile::encodeName(path).constData(), &times);
}

// Goes through folderName because the person's id is not used directly as the directory name;
// tests that rename or inspect folders have to arrive at the same path as the code they test.
QString folderOf(const QString& root, const char* layout, const std::string& id)
{
    return root + "/" + layout + "/" + QString::fromStdString(FileHistoryPersistence::folderName(id));
}

} // namespace

TEST(HistoryLoading, CurrentLayoutAlone)
{
    TestSupport::TemporaryFolder root;
    // 288 readings 300 seconds apart cover 86400 seconds, so the last one lies at historyT0 - 300.
    auto saved = archive(readings(historyT0 - day, 24 * 12, 300), historyT0);
    saved.alertState = snoozed(historyT0 + 600);
    writePersonFolder(root.path(), "v3", saved);
    FileHistoryPersistence p(root.path(), 120);
    EXPECT_EQ(p.load(saved.patient.id), saved);
    EXPECT_EQ(p.load(std::nullopt), saved);
    // Only an explicit id can fail here: without one the sole stored person is returned, but an
    // unknown id must not fall back to that person.
    EXPECT_FALSE(p.load(std::string("someone-else")));
}

TEST(HistoryLoading, FormerLayoutAloneMigratesOnTheNextWrite)
{
    TestSupport::TemporaryFolder root;
    const auto saved = archive(readings(historyT0 - day, 24 * 12, 300), historyT0);
    writePersonFolder(root.path(), "v2", saved, "Tremvik", 2);
    FileHistoryPersistence p(root.path(), 120);
    const auto loaded = p.load(saved.patient.id);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, saved);
    // Reading alone must not delete the former folder, because until a write succeeds it holds the
    // only copy.
    EXPECT_TRUE(QFileInfo::exists(folderOf(root.path(), "v2", saved.patient.id)));

    p.save(*loaded, false);
    ASSERT_TRUE(p.flush());
    EXPECT_FALSE(QFileInfo::exists(folderOf(root.path(), "v2", saved.patient.id)));
    // A new instance holds nothing in memory, so this load proves that the migrated data reached
    // the disk.
    FileHistoryPersistence again(root.path(), 120);
    EXPECT_EQ(again.load(saved.patient.id), saved);
}

// The layouts are joined per reading, but the alert state is taken whole from the archive saved
// later. Here the current one has savedAt historyT0 + 300 and the former historyT0 + 600, so the
// readings and the state are won by different sides.
TEST(HistoryLoading, BothLayoutsAreJoined_CurrentReadingsWin_NewerStateWins)
{
    TestSupport::TemporaryFolder root;
    auto current = archive({reading(historyT0, 100), reading(historyT0 + 300, 110)}, historyT0 + 300);
    auto former = archive({reading(historyT0 - 300, 90), reading(historyT0, 999 - 899), reading(historyT0 + 300, 111)}, historyT0 + 600);
    former.readings[1].mgdL = 105; // same date as a current reading, other value
    former.alertState = snoozed(historyT0 + 9000);
    writePersonFolder(root.path(), "v3", current);
    writePersonFolder(root.path(), "v2", former, "Tremvik", 2);
    FileHistoryPersistence p(root.path(), 120);
    const auto loaded = p.load(current.patient.id);
    ASSERT_TRUE(loaded);
    // The former layout adds only 90, at the date the current one lacks. Its 105 and 111 lose to
    // 100 and 110 at the shared dates, although its archive was saved later.
    EXPECT_EQ(loaded->readings, (std::vector{reading(historyT0 - 300, 90), reading(historyT0, 100), reading(historyT0 + 300, 110)}));
    EXPECT_EQ(loaded->alertState, former.alertState);
    EXPECT_EQ(loaded->savedAt, historyT0 + 600);

    // After the join has been flushed, the former folder adds nothing and has to go; otherwise
    // later loads would keep joining it.
    p.save(*loaded, false);
    ASSERT_TRUE(p.flush());
    EXPECT_FALSE(QFileInfo::exists(folderOf(root.path(), "v2", current.patient.id)));
}

TEST(HistoryLoading, LegacyFileAloneMigratesOnTheNextWrite)
{
    TestSupport::TemporaryFolder root;
    auto legacy = archive(readings(historyT0 - 3600, 12, 300), historyT0, patient(), std::nullopt);
    // The oldest form is one JSON file directly under the root, named like the person's folder,
    // with the whole archive in it.
    const QString legacyPath = root.file(QString::fromStdString(FileHistoryPersistence::folderName(legacy.patient.id)) + ".json");
    writeBytes(legacyPath, QByteArray::fromStdString(legacy.encoded().value()));
    FileHistoryPersistence p(root.path(), 120);
    // The file must be found both by searching without an id and by the name derived from the id.
    EXPECT_EQ(p.load(std::nullopt), legacy);
    EXPECT_EQ(p.load(legacy.patient.id), legacy);

    p.save(legacy, false);
    ASSERT_TRUE(p.flush());
    EXPECT_FALSE(QFileInfo::exists(legacyPath));
    EXPECT_EQ(FileHistoryPersistence(root.path(), 120).load(legacy.patient.id), legacy);
}

TEST(HistoryLoading, CorruptDayFileIsSetAside_OtherDaysLoad)
{
    TestSupport::TemporaryFolder root;
    const auto saved = archive(readings(historyT0 - day, 24 * 12, 300), historyT0);
    writePersonFolder(root.path(), "v3", saved);
    const QString folder = folderOf(root.path(), "v3", saved.patient.id);
    const QString firstDay = folder + "/" + QString::fromStdString(dayName(saved.readings.front().date)) + ".json";
    // The JSON breaks off after "day", so it cannot be parsed at all. The folder's other day files
    // and its state stay intact.
    writeBytes(firstDay, "{\"format\":\"app.quarnel.brenlowe.readings\",\"version\":3,\"day\":");
    LogCapture log;
    FileHistoryPersistence p(root.path(), 120);
    const auto loaded = p.load(saved.patient.id);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->readings.empty());
    // The remaining history must start later than the saved one. This needs the 288 readings to
    // spread over at least two day files, or nothing would be left to load.
    EXPECT_GT(loaded->readings.front().date, saved.readings.front().date);
    EXPECT_FALSE(QFileInfo::exists(firstDay));
    // Renaming keeps the bytes for inspection and frees the original name for a later write of
    // that day.
    EXPECT_TRUE(QFileInfo::exists(firstDay + ".corrupt"));
    EXPECT_TRUE(log.contains("Moving aside unreadable history"));
}

TEST(HistoryLoading, NewerVersionDayFileIsSkippedAndLeftInPlace)
{
    TestSupport::TemporaryFolder root;
    const auto saved = archive(readings(historyT0 - day, 24 * 12, 300), historyT0);
    writePersonFolder(root.path(), "v3", saved);
    const QString folder = folderOf(root.path(), "v3", saved.patient.id);
    const std::string firstDayName = dayName(saved.readings.front().date);
    const QString firstDay = folder + "/" + QString::fromStdString(firstDayName) + ".json";
    // Well-formed JSON that differs by its version number: such a file may be valid to a newer
    // program, so it is skipped without being renamed, unlike a corrupt one.
    const QByteArray v4 = R"({"format":"app.quarnel.brenlowe.readings","version":4,"day":"x","rows":[]})";
    writeBytes(firstDay, v4);
    LogCapture log;
    FileHistoryPersistence p(root.path(), 120);
    const auto loaded = p.load(saved.patient.id);
    ASSERT_TRUE(loaded);
    for (const auto& r : loaded->readings)
        EXPECT_NE(dayName(r.date), firstDayName);
    // Comparing the bytes, not just the existence, shows that loading did not rewrite the file.
    EXPECT_EQ(readBytes(firstDay), v4);
    EXPECT_FALSE(QFileInfo::exists(firstDay + ".corrupt"));
    EXPECT_TRUE(log.contains("from format version 4"));

    // The next write of that day replaces it.
    p.save(saved, false);
    ASSERT_TRUE(p.flush());
    // Picks the first day's readings out of the saved archive with the same dayName that names the
    // files, so both sides split days at the same moment.
    std::vector<corla::GlucoseReading> expected;
    for (const auto& r : saved.readings)
        if (dayName(r.date) == firstDayName)
            expected.push_back(r);
    EXPECT_EQ(dayFiles(folder)[firstDayName], expected);
    EXPECT_NE(readBytes(firstDay), v4);
}

TEST(HistoryLoading, AnotherPersonsStateGivesNothing)
{
    TestSupport::TemporaryFolder root;
    auto other = archive(readings(historyT0, 3), historyT0, patient("mallory"));
    writePersonFolder(root.path(), "v3", other);
    // Put it where alice's folder would be.
    const QString alice = folderOf(root.path(), "v3", "alice");
    // The folder name now says alice while the state inside still names mallory. Load must compare
    // the stored id with the requested one, or one person would be shown another's readings.
    ASSERT_TRUE(QDir().rename(folderOf(root.path(), "v3", "mallory"), alice));
    FileHistoryPersistence p(root.path(), 120);
    EXPECT_FALSE(p.load(std::string("alice")));
}

TEST(HistoryLoading, WithoutAnIdTheNewestPersonIsChosen)
{
    TestSupport::TemporaryFolder root;
    // Both archives carry the same savedAt, so only the folder times set below can decide between
    // them.
    const auto a = archive(readings(historyT0, 3), historyT0, patient("alice"));
    const auto b = archive(readings(historyT0, 5), historyT0, patient("bob"));
    writePersonFolder(root.path(), "v3", a);
    writePersonFolder(root.path(), "v3", b);
    setModified(folderOf(root.path(), "v3", "alice"), historyT0 - day);
    setModified(folderOf(root.path(), "v3", "bob"), historyT0);
    {
        FileHistoryPersistence p(root.path(), 120);
        EXPECT_EQ(p.load(std::nullopt), b);
    }
    writeBytes(folderOf(root.path(), "v3", "bob") + "/state.json", "not json");
    // Damaging the state may have touched the folder's time. Setting it again keeps bob the first
    // candidate, so the load has to reject him and go on to alice.
    setModified(folderOf(root.path(), "v3", "bob"), historyT0);
    FileHistoryPersistence p(root.path(), 120);
    EXPECT_EQ(p.load(std::nullopt), a);
    EXPECT_TRUE(QFileInfo::exists(folderOf(root.path(), "v3", "bob") + "/state.json.corrupt"));
}

TEST(HistoryLoading, HiddenEntriesAreNotHistories)
{
    TestSupport::TemporaryFolder root;
    const auto hidden = archive(readings(historyT0, 3), historyT0, patient("hidden"));
    writePersonFolder(root.path(), "v3", hidden);
    // The contents stay a complete, readable history; the leading dot is all that rules it out.
    // The same holds for the legacy file written next.
    ASSERT_TRUE(QDir().rename(folderOf(root.path(), "v3", "hidden"), root.path() + "/v3/.hidden"));
    writeBytes(root.file(".legacy.json"), QByteArray::fromStdString(hidden.encoded().value()));
    const auto visible = archive(readings(historyT0, 2), historyT0, patient("visible"));
    writePersonFolder(root.path(), "v3", visible);
    setModified(folderOf(root.path(), "v3", "visible"), historyT0 - 10 * day);
    // A hidden day file inside a person folder is not read either.
    writeBytes(folderOf(root.path(), "v3", "visible") + "/.2027-01-14.json",
               QByteArray::fromStdString(HistoryDayFile{"2027-01-14", readings(historyT0 - day, 3)}.encoded().value()));
    FileHistoryPersistence p(root.path(), 120);
    // Equality covers all three hidden entries: the folder or the legacy file would give another
    // patient, and the day file would add three readings to the two expected.
    EXPECT_EQ(p.load(std::nullopt), visible);
}

// The scheduler is driven by hand and never run here, so both saves stay in memory and load must
// answer from there.
TEST(HistoryLoading, PendingArchivesAnswerFirst)
{
    TestSupport::TemporaryFolder root;
    ManualScheduler timers;
    FileHistoryPersistence p(root.path(), 120, timers.function());
    EXPECT_FALSE(p.load(std::nullopt)) << "no root, nothing pending";
    p.save(archive(readings(historyT0, 3), historyT0 + 10, patient("alice")), true);
    p.save(archive(readings(historyT0, 4), historyT0 + 5, patient("bob")), true);
    // Alice wins by her later savedAt, 10 against 5 seconds after historyT0, even though bob was
    // handed over last.
    EXPECT_EQ(p.load(std::nullopt)->patient.id, "alice");
    EXPECT_EQ(p.load(std::string("bob"))->readings.size(), 4u);
    // No folder was created, which proves that the answers above did not come from disk.
    EXPECT_FALSE(QFileInfo::exists(root.file("v3")));
}

TEST(HistoryLoading, MissingStateHidesTheFolder_UnopenableFilesAreLeftAlone)
{
    TestSupport::TemporaryFolder root;
    const auto current = archive(readings(historyT0, 3), historyT0);
    const auto former = archive(readings(historyT0 - day, 4), historyT0 - day);
    writePersonFolder(root.path(), "v3", current);
    writePersonFolder(root.path(), "v2", former, "Tremvik", 2);
    const QString state = folderOf(root.path(), "v3", current.patient.id) + "/state.json";
    // A state file that cannot be opened: not logged, not moved, and the folder counts as absent.
    QFile::remove(state);
    // A directory cannot be opened as a file by any user, whereas a file stripped of its
    // permissions would still open for root.
    QDir().mkpath(state);
    LogCapture log;
    FileHistoryPersistence p(root.path(), 120);
    // The result is exactly the former archive: day files in the current folder are not joined in
    // when its state cannot be read.
    EXPECT_EQ(p.load(current.patient.id), former);
    EXPECT_TRUE(QFileInfo(state).isDir());
    EXPECT_FALSE(QFileInfo::exists(state + ".corrupt"));
    EXPECT_FALSE(log.contains("History"));
}

// The alert state read alone, before the readings, is the one the whole load gives, from every
// layout a user may have on disk; another person's history gives none.
TEST(HistoryLoading, TheAlertStateReadAloneIsTheOneTheWholeLoadGives)
{
    struct Row {
        const char* name;
        // Takes the persistence object as well as the root, because the last row stages its
        // history through save instead of writing files.
        std::function<void(const QString& root, FileHistoryPersistence& p)> stage;
        std::optional<AlertState> expected;
    };
    const Row rows[] = {
        {"current layout",
         [](const QString& root, FileHistoryPersistence&) {
             auto saved = archive(readings(t0 - day, 24 * 12, 300), t0);
             saved.alertState = snoozed(t0 + 600);
             writePersonFolder(root, "v3", saved);
         },
         snoozed(t0 + 600)},
        {"both layouts, the former saved later",
         [](const QString& root, FileHistoryPersistence&) {
             auto current = archive(readings(t0, 3), t0 + 300);
             current.alertState = snoozed(t0 + 600);
             // Saved 300 seconds after the current archive, so its snooze at t0 + 9000 must beat
             // the one at t0 + 600.
             auto former = archive(readings(t0 - 300, 3), t0 + 600);
             former.alertState = snoozed(t0 + 9000);
             writePersonFolder(root, "v3", current);
             writePersonFolder(root, "v2", former, "Tremvik", 2);
         },
         snoozed(t0 + 9000)},
        {"legacy single file",
         [](const QString& root, FileHistoryPersistence&) {
             auto legacy = archive(readings(t0 - 3600, 12, 300), t0, patient(), std::nullopt);
             legacy.alertState = snoozed(t0 + 1200);
             writeBytes(root + "/" + QString::fromStdString(FileHistoryPersistence::folderName(legacy.patient.id)) + ".json",
                        QByteArray::fromStdString(legacy.encoded().value()));
         },
         snoozed(t0 + 1200)},
        {"another person's history in the folder",
         [](const QString& root, FileHistoryPersistence&) {
             auto other = archive(readings(t0, 3), t0, patient("mallory"));
             other.alertState = snoozed(t0 + 600);
             writePersonFolder(root, "v3", other);
             // The state is present and readable but belongs to mallory, so neither call may
             // return its snooze.
             QDir().rename(folderOf(root, "v3", "mallory"), folderOf(root, "v3", patient().id));
         },
         std::nullopt},
        {"handed over, not yet written",
         [](const QString&, FileHistoryPersistence& p) {
             auto pending = archive(readings(t0, 3), t0);
             pending.alertState = snoozed(t0 + 60);
             p.save(pending, true);
         },
         snoozed(t0 + 60)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::TemporaryFolder root;
        ManualScheduler timers;
        // Built before the row stages its files, so the disk has to be read when a load is asked
        // for, not at construction.
        FileHistoryPersistence p(root.path(), 120, timers.function());
        row.stage(root.path(), p);
        // Asked before the whole load, so the answer cannot rest on anything that load might have
        // left behind.
        EXPECT_EQ(p.loadAlertState(patient().id), row.expected);
        const auto whole = p.load(patient().id);
        // A load that gives nothing counts as no state, which lets one expected value serve both
        // calls.
        EXPECT_EQ(whole ? std::optional(whole->alertState) : std::nullopt, row.expected);
    }
    TestSupport::TemporaryFolder empty;
    EXPECT_FALSE(FileHistoryPersistence(empty.path(), 120).loadAlertState(patient().id));
}
