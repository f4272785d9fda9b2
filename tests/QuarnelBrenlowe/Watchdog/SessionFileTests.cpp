/*
 * Covers the session file from its text form to its round trip on disk, and the check of which
 * executable a process id runs. The parser is tested on bytes alone. The other two tests use the
 * test process's own id, the one id sure to be alive while they run.
 */
#include "QuarnelBrenlowe/Watchdog/SessionFile.h"

#include "QuarnelBrenlowe/Watchdog/ProcessExecutable.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace QuarnelBrenlowe;

TEST(SessionFile, ReadsOnlyAPositive32BitProcessID)
{
    struct Case {
        QByteArray text;
        std::optional<pid_t> pid;
    };
    // 2147483647 is the largest signed 32-bit value; one more must give no value rather than wrap
    // to a negative id. White space around the number and a leading plus are accepted, but white
    // space within it or letters after it are not.
    const std::vector<Case> cases = {
        {"123", 123},
        {"  123 \n", 123},
        {"+77", 77},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" \n", std::nullopt},
        {"abc", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
        {"+", std::nullopt},
        // 0 and negative ids name no single process (to kill() they mean groups or all).
        {"0", std::nullopt},
        {"-1", std::nullopt},
        {"-123", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SessionFile::parsePID(c.text), c.pid) << c.text.toStdString();
    }
}

TEST(SessionFile, WritesThisProcessReadsItBackAndRemovesIt)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.file("Quarnel Brenlowe/Session");
    EXPECT_FALSE(SessionFile::readPID(path));
    ASSERT_TRUE(SessionFile::write(path, ::getpid()));
    EXPECT_EQ(SessionFile::readPID(path), ::getpid());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte for byte, because the parser would also accept padding such as "  123 \n".
    EXPECT_EQ(file.readAll(), QByteArray::number(::getpid())) << "no sign, no line end";
    // Qt's permission flags use one hex digit per class of user, so 0x0077 selects the rights of
    // group and others.
    EXPECT_EQ(QFileInfo(folder.file("Quarnel Brenlowe")).permissions().toInt() & 0x0077, 0) << "owner-only folder";
    SessionFile::remove(path);
    EXPECT_FALSE(QFile::exists(path));
    SessionFile::remove(path); // a missing file is no error
}

TEST(ProcessExecutable, TellsWhichExecutableAProcessRuns)
{
    const QString self = ProcessExecutable::ownExecutablePath();
    ASSERT_FALSE(self.isEmpty());
    EXPECT_TRUE(ProcessExecutable::runsExecutable(::getpid(), self));
    EXPECT_FALSE(ProcessExecutable::runsExecutable(::getpid(), QStringLiteral("/usr/bin/true")))
        << "a reused id of another program does not count";
    EXPECT_FALSE(ProcessExecutable::runsExecutable(0, self));
    EXPECT_FALSE(ProcessExecutable::runsExecutable(-1, self));
}
