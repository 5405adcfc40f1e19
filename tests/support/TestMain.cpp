// The main of every test program that needs a Qt application object
// (tests/support/TestMain.h); TAVREL_TEST_APP names which one.
#include "tests/support/TestMain.h"

#include "platform/qt/PooledThreads.h"

#if TAVREL_TEST_APP == 4
#include "editor/app/TavrelApplication.h"
#elif TAVREL_TEST_APP == 3
#include <QApplication>
#elif TAVREL_TEST_APP == 2
#include <QGuiApplication>
#else
#include <QCoreApplication>
#endif

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Should anything start lanpost without a fixture's own settings, its
    // broadcasts still stay on this machine.
    ::setenv("LANPOST_BROADCAST_ADDR", "127.0.0.1", 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    using testsupport::TestProgramStep;
    TestProgramStep::RunAll(TestProgramStep::BeforeApplication);
#if TAVREL_TEST_APP == 4
    // The program's own application object, so that its exception handling
    // is what the tests see.
    TavrelApplication app(argc, argv);
    app.showException = [](const QString& text) { ADD_FAILURE() << "unexpected exception: " << text.toStdString(); };
#elif TAVREL_TEST_APP == 3
    QApplication app(argc, argv);
#elif TAVREL_TEST_APP == 2
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    TestProgramStep::RunAll(TestProgramStep::BeforeTests);
    const int failed = RUN_ALL_TESTS();
    // Qt's pooled threads end before the application does.
    platform::EndPooledThreads();
    return failed;
}
