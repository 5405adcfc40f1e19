// The main of test programs that show widgets: one QApplication for the whole
// program, offscreen unless a platform is chosen (test discovery runs the
// program outside CTest's environment).
#include "platform/qt/PooledThreads.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    // Qt's pooled threads end before the application does.
    platform::EndPooledThreads();
    return failed;
}
