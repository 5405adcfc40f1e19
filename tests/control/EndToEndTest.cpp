// The dialogs against simulated controllers on loopback through lanpost. The
// broadcast target, the controllers' port and the local address are redirected
// to the simulator's loopback block before lanpost starts.
#include "tests/control/ControlFixture.h"

#include "tests/sim/ethernet/EthernetSim.h"
#include "tests/support/LanpostEnvironment.h"
#include "document/NCardType.h"
#include "comm/widgets/control/TLumiSettingForm.h"
#include "comm/widgets/control/TSearchform.h"
#include "comm/widgets/control/TTestForm.h"
#include "comm/widgets/control/TTimingForm.h"
#include "comm/control/ControllerSearch.h"

#include "platform/qt/QtWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>
#include <set>

// Adds three simulated Ethernet controllers and a started lanpost to the control fixture, so each
// test can check what a dialog sends over the network (`net`) as well as what reaches the serial
// simulator (`sim`).
class ControlOverLan : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        net = std::make_unique<sim::EthernetSim>(3);
        testsupport::PointLanpostAt(*net, "0.25");
        // KQP_Startup needs a window handle; this window answers every message with 0.
        fallback = std::make_unique<platform::QtWindow>(&context, [](platform::UINT, platform::WPARAM, platform::LPARAM) {
            return platform::LRESULT(0);
        });
        // Any result but 1 stops the test before a dialog is built.
        ASSERT_EQ(KQP_Startup(fallback->Handle()), 1);
        // With no flags source set, the model table decides the links, and this model's entry is
        // Ethernet only. That is why the first test expects no serial requests while the third
        // sets a source of its own.
        file->type = kEthernetModel;
    }

    void TearDown() override
    {
        // Lanpost is released before its environment is reset and before the window whose handle
        // it was given goes away.
        KQP_Release();
        testsupport::ResetLanpostEnvironment();
        fallback.reset();
        net.reset();
        ControlFixture::TearDown();
    }

    // Runs the event loop until the label's text ends with `suffix` or `timeoutMs` passes. Only
    // the end of the text is compared, so whatever the dialog puts before the report text is not
    // checked here.
    bool WaitLabel(QLabel* label, const QString& suffix, int timeoutMs = 15000)
    {
        return RunUntil([&] { return label->text().endsWith(suffix); }, timeoutMs);
    }

    QObject context;
    std::unique_ptr<sim::EthernetSim> net;
    std::unique_ptr<platform::QtWindow> fallback;
};

TEST_F(ControlOverLan, BrightnessByBroadcastReachesEveryController)
{
    // Mode 0 sends to the broadcast address over UDP, so every controller should get the same
    // frame.
    file->ethernet.mode = 0;
    file->lumiMode = 2;
    file->lumiTime2 = 18 * 3600;
    TLumiSettingForm dlg(*language, box.get(), Getter());
    dlg.show();
    dlg.setting->click();
    // The expected bytes come from the dialog itself, so this test checks delivery; PayloadTest
    // checks the byte layout.
    const auto expected = dlg.Schedule().Bytes();
    for (int i = 0; i < net->Count(); ++i) {
        // Waits up to 10 s for each controller; the controller's index is printed on failure.
        ASSERT_TRUE(net->WaitForFrames(i, 1, std::chrono::seconds(10))) << i;
        const auto got = net->ReceivedBy(i)[0];
        EXPECT_TRUE(got.broadcast);
        EXPECT_FALSE(got.tcp);
        EXPECT_EQ(got.frame.command, 2);
        EXPECT_EQ(got.frame.data, std::vector<std::uint8_t>(expected.begin(), expected.end()));
    }
    ASSERT_TRUE(WaitLabel(dlg.Feedback, QLatin1Char(' ') + Text("LuminanceSettingSuccess")));
    EXPECT_TRUE(dlg.Feedback->text().startsWith(QStringLiteral(">>> ")));
    EXPECT_EQ(control::LabelColor(dlg.Feedback), clReportGreen);
    EXPECT_TRUE(sim->Requests().empty()) << "the model has no serial link";
}

