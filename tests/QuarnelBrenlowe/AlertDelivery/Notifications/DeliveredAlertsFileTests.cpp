/*
 * Checks the file that remembers delivered notifications between runs, first as bytes through
 * encode and decode, then on disk through read and write. Decoding never has to succeed as a
 * whole: entries that make sense are kept and the others dropped, so damage costs only what it
 * touches.
 */
#include "QuarnelBrenlowe/AlertDelivery/Notifications/DeliveredAlertsFile.h"

#include "TestSupport/TemporaryFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace QuarnelBrenlowe {
namespace {

TEST(DeliveredAlertsFile, RoundTripsAndReadsDamagedFilesAsFarAsTheyMakeSense)
{
    DeliveredAlertsFile::Contents contents;
    contents.server = QStringLiteral(":1.42");
    contents.entries["urgentLow.1"] = {7, "urgentLow", QByteArray(R"({"id":"urgentLow.1"})")};
    // Covers the two empty cases, a server id of 0 and no stored alert, which must come back as
    // they were.
    contents.entries["high.2"] = {0, "high", std::nullopt};
    EXPECT_EQ(DeliveredAlertsFile::decode(DeliveredAlertsFile::encode(contents)), contents);

    // Wrong types and a negative server id drop the entry. In the last row 99999999999 exceeds the
    // 32-bit maximum of 4294967295, so that entry stays with id 0, and an alert that is a number
    // is dropped without its entry.
    const struct {
        const char* bytes;
        std::size_t entries;
    } damaged[] = {
        {"", 0},
        {"{", 0},
        {"[]", 0},
        {R"({"notifications": 3})", 0},
        {R"({"notifications": [1, {"id": 2, "serverID": 1, "snoozeKind": "low"}]})", 0},
        {R"({"notifications": [{"id": "a", "serverID": -1, "snoozeKind": "low"}]})", 0},
        {R"({"notifications": [{"id": "a", "serverID": 99999999999, "snoozeKind": "low"},
                               {"id": "b", "serverID": 3, "snoozeKind": "low", "alert": 5}]})", 2},
    };
    for (const auto& row : damaged) {
        const auto decoded = DeliveredAlertsFile::decode(QByteArray(row.bytes));
        EXPECT_EQ(decoded.entries.size(), row.entries) << row.bytes;
        // Only the last row keeps an entry "a", and that row has "b" as well, so both lookups find
        // their entry.
        if (decoded.entries.contains("a")) {
            EXPECT_EQ(decoded.entries.at("a").serverID, 0u); // an id beyond 32 bits names nothing
            EXPECT_FALSE(decoded.entries.at("b").alertJSON);
        }
    }
}

TEST(DeliveredAlertsFile, AMissingFileIsEmptyAndWritingMakesAnOwnerOnlyFolder)
{
    TestSupport::TemporaryFolder folder;
    // Neither "a" nor "b" exists yet, so writing has to create both levels.
    const QString path = folder.path() + QStringLiteral("/a/b/Delivered Alerts.json");
    DeliveredAlertsFile file(path);
    EXPECT_TRUE(file.read().entries.empty());
    DeliveredAlertsFile::Contents contents;
    contents.entries["low.1"] = {1, "low", std::nullopt};
    ASSERT_TRUE(file.write(contents));
    EXPECT_EQ(file.read(), contents);
    // Masks out the owner and current-user bits, which Qt reports separately; whatever remains
    // would be access for group or others.
    EXPECT_EQ(QFile::permissions(folder.path() + QStringLiteral("/a/b")) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              QFileDevice::Permissions{});
}

} // namespace
} // namespace QuarnelBrenlowe
