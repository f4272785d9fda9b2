#include <QCoreApplication>
#include <gtest/gtest.h>

// Tests of non-visual code run inside a QCoreApplication so that timers, queued calls and
// coroutines resumed from the event loop behave as they do in the application.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
