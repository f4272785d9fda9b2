/*
 * Checks how JsonSettingsStorage keeps typed values in a JSON file and what it does when that file
 * is damaged, blocked, a folder or a symbolic link. Each test works in a temporary folder of its
 * own and puts any starting file there before it constructs the storage, because the constructor
 * is what reads it. To tell the disk from memory, tests open a second storage on the same path or
 * read the raw bytes. Log captures stand in for the user-visible sign of a failure.
 */
#include "CorlaEngine/Settings/JsonSettingsStorage.h"

#include "CorlaEngine/History/HistoryTestSupport.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFileInfo>
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace CorlaEngine;

TEST(JsonSettingsStorage, EveryKindReadsBackAsWritten)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.file("Quarnel Brenlowe/settings.json");
    // The int 12 and the double 12.0 are both here so that a number's kind has to survive the
    // file, not just its size. The blob needs its explicit length of 9: seven bytes of JSON text,
    // a NUL and 0xff. Without it the NUL would end the array early.
    const std::vector<std::pair<std::string, SettingsValue>> values = {
        {"bool", true},
        {"int", std::int64_t{12}},
        {"double", 12.0},
        {"string", std::string("valueOnly")},
        {"blob", QByteArray("{\"a\":1}\0\xff", 9)},
        {"point", std::vector<double>{1.5, -2}},
        {"empty", std::vector<double>{}},
    };
    {
        JsonSettingsStorage storage(path);
        for (const auto& [key, value] : values)
            storage.set(value, key);
        // Clearing a key and setting it again must leave it as the table says, since the loop
        // below still expects true. Removing a key that was never set must do no harm.
        storage.set(std::nullopt, "bool");
        storage.set(true, "bool");
        storage.removeObject("absent");
    }
    // A second storage, opened after the first is destroyed, can only get these values from the
    // file.
    JsonSettingsStorage reread(path);
    for (const auto& [key, value] : values)
        EXPECT_EQ(reread.object(key), std::optional<SettingsValue>(value)) << key;
    EXPECT_FALSE(reread.object("absent"));

    // The folder is the owner's alone.
    struct stat st {};
    // An assertion, because after a failed stat the mode would still be the zero it was
    // initialised with.
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(JsonSettingsStorage, ValuesOfNoKnownKindReadAsAbsent)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.file("settings.json");
    // Each entry but "ok" misses the known kinds in its own way. "huge" is 2^64 - 1, too large for
    // std::int64_t, and "!!" holds no base64 characters. "ok" shows that its bad neighbours don't
    // spoil a good value.
    HistoryTest::writeBytes(path, R"({"null": null, "mixed": [1, "x"], "object": {"a": 1}, "badBlob": {"base64": "!!"},
                                     "huge": 18446744073709551615, "ok": "mgdL"})");
    JsonSettingsStorage storage(path);
    for (const char* key : {"null", "mixed", "object", "badBlob", "huge"})
        EXPECT_FALSE(storage.object(key)) << key;
    EXPECT_EQ(storage.object("ok"), std::optional<SettingsValue>(std::string("mgdL")));
}

TEST(JsonSettingsStorage, UnreadableFileIsSetAsideAndDefaultsUsed)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.file("settings.json");
    // The text breaks off after a comma, so it is not valid JSON although its first key looks
    // complete. That key must not be salvaged: chartSpan reads as absent below.
    HistoryTest::writeBytes(path, "{\"chartSpan\": 3,");
    HistoryTest::LogCapture log;
    JsonSettingsStorage storage(path);
    EXPECT_FALSE(storage.object("chartSpan"));
    // The damaged bytes are kept exactly as they were under the added suffix, and the original
    // name is free for the next write.
    EXPECT_EQ(HistoryTest::readBytes(path + ".corrupt"), QByteArray("{\"chartSpan\": 3,"));
    EXPECT_FALSE(QFileInfo::exists(path));
    storage.set(std::int64_t{6}, "chartSpan");
    EXPECT_EQ(JsonSettingsStorage(path).object("chartSpan"), std::optional<SettingsValue>(std::int64_t{6}));
}

