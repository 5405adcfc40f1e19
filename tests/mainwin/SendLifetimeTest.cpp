// Sends whose window and screens close while the build thread still compiles
// them: the builds must never read the closed screens, and answers to a
// closed send dialog are dropped.
#include "tests/mainwin/MainFixture.h"

#include "tests/support/TestGif.h"

#include "display/pipeline/NCreateDataThread.h"
#include "comm/widgets/send/TMultipeSendForm.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>

namespace {

using namespace std::chrono_literals;

// A controller model reached over Ethernet (the multi-send window offers
// only screens with a fixed address).
constexpr std::uint32_t kFixedAddressModel = 14;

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

TEST_F(MainFixture, ScreensClosedDuringTheirSendAreNeverReadByTheBuild)
{
    // The send dialog builds the current screen; the multi-send window
    // queues one build per checked screen. Each window is closed as soon as
    // its builds are asked for, and the screens right after.
    struct Case {
        const char* label;
        const char* command;
        int screens;
        std::function<void(QDialog&)> inWindow;
    };
    const Case cases[] = {
        {"send", "sendProj", 1, [](QDialog&) {}},
        {"multi-send", "oMultipeSend", 3,
         [](QDialog& dialog) {
             auto* multi = dynamic_cast<TMultipeSendForm*>(&dialog);
             ASSERT_TRUE(multi);
             QTest::mouseClick(multi->CheckAllBtn, Qt::LeftButton);
             QTest::mouseClick(multi->SendBtn, Qt::LeftButton);
             ASSERT_EQ(multi->Session().JobCount(), 3u);
         }},
    };
    const QString gif = dir.filePath(QStringLiteral("long.gif"));
    {
        QFile f(gif);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testsupport::MovingDotGif(128, 32, 96));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto form = Make();
        form->CreateWindows();
        ASSERT_TRUE(form->windows.send);
        ASSERT_TRUE(form->windows.multiSend);

        // Screens whose builds take a while: a hypertext region showing a
        // long GIF several times, on a controller reached at a fixed address.
        for (int i = 0; i < c.screens; ++i) {
            const QString path = Project(QStringLiteral("gif%1.kq3").arg(i), kFixedAddressModel);
            auto doc = NkqFile::Open(path);
            ASSERT_TRUE(doc);
            doc->ethernet.mode = 1;
            doc->ethernet.hostAddr = QStringLiteral("127.0.0.%1").arg(i + 2);
            NkqRegion* region = doc->AddProgram()->AddRegion(RegionHypertext);
            ASSERT_TRUE(region);
            for (int k = 0; k < 6; ++k)
                region->AddItem(gif, 1);
            ASSERT_TRUE(doc->Save());
            ASSERT_TRUE(form->Control().OpenFile(path));
        }

        int windows = 0;
        QTimer::singleShot(0, form.get(), [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++windows;
                c.inWindow(*dialog);
                dialog->reject();
            }
        });
        form->Action(QString::fromLatin1(c.command))->trigger();
        ASSERT_EQ(windows, 1);
        while (form->Control().GetFileCount() > 0)
            form->Control().CloseFile(0);

        // Everything before the marker has been built once its answer arrives.
        AnswerWindow marker;
        auto request = std::make_unique<CreateDataParams>();
        request->file = std::make_shared<MarkerScreen>();
        request->window = marker.window;
        ASSERT_TRUE(form->DataThread().Post(std::move(request)));
        EXPECT_TRUE(marker.Wait(120s));
        QCoreApplication::processEvents();
        NCreateDataThread::FreeOrphanedAnswers();
        EXPECT_TRUE(form->balloons.isEmpty());
        EXPECT_TRUE(messages.isEmpty());
    }
}
