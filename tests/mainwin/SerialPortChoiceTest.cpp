// A serial device that the system's port listing does not report (here the
// simulated controller's pseudo-terminal), named by hand in config.xml: the
// status bar, the communication settings window and config.xml all name it.
#include "tests/mainwin/MainFixture.h"

#include "tests/sim/serial/SerialControllerSim.h"
#include "comm/widgets/control/TNCommSettingForm.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

TEST_F(MainFixture, HandSetSerialDeviceIsTheOneEveryPlaceNames)
{
    CopyLanguages();
    SerialControllerSim sim;
    ASSERT_TRUE(sim.Ok());
    NFile* screen = nullptr;
    auto form = MakeOnSerialPort(sim.SlavePath(), &screen);
    ASSERT_TRUE(screen);
    form->CreateWindows();
    form->UpdateCommStatus();
    EXPECT_TRUE(form->ShownCommStatus().text.contains(sim.SlavePath())) << form->ShownCommStatus().text.toStdString();
    ASSERT_TRUE(form->windows.commSettings);

    QString shownPort;
    QString buttonText;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* window = dynamic_cast<TNCommSettingForm*>(QApplication::activeModalWidget());
        if (!window)
            return;
        shownPort = window->CommPort->currentText();
        buttonText = window->CommActive->text();
        window->close();
    });
    user.start(20);
    form->windows.commSettings();
    user.stop();

    EXPECT_EQ(shownPort.toStdString(), sim.SlavePath().toStdString());
    EXPECT_EQ(buttonText, form->GetParam(QStringLiteral("Close"))) << "the port is open";
    form->UpdateCommStatus();
    EXPECT_TRUE(form->ShownCommStatus().text.contains(sim.SlavePath())) << form->ShownCommStatus().text.toStdString();
    EXPECT_EQ(form->Setting().CommPort, sim.SlavePath());
    form->close();
}
