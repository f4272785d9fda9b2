/*
 * Checks how the login item is written to, read from and removed from a desktop autostart entry,
 * and that the entry really starts the program. Status is always judged from the file on disk, so
 * tests edit the entry directly to play the desktop or another program. The last test goes the
 * whole way: it enables an item for a small script, splits the Exec value as a session would, runs
 * the result and looks at what the script recorded.
 */
#include "CorlaEngine/Settings/SystemLoginItem.h"

#include "CorlaEngine/History/HistoryTestSupport.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace CorlaEngine;

TEST(SystemLoginItem, ExecArgumentsAreQuotedForTheDesktopEntry)
{
    struct Case {
        QString argument;
        QString value;
    };
    // Two layers of escaping add up. Quoting turns $ into \$, and the file's string escape doubles
    // that backslash, giving \\$. A single backslash becomes two and then four. A percent sign is
    // doubled but needs no quotes by itself, and a newline becomes \n inside quotes.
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
    // The line ends in a newline so that keys can follow it. The case with another argument chops
    // that newline off, which puts --other on the same Exec line.
    const QByteArray exec = "Exec=" + SystemLoginItem::quotedExecArgument(exe).toUtf8() + "\n";

    EXPECT_EQ(item.status(), LoginItemStatus::disabled);

    struct Case {
        const char* name;
        QByteArray text;
        LoginItemStatus status;
    };
    // The cases separate three outcomes. An entry that runs this executable, with or without the
    // login argument, is enabled. The same entry switched off by a key needs approval. Whatever
    // doesn't name exactly this command inside the [Desktop Entry] group is unavailable, which is
    // different from disabled, the answer when there is no entry.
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
        // Starting each case without an entry keeps the previous case's text out of the result.
        QFile::remove(entry);
        HistoryTest::writeBytes(entry, c.text);
        EXPECT_EQ(item.status(), c.status) << c.name;
    }
    // With no autostart folder to look in, the answer is unavailable, not disabled.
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
    // Confirms that the appended key took effect, otherwise the second enable would prove nothing.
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
    // A regular file takes the name of the parent folder, so creating config/autostart must fail.
    HistoryTest::writeBytes(folder.file("config"), "a file where the folder should be");
    SystemLoginItem item(folder.file("config/autostart"), "/usr/bin/quarnel-brenlowe");
    const auto result = item.setEnabled(true);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().description.startsWith("Couldn’t create the autostart folder: "));
    // The description must not reveal the full path of the folder.
    EXPECT_FALSE(result.error().description.contains(folder.path()));
    // A failed enable leaves no entry behind, so the status stays disabled.
    EXPECT_EQ(item.status(), LoginItemStatus::disabled);
}

namespace {

// The arguments of an Exec value as a desktop session reads them: the file's string escapes
// first, then the quoting of the Desktop Entry Specification.
QStringList execArguments(const QString& value)
{
    // The first pass undoes the string escapes: \\$HOME becomes \$HOME here, and the quoting pass
    // below then makes it $HOME. The passes can't be merged, since the second needs the
    // backslashes the first one leaves.
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] == '\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            text += next == 'n' ? QChar('\n') : next == 't' ? QChar('\t') : next == 'r' ? QChar('\r') : next;
        } else {
            text += value[i];
        }
    }
    QStringList arguments;
    QString current;
    bool quoted = false;
    // Tracks whether an argument has begun, even if it has no characters yet. A pair of quotes
    // with nothing between them therefore yields one empty argument, while repeated spaces yield
    // none.
    bool inArgument = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a backslash makes the next character literal, so \" doesn't close the
            // argument. Outside quotes it is an ordinary character.
            if (c == '\\' && i + 1 < text.size())
                current += text[++i];
            else if (c == '"')
                quoted = false;
            else
                current += c;
        } else if (c == '"') {
            quoted = inArgument = true;
        } else if (c == ' ') {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // The last argument has no space after it to trigger the push in the loop.
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

} // namespace

TEST(SystemLoginItem, AnExecutableWhosePathHoldsAPercentSignIsStarted)
{
    TestSupport::TemporaryFolder folder;
    // The plain name runs through the same steps, so handling the percent sign can't break the
    // ordinary case.
    for (const QString& name : {QStringLiteral("100% sure/quarnel-brenlowe"), QStringLiteral("plain/quarnel-brenlowe")}) {
        SCOPED_TRACE(name.toStdString());
        const QString exe = folder.file(name);
        const QString marker = folder.file("started");
        // Without this, the second round could pass on the marker left by the first.
        QFile::remove(marker);
        // The script records its own path and its arguments, which shows both what was started and
        // how.
        HistoryTest::writeBytes(exe, "#!/bin/sh\necho \"$0 $*\" > '" + marker.toUtf8() + "'\n");
        ASSERT_TRUE(QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        SystemLoginItem item(folder.file("autostart"), exe);
        ASSERT_TRUE(item.setEnabled(true));
        EXPECT_EQ(item.status(), LoginItemStatus::enabled);
        const QByteArray entry = HistoryTest::readBytes(folder.file("autostart/app.quarnel.brenlowe.desktop"));
        // The leading newline ties the match to the start of a line, and 6 is the length of
        // "\nExec=".
        const auto start = entry.indexOf("\nExec=") + 6;
        const QStringList arguments = execArguments(QString::fromUtf8(entry.mid(start, entry.indexOf('\n', start) - start)));
        ASSERT_FALSE(arguments.isEmpty());

        // GLib-based sessions skip an entry whose program, looked up before "%%" becomes "%",
        // does not exist.
        EXPECT_TRUE(QFileInfo(arguments.front()).isExecutable()) << arguments.front().toStdString();
        // Expansion works on copies after splitting, because the check above needs the program as
        // the entry spells it. A path containing "%%" would not exist under that spelling, so the
        // first argument has to be a program whose name has no percent sign.
        QStringList expanded;
        for (const QString& argument : arguments)
            expanded.push_back(QString(argument).replace("%%", "%"));
        // The call waits for the program to exit, so the marker is complete when it is read.
        ASSERT_EQ(QProcess::execute(expanded.front(), expanded.mid(1)), 0);
        // The program starts, and with the argument that marks a login launch.
        EXPECT_EQ(HistoryTest::readBytes(marker).trimmed(), exe.toUtf8() + ' ' + SystemLoginItem::loginArgument.toUtf8());
    }
}
