// The dialogs need a QApplication (offscreen under CTest) whose event loop
// the tests spin while the engines work.
#include "platform/qt/PooledThreads.h"

#include "SendFixture.h"

#include "TranslateLanReply.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Also when run by hand or for test discovery, outside CTest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // lanpost's replies read in the program's language, as the main window sets it up.
    SetLanReplyTexts([](const QString& key) { return sendtest::English().GetParam(key); });
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    // Qt's pooled threads end before the application does.
    platform::EndPooledThreads();
    return failed;
}
