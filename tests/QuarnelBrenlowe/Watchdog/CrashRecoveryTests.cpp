/*
 * Takes the hooks that CrashRecovery::live builds through a whole session in a temporary folder,
 * then through one whose file cannot be written. What the hooks did is read back from the session
 * file on disk and from a manager that records its calls. Both halves share that recorder, so the
 * second half's count includes the calls of the first.
 */
#include "QuarnelBrenlowe/Watchdog/CrashRecovery.h"

#include "QuarnelBrenlowe/Watchdog/SessionFile.h"
#include "QuarnelBrenlowe/Watchdog/WatchdogAgent.h"
#include "QuarnelBrenlowe/Support/RecordingUnitManager.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace QuarnelBrenlowe;

TEST(CrashRecovery, TheLiveHooksMarkTheSessionAndRegisterTheWatchdog)
{
    TestSupport::TemporaryFolder folder;
    const QString session = folder.file("data/Quarnel Brenlowe/Session");
    auto units = std::make_shared<QuarnelBrenloweTests::RecordingUnitManager>();
    const CrashRecovery hooks =
        CrashRecovery::live(session, units, folder.file("config/systemd/user"), QStringLiteral("/usr/bin/quarnel-brenlowe"));

    hooks.beginSession();
    EXPECT_EQ(SessionFile::readPID(session), ::getpid());
    hooks.setWatchdogEnabled(true);
    hooks.setWatchdogEnabled(false);
    // The whole list is compared, so an extra call or the reverse order fails as well.
    EXPECT_EQ(units->calls, (std::vector<QString>{QStringLiteral("enable ") + WatchdogAgent::unitName,
                                                  QStringLiteral("disable ") + WatchdogAgent::unitName}));
    hooks.endSession();
    EXPECT_FALSE(QFile::exists(session));

    // A session file that cannot be written is logged; the application runs on unprotected.
    QFile blocker(folder.file("blocked"));
    // An ordinary file stands where the session's parent folder would be, so nothing can be
    // created below it.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const CrashRecovery unwritable = CrashRecovery::live(folder.file("blocked/Session"), units, QString(), QString());
    unwritable.beginSession();
    EXPECT_FALSE(SessionFile::readPID(folder.file("blocked/Session")));
    unwritable.setWatchdogEnabled(true);
    // Still the two calls recorded above.
    EXPECT_EQ(units->calls.size(), 2u) << "no unit folder or executable: nothing registered";
    unwritable.endSession();
}
