// The dialogs need a QApplication (offscreen); one for the whole program.
#include "platform/qt/PooledThreads.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Should anything start lanpost without a fixture's own settings, its
    // broadcasts still stay on loopback.
    ::setenv("LANPOST_BROADCAST_ADDR", "127.0.0.1", 1);
    ::setenv("LANPOST_LOCAL_UDP_PORT", "0", 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");  // also when CTest lists the tests
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    // Qt's pooled threads end before the application does.
    platform::EndPooledThreads();
    return failed;
}
