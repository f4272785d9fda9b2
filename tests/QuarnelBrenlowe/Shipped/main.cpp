#include "ShippedSandbox.h"

#include "LibreLinkUp/support/PrivateSecretService.h"

#include <QApplication>
#include <gtest/gtest.h>

// Full stacks for allocations: the leak suppressions of GLib's and OpenSSL's per-thread leftovers
// (LeakSuppressions.cpp) name frames deep in the stack.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

// The sandbox comes first: the application's live environment reads the XDG folders and the
// session bus's address when it is built, and Qt's platform may reach the bus with the
// application object.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ShippedTests::ShippedSandbox::shared();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int status = 0;
    {
        QApplication app(argc, argv);
        status = RUN_ALL_TESTS();
    }
    LibreLinkUpTests::PrivateSecretService::shared().stop();
    return status;
}