TEST(JsonSettingsStorage, UnwritableLocationLosesNothingInMemory)
{
    TestSupport::TemporaryFolder folder;
    // A regular file can't contain anything, so no folder can be made at this path, whatever the
    // permissions of the user running the test.
    HistoryTest::writeBytes(folder.file("blocker"), "a file where the folder should be");
    JsonSettingsStorage storage(folder.file("blocker/settings.json"));
    // The capture starts only after construction, so the message expected below has to come from
    // set.
    HistoryTest::LogCapture log;
    storage.set(true, "showsDockIcon");
    EXPECT_EQ(storage.object("showsDockIcon"), std::optional<SettingsValue>(true));
    EXPECT_TRUE(log.contains("Couldn’t create the settings folder"));
}

TEST(JsonSettingsStorage, AFolderInPlaceOfTheFileIsReportedAndChangesStayInMemory)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.file("settings.json");
    // The inner folder keeps the outer one from being empty, and finding it again at the end shows
    // that nothing replaced or cleared the path.
    ASSERT_TRUE(QDir().mkpath(path + "/inside"));
    // The capture has to exist before the storage, because the read failure is logged during
    // construction.
    HistoryTest::LogCapture log;
    JsonSettingsStorage storage(path);
    EXPECT_TRUE(log.contains("The settings file cannot be read")) << log.messages().join('\n').toStdString();

    storage.set(std::int64_t{6}, "chartSpan");
    storage.set(true, "showsDockIcon");
    storage.removeObject("showsDockIcon");
    EXPECT_EQ(storage.object("chartSpan"), std::optional<SettingsValue>(std::int64_t{6}));
    EXPECT_FALSE(storage.object("showsDockIcon"));
    EXPECT_FALSE(log.contains("Couldn’t save the settings")) << "no write is tried";
    EXPECT_TRUE(QFileInfo(path + "/inside").isDir());
}

TEST(JsonSettingsStorage, ValuesOfUnknownKindsAreWrittenBackUnchanged)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.file("settings.json");
    HistoryTest::writeBytes(path, R"({"future": {"rules": [1, {"b": null}]}, "mixed": [1, "x"], "nothing": null,
                                     "huge": 18446744073709551615, "replaced": {"a": 1}, "removed": [true],
                                     "chartSpan": 3})");
    {
        // Only three keys are touched. The other entries must pass through the rewrite, including
        // those that object() reports as absent.
        JsonSettingsStorage storage(path);
        storage.set(std::int64_t{6}, "chartSpan");
        storage.set(std::string("now a string"), "replaced");
        storage.removeObject("removed");
    }
    // Comparing parsed documents leaves key order and spacing free to change while each value must
    // still match.
    const auto written = nlohmann::json::parse(HistoryTest::readBytes(path).toStdString());
    EXPECT_EQ(written, nlohmann::json::parse(R"({"future": {"rules": [1, {"b": null}]}, "mixed": [1, "x"], "nothing": null,
                                                "huge": 18446744073709551615, "replaced": "now a string",
                                                "chartSpan": 6})"));
}

TEST(JsonSettingsStorage, ALinkInPlaceOfTheFileIsSetAsideNeverFollowed)
{
    TestSupport::TemporaryFolder folder;
    // The target lives in a second folder, so a write through the link would land outside the
    // settings folder.
    TestSupport::TemporaryFolder elsewhere;
    const QString path = folder.file("settings.json");
    const QString target = elsewhere.file("other.json");
    HistoryTest::writeBytes(target, R"({"chartSpan": 3})");
    ASSERT_TRUE(QFile::link(target, path));
    HistoryTest::LogCapture log;
    JsonSettingsStorage storage(path);
    EXPECT_FALSE(storage.object("chartSpan"));
    EXPECT_TRUE(log.contains("symbolic link"));
    // The link itself is moved aside, not the file it points to.
    EXPECT_TRUE(QFileInfo(path + ".corrupt").isSymLink());
    storage.set(std::int64_t{24}, "chartSpan");
    // After the write the target still holds 3, while the settings path is a regular file that
    // reads back as 24.
    EXPECT_EQ(HistoryTest::readBytes(target), QByteArray(R"({"chartSpan": 3})"));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(JsonSettingsStorage(path).object("chartSpan"), std::optional<SettingsValue>(std::int64_t{24}));
}
