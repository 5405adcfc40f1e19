// A send whose dialog and screen close while the build thread still compiles
// the screen: the build must never read the closed screen, and its answer is
// dropped.
#include "MainFixture.h"

#include "TestGif.h"

#include "pipeline/NCreateDataThread.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// A build that writes a marker, posted after the screen's build: its answer
// tells the test that the thread has finished the build before it.
class MarkerScreen : public IScreenCompiler {
public:
    bool CompileImage(NStream& stream, QString&, std::stop_token) override
    {
        stream.Write(QByteArray("HS-marker"));
        return true;
    }
};

class AnswerWindow {
public:
    AnswerWindow() : queue_(std::make_shared<platform::MessageQueue>())
    {
        window = platform::RegisterWindow(queue_, [this](platform::UINT msg, platform::WPARAM w, platform::LPARAM) {
            answered = NCreateDataThread::TakeAnswer(w) != nullptr && msg == WM_DATA_CREATED;
            return platform::LRESULT(0);
        });
    }
    ~AnswerWindow() { platform::UnregisterWindow(window); }

    bool Wait(std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!answered && std::chrono::steady_clock::now() < deadline) {
            platform::Message m;
            queue_->GetMessageFor(m, 50ms);
        }
        return answered;
    }

    platform::HWND window = 0;
    bool answered = false;

private:
    std::shared_ptr<platform::MessageQueue> queue_;
};

} // namespace

TEST_F(MainFixture, ScreenClosedDuringItsSendIsNeverReadByTheBuild)
{
    auto form = Make();
    form->CreateWindows();
    if (!form->windows.send)
        GTEST_SKIP() << "built without the send dialogs";

    // A screen whose build takes a while: one hypertext region showing a
    // long GIF several times.
    const QString gif = dir.filePath(QStringLiteral("long.gif"));
    {
        QFile f(gif);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testsupport::MovingDotGif(128, 32, 96));
    }
    const QString path = Project(QStringLiteral("gif.kq3"));
    {
        auto doc = NkqFile::Open(path);
        ASSERT_TRUE(doc);
        NkqProgram* program = doc->AddProgram();
        NkqRegion* region = program->AddRegion(RegionHypertext);
        ASSERT_TRUE(region);
        for (int i = 0; i < 6; ++i)
            region->AddItem(gif, 1);
        ASSERT_TRUE(doc->Save());
    }
    ASSERT_TRUE(form->Control().OpenFile(path));

    // The dialog is closed as soon as it shows; the screen right after.
    int dialogs = 0;
    QTimer::singleShot(0, form.get(), [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++dialogs;
            dialog->reject();
        }
    });
    form->Action(QStringLiteral("sendProj"))->trigger();
    ASSERT_EQ(dialogs, 1);
    form->Control().CloseFile(0);
    ASSERT_EQ(form->Control().GetFileCount(), 0);

    // Everything before the marker has been built once its answer arrives.
    AnswerWindow marker;
    auto request = std::make_unique<CreateDataParams>();
    request->file = std::make_shared<MarkerScreen>();
    request->window = marker.window;
    ASSERT_TRUE(form->DataThread().Post(std::move(request)));
    EXPECT_TRUE(marker.Wait(120s));

    // The closed dialog's answer went nowhere.
    QCoreApplication::processEvents();
    NCreateDataThread::FreeOrphanedAnswers();
    EXPECT_TRUE(form->balloons.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}
