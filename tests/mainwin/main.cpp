#include "editor/app/TavrelApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Whatever reaches lanpost's broadcast stays on this machine.
    ::setenv("LANPOST_BROADCAST_ADDR", "127.0.0.1", 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own application object, so its exception handling is
    // what the tests see.
    TavrelApplication app(argc, argv);
    app.showException = [](const QString& text) { ADD_FAILURE() << "unexpected exception: " << text.toStdString(); };
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
