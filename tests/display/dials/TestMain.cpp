// The renderers draw text with fonts: run the tests inside a GUI application
// (the offscreen platform when none is chosen).
#include "platform/qt/PooledThreads.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    // Qt's pooled threads end before the application does.
    platform::EndPooledThreads();
    return failed;
}
