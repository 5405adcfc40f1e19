// Widgets need a QApplication; the Ethernet tests share one simulated
// controller and one lanpost start.
#include "platform/qt/PooledThreads.h"

#include "tests/firmware/TestSupport.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Test discovery runs the program outside CTest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new fwtest::LanSimEnvironment);
    const int failed = RUN_ALL_TESTS();
    // Qt's pooled threads end before the application does.
    platform::EndPooledThreads();
    return failed;
}
