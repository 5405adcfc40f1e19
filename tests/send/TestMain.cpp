// The dialogs need a QApplication (offscreen under CTest) whose event loop
// the tests spin while the engines work.
#include "platform/qt/PooledThreads.h"

#include "tests/send/SendFixture.h"

#include "comm/TranslateLanReply.h"
#include "comm/send/PendingImages.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Requests posted to recorders are never answered, so their image files stay
// in the shared list of pending images; each test starts without them, as a
// program starts without earlier transfers.
class ForgetPendingImages : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { sending::PendingImages::Shared().RemoveAll(); }
};

} // namespace

int main(int argc, char** argv)
{
    // Also when run by hand or for test discovery, outside CTest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // lanpost's replies read in the program's language, as the main window sets it up.
    SetLanReplyTexts([](const QString& key) { return sendtest::English().GetParam(key); });
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetPendingImages);
    const int failed = RUN_ALL_TESTS();
    // Qt's pooled threads end before the application does.
    platform::EndPooledThreads();
    return failed;
}
