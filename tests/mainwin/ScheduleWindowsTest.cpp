// The brightness and timed-switching windows store the schedule they send
// into the current screen: the screen's frame in the main window shows it as
// soon as the window closes, and what was typed into the frame before the
// window opened is what the window starts from.
#include "tests/mainwin/MainFixture.h"

#include "comm/widgets/control/TLumiSettingForm.h"
#include "comm/widgets/control/TTimingForm.h"
#include "frames/screen/TNScreenParams.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QSlider>
#include <QTimeEdit>
#include <QTimer>

namespace {

// Runs `open` (which shows a modal window) and `act` on that window once it
// is the active modal window; `act` closes it.
template <typename Window>
bool WhileModal(const std::function<void()>& open, const std::function<void(Window&)>& act)
{
    bool acted = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* window = dynamic_cast<Window*>(QApplication::activeModalWidget());
        if (!window || acted)
            return;
        acted = true;
        act(*window);
    });
    user.start(20);
    open();
    user.stop();
    return acted;
}

}  // namespace

TEST_F(MainFixture, ScheduleWindowsShowTheirChangesInTheScreenFrame)
{
    CopyLanguages();
    auto form = Make();
    form->CreateWindows();
    NFile* screen = form->Control().OpenFile(Project(QStringLiteral("sched.kq3")));
    ASSERT_TRUE(screen);
    form->Control().SelectFile(form->Control().IndexOfFile(screen));
    screen->ShowFrame();
    ASSERT_EQ(form->Control().GetCurrentFile(), screen);
    TNScreenParams* frame = nullptr;
    // The frame class has no meta-object of its own: find it by its C++ type.
    for (QWidget* w : form->findChildren<QWidget*>())
        if (auto* f = dynamic_cast<TNScreenParams*>(w); f && f->shown == screen)
            frame = f;
    ASSERT_TRUE(frame);
    ASSERT_TRUE(form->windows.lumiSetting && form->windows.timingSetting);

    // Brightness: a custom schedule set in the window.
    EXPECT_FALSE(frame->customLumiBtn->isChecked());
    ASSERT_TRUE(WhileModal<TLumiSettingForm>(form->windows.lumiSetting, [](TLumiSettingForm& w) {
        w.customLumiBtn->click();
        w.cLumiCheck[1]->setChecked(true);
        w.cLumiTime[1]->setTime(QTime(6, 30));
        w.cLumiBar[1]->setValue(7);
        w.close();
    }));
    EXPECT_TRUE(frame->customLumiBtn->isChecked());
    EXPECT_TRUE(frame->cLumiCheck[1]->isChecked());
    EXPECT_EQ(frame->cLumiTime[1]->time(), QTime(6, 30));
    EXPECT_EQ(frame->cLumiBar[1]->value(), 7);

    // Timed switching: a time typed into the frame is where the window starts,
    // and the window's change is what the frame shows afterwards.
    frame->useTiming->click();
    ASSERT_TRUE(frame->powerOnTime->isEnabled());
    frame->powerOnTime->setTime(QTime(5, 15));
    QTime startShownInWindow;
    ASSERT_TRUE(WhileModal<TTimingForm>(form->windows.timingSetting, [&](TTimingForm& w) {
        startShownInWindow = w.startingUp->time();
        w.shuttingDown->setTime(QTime(23, 45));
        w.close();
    }));
    EXPECT_EQ(startShownInWindow, QTime(5, 15));
    EXPECT_TRUE(frame->useTiming->isChecked());
    EXPECT_EQ(frame->powerOnTime->time(), QTime(5, 15));
    EXPECT_EQ(frame->powerOffTime->time(), QTime(23, 45));
}
