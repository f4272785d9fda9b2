#include "CorlaEngine/Settings/SystemLoginItem.h"

#include "CorlaEngine/History/HistoryTestSupport.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace CorlaEngine;

TEST(SystemLoginItem, ExecArgumentsAreQuotedForTheDesktopEntry)
{
    struct Case {
        QString argument;
        QString value;
    };
    const std::vector<Case> cases = {
        {"/usr/bin/quarnel-brenlowe", "/usr/bin/quarnel-brenlowe"},
        {"/opt/Quarnel Brenlowe/bin/app", "\"/opt/Quarnel Brenlowe/bin/app\""},
        {"/home/a/$HOME/`x`/app", "\"/home/a/\\\\$HOME/\\\\`x\\\\`/app\""},
        {"/tmp/say \"hi\"", "\"/tmp/say \\\\\"hi\\\\\"\""},
        {"/tmp/back\\slash", "\"/tmp/back\\\\\\\\slash\""},
        {"/tmp/100%", "/tmp/100%%"},
        {"/tmp/a;b&c|d", "\"/tmp/a;b&c|d\""},
        {"/tmp/new\nline", "\"/tmp/new\\nline\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemLoginItem::quotedExecArgument(c.argument), c.value) << c.argument.toStdString();
}

TEST(SystemLoginItem, StatusIsReadFromTheAutostartEntry)
{
    TestSupport::TemporaryFolder folder;
    const QString autostart = folder.file("autostart");
    const QString exe = "/opt/Quarnel Brenlowe/quarnel-brenlowe";
    SystemLoginItem item(autostart, exe);
    const QString entry = autostart + "/app.quarnel.brenlowe.desktop";
    const QByteArray exec = "Exec=" + SystemLoginItem::quotedExecArgument(exe).toUtf8() + "\n";

    EXPECT_EQ(item.status(), LoginItemStatus::disabled);

    struct Case {
        const char* name;
        QByteArray text;
        LoginItemStatus status;
    };
    const std::vector<Case> cases = {
        {"ours", "[Desktop Entry]\nType=Application\n" + exec, LoginItemStatus::enabled},
        {"ours with the login argument",
         "[Desktop Entry]\nExec=" + item.execValue().toUtf8() + "\n", LoginItemStatus::enabled},
        {"ours with another argument",
         "[Desktop Entry]\n" + exec.chopped(1) + " --other\n", LoginItemStatus::unavailable},
        {"hidden", "[Desktop Entry]\n" + exec + "Hidden=true\n", LoginItemStatus::requiresApproval},
        {"switched off", "[Desktop Entry]\n" + exec + "X-GNOME-Autostart-enabled=false\n", LoginItemStatus::requiresApproval},
        {"another program", "[Desktop Entry]\nExec=/old/place/quarnel-brenlowe\n", LoginItemStatus::unavailable},
        {"no group", exec, LoginItemStatus::unavailable},
        {"exec in another group", "[Desktop Action x]\n" + exec, LoginItemStatus::unavailable},
        {"garbage", "\x01\x02\x03", LoginItemStatus::unavailable},
    };
    for (const auto& c : cases) {
        QFile::remove(entry);
        HistoryTest::writeBytes(entry, c.text);
        EXPECT_EQ(item.status(), c.status) << c.name;
    }
    EXPECT_EQ(SystemLoginItem(QString(), exe).status(), LoginItemStatus::unavailable);
}

TEST(SystemLoginItem, EnablingWritesAFreshEntryAndDisablingRemovesIt)
{
    TestSupport::TemporaryFolder folder;
    const QString autostart = folder.file("config/autostart");
    SystemLoginItem item(autostart, "/usr/bin/quarnel-brenlowe");
    const QString entry = autostart + "/app.quarnel.brenlowe.desktop";

    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    // The login argument tells the application that the session started it.
    EXPECT_TRUE(HistoryTest::readBytes(entry).contains("Exec=/usr/bin/quarnel-brenlowe --launched-at-login\n"));

    // Enabling again, over an entry the desktop switched off, writes it afresh.
    HistoryTest::writeBytes(entry, HistoryTest::readBytes(entry) + "Hidden=true\n");
    EXPECT_EQ(item.status(), LoginItemStatus::requiresApproval);
    ASSERT_TRUE(item.setEnabled(true));
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);

    ASSERT_TRUE(item.setEnabled(false));
    EXPECT_EQ(item.status(), LoginItemStatus::disabled);
    EXPECT_TRUE(item.setEnabled(false)) << "removing an absent entry is no error";
}

TEST(SystemLoginItem, FailureCarriesADescription)
{
    TestSupport::TemporaryFolder folder;
    HistoryTest::writeBytes(folder.file("config"), "a file where the folder should be");
    SystemLoginItem item(folder.file("config/autostart"), "/usr/bin/quarnel-brenlowe");
    const auto result = item.setEnabled(true);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().description.startsWith("Couldn’t create the autostart folder: "));
    EXPECT_FALSE(result.error().description.contains(folder.path()));
    EXPECT_EQ(item.status(), LoginItemStatus::disabled);
}