TEST_F(ControlOverLan, TimedSwitchingByTcpToTheFixedAddressOnly)
{
    file->ethernet.mode = 1;
    // Any mode but 0 sends over TCP to this address, which here is controller 1's.
    file->ethernet.hostAddr = QString::fromStdString(net->AddressText(1));
    TTimingForm dlg(*language, box.get(), Getter());
    dlg.show();
    dlg.timingUse->click();
    dlg.startingUp->setTime(QTime(6, 0));
    dlg.shuttingDown->setTime(QTime(22, 0));
    dlg.setting->click();
    ASSERT_TRUE(net->WaitForFrames(1, 1, std::chrono::seconds(10)));
    const auto got = net->ReceivedBy(1)[0];
    EXPECT_TRUE(got.tcp);
    EXPECT_EQ(got.frame.command, 3);
    // 06:00 is 21600 s, sent as 0x00 0x54 0x60; 22:00 is 79200 s, sent as 0x01 0x35 0x60; the last
    // byte is 1 because timing is in use.
    EXPECT_EQ(got.frame.data, (std::vector<std::uint8_t>{0x00, 0x54, 0x60, 0x01, 0x35, 0x60, 0x01}));
    ASSERT_TRUE(WaitLabel(dlg.feedback, QStringLiteral(" >>> ") + Text("TimeSwitchSettingSuccess")));
    EXPECT_EQ(control::LabelColor(dlg.feedback), clReportGreen);
    // TCP goes to the fixed address only, so the other two controllers must see nothing.
    EXPECT_TRUE(net->ReceivedBy(0).empty());
    EXPECT_TRUE(net->ReceivedBy(2).empty());
}

TEST_F(ControlOverLan, ScreenTestOverBothLinksAndAControllersRefusal)
{
    // The serial port has to be open for the serial half of the operation to run.
    ASSERT_TRUE(box->SetActive(true));
    file->ethernet.mode = 1;
    file->ethernet.hostAddr = QString::fromStdString(net->AddressText(0));
    TTestForm dlg(*language, box.get(), Getter());
    // Overrides the Ethernet-only model table so that one click uses both links, serial first.
    dlg.Link().SetCommFlagsSource([](const NkqFile&) { return std::uint8_t(CardCommSerial | CardCommEthernet); });
    dlg.show();
    dlg.buttons[3]->click();
    ASSERT_TRUE(WaitSerial(1, 5000));
    EXPECT_EQ(sim->Requests()[0].command, 164);
    ASSERT_TRUE(net->WaitForFrames(0, 1, std::chrono::seconds(10)));
    EXPECT_EQ(net->ReceivedBy(0)[0].frame.command, 19);
    EXPECT_EQ(net->ReceivedBy(0)[0].frame.word1, 3);
    EXPECT_TRUE(net->ReceivedBy(0)[0].frame.data.empty());
    // Both answers are "OperationSuccess"; the label keeps the last line only.
    ASSERT_TRUE(WaitLabel(dlg.Label1, QStringLiteral(" >>> ") + Text("OperationSuccess")));
    EXPECT_EQ(dlg.Label1->text().count(QStringLiteral(">>>")), 1);

    // From here on, controller 0 answers each frame it receives with EthernetSim::Reply(r, 7)
    // instead of the simulator's usual answer.
    net->SetResponder(0, [](const sim::Received& r, int, sim::EthernetSim&) {
        return std::vector<sim::Output>{{sim::EthernetSim::Reply(r, 7)}};
    });
    // Ethernet only now, so the last button sends nothing over the serial link.
    dlg.Link().SetCommFlagsSource([](const NkqFile&) { return std::uint8_t(CardCommEthernet); });
    dlg.buttons.back()->click();
    ASSERT_TRUE(WaitLabel(dlg.Label1, QStringLiteral(" >>> ") + Text("ModuleMismatching")));
    // That answer is shown as ModuleMismatching, in red.
    EXPECT_EQ(control::LabelColor(dlg.Label1), clReportRed);
    EXPECT_EQ(net->ReceivedBy(0).back().frame.word1, 255);
}

