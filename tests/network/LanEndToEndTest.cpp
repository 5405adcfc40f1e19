// The network windows against simulated controllers through lanpost. lanpost
// is pointed at the simulator's loopback addresses: its broadcast target is the
// simulator's relay on 127.x.y.255, so nothing leaves 127.0.0.0/8.
#include "tests/network/NetworkSupport.h"

#include "tests/sim/ethernet/EthernetSim.h"
#include "comm/widgets/network/TEthSettingForm.h"
#include "comm/widgets/network/TIPSettingForm.h"
#include "comm/widgets/network/TTimeSettingForm.h"
#include "comm/TranslateLanReply.h"
#include "comm/network/NetworkCodec.h"
#include "platform/qt/QtWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace network_test;
using sim::EthernetSim;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Formats an address held in network byte order as dotted text with inet_ntop; INET_ADDRSTRLEN is
// room for the longest dotted form plus its terminator.
std::string Dotted(std::uint32_t networkOrder)
{
    char text[INET_ADDRSTRLEN];
    in_addr a{networkOrder};
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

// Copies the four bytes of a network-order address as they sit in memory, so element 0 is the
// first written number and element 3 the last.
Bytes AddressBytes(std::uint32_t networkOrder)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&networkOrder);
    return Bytes(p, p + 4);
}

// Members are built in declaration order, so net exists before SetUp reads its addresses and
// context exists before mainWindow; they are destroyed in reverse, so the window goes before its
// context.
class LanEndToEnd : public ::testing::Test {
protected:
    // The lanpost variables point at the simulator's broadcast, client address and port, and they
    // are all set before KQP_Startup is called.
    void SetUp() override
    {
        ::setenv("LANPOST_BROADCAST_ADDR", Dotted(net.BroadcastAddress()).c_str(), 1);
        ::setenv("LANPOST_LOCAL_ADDR", Dotted(net.ClientAddress()).c_str(), 1);
        ::setenv("LANPOST_CONTROLLER_PORT", std::to_string(net.Port()).c_str(), 1);
        ::setenv("LANPOST_LOCAL_UDP_PORT", "0", 1);
        ::setenv("LANPOST_TIME_SCALE", "0.2", 1);
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_EQ(KQP_Startup(mainWindow.Handle()), 1);
        // Reply texts come from the English table, so the feedback labels can be compared with
        // Text(key).
        SetLanReplyTexts([](const QString& k) { return English().GetParam(k); });
    }
    // Runs before the fixture's members are destroyed, so lanpost is released while the simulator
    // and window still exist.
    void TearDown() override { KQP_Release(); }

    // Keeps only the frames controller index received with the given command number, in the order
    // ReceivedBy lists them, as copies.
    std::vector<sim::Received> Frames(int index, std::uint8_t command) const
    {
        std::vector<sim::Received> out;
        for (auto& r : net.ReceivedBy(index))
            if (r.frame.command == command)
                out.push_back(r);
        return out;
    }

    QString Address(int index) const { return QString::fromStdString(net.AddressText(index)); }

    EthernetSim net{2};
    QObject context;
    platform::QtWindow mainWindow{&context, [](platform::UINT, platform::WPARAM, platform::LPARAM) {
                                      return platform::LRESULT(0);
                                  }};
};

}  // namespace

TEST_F(LanEndToEnd, IpManagementScansAndSetsAnAddressByBroadcast)
{
    TIPSettingForm form(English(), [] { return std::vector<NkqFile*>{}; });
    // A successful scan and set should raise no message, so any message the form shows fails the
    // test with its text.
    form.ShowMessage = [](const QString& t) { ADD_FAILURE() << t.toStdString(); };
    form.show();
    form.btnScan->click();
    // The scan is over once btnScan is enabled again; the wait gives up after the 30000 limit.
    ASSERT_TRUE(RunUntil([&] { return form.btnScan->isEnabled(); }, 30000));
    EXPECT_TRUE(form.Feedback->text().endsWith(Text("ScanningComplete")));
    // Column 2 holds the address; the row order is not fixed, so both lists are sorted before they
    // are compared.
    ASSERT_EQ(form.listView->topLevelItemCount(), 2);
    QStringList found;
    for (int i = 0; i < 2; ++i)
        found << form.listView->topLevelItem(i)->text(2);
    found.sort();
    QStringList expected{Address(0), Address(1)};
    expected.sort();
    EXPECT_EQ(found, expected);
    // Each row shows the MAC address the controller has, in its written order.
    for (int i = 0; i < 2; ++i) {
        const auto* row = form.listView->topLevelItem(i);
        // Finds which controller a row belongs to by its address, for example a row showing
        // Address(1) gives c = 1.
        const int c = row->text(2) == Address(0) ? 0 : 1;
        EXPECT_EQ(row->text(1), network::MacText(net.Mac(c))) << "controller " << c;
    }
    // The scan's command 17 reached controller 0 as a broadcast.
    ASSERT_FALSE(Frames(0, 17).empty());
    EXPECT_TRUE(Frames(0, 17)[0].broadcast);

    // Set the address of controller 0, whichever row it is.
    const int row = form.listView->topLevelItem(0)->text(2) == Address(0) ? 0 : 1;
    form.listView->setCurrentItem(form.listView->topLevelItem(row));
    form.IPAddrReSetting->click();
    const auto ip = AddressBytes(net.Address(0));
    // Keeps controller 0's first three numbers and sets the last to 77, so a.b.c.d becomes
    // a.b.c.77.
    const QString newIp = QStringLiteral("%1.%2.%3.77").arg(ip[0]).arg(ip[1]).arg(ip[2]);
    form.editIPAddr->setText(newIp);
    form.btnSetting->click();
    ASSERT_TRUE(RunUntil([&] { return form.Feedback->text().endsWith(Text("EthernetAddressSettingSuccess")); }, 30000))
        << form.Feedback->text().toStdString();
    EXPECT_EQ(form.listView->topLevelItem(row)->text(2), newIp);

    // A loaded machine may see a repeat; every copy is the same request.
    const auto sets = Frames(0, 14);
    ASSERT_GE(sets.size(), 1u);
    EXPECT_TRUE(sets[0].broadcast);
    EXPECT_EQ(sets[0].frame.word1, 7);
    EXPECT_EQ(sets[0].frame.word2, 1);
    const auto mac = net.Mac(0);
    Bytes expectedData{ip[0], ip[1], ip[2], 77, 255, 0, 0, 0, 127, 0, 0, 1};
    // The MAC edit holds the row's MAC, q1..q6 in written order.
    expectedData.insert(expectedData.end(), {mac[3], mac[2], mac[1], mac[0], 0, 0, mac[5], mac[4]});
    expectedData.insert(expectedData.end(), {mac[0], mac[1], mac[2], mac[3], mac[4], mac[5], 0, 0});
    EXPECT_EQ(sets[0].frame.data, expectedData);
}

TEST_F(LanEndToEnd, ClockGoesByTcpToAFixedAddress)
{
    // A mode 1 screen holding controller 1's address, so the clock goes to that fixed address.
    auto screen = Screen("s.kq3", 1, Address(1));
    screen->type = 3;  // Ethernet only
    TTimeSettingForm form(English(), nullptr, [&] { return screen.get(); });
    // Taken before the click, this gives the lower bound for the clock value that is sent.
    const QDateTime before = QDateTime::currentDateTime();
    form.setting->click();
    ASSERT_TRUE(RunUntil([&] { return !form.Label1->text().isEmpty(); }, 30000));
    EXPECT_TRUE(form.Label1->text().endsWith(" >>> " + Text("TimeSettingSuccess")));
    EXPECT_EQ(network::LabelColor(form.Label1), clReportGreen);

    const auto frames = Frames(1, 1);
    ASSERT_GE(frames.size(), 1u);
    EXPECT_TRUE(frames[0].tcp);
    ASSERT_EQ(frames[0].frame.data.size(), 4u);
    const auto& d = frames[0].frame.data;
    // The four data bytes are read most significant first.
    const std::uint32_t sent = std::uint32_t(d[0]) << 24 | std::uint32_t(d[1]) << 16 | std::uint32_t(d[2]) << 8 | d[3];
    const std::uint32_t low = *network::ClockValue(before);
    EXPECT_GE(sent, low);
    // The value sent may run at most 60 past ClockValue(before), which allows for the time between
    // taking before and sending.
    EXPECT_LE(sent, low + 60);
    // Controller 0 got no command 1, so the clock was not broadcast.
    EXPECT_TRUE(Frames(0, 1).empty());
}

TEST_F(LanEndToEnd, EthernetSettingsConfirmedAndUnanswered)
{
    NETHERNETTYPE record;
    // Mode 1 with controller 0's address sends the setting by TCP to that controller.
    record.mode = 1;
    record.hostAddr = Address(0);
    TEthSettingForm form(record, English(), [] { return std::vector<NkqFile*>{}; });
    form.show();
    form.rbSetting->click();
    form.esIPAddr->setText(QStringLiteral("127.0.0.200"));
    form.esNetMask->setText(QStringLiteral("255.0.0.0"));
    form.esGateWay->setText(QStringLiteral("127.0.0.1"));
    form.btnSettingApply->click();
    ASSERT_TRUE(RunUntil([&] { return !form.sFeedback->text().isEmpty(); }, 30000));
    EXPECT_TRUE(form.sFeedback->text().endsWith(Text("EthernetAddressSettingSuccess")));
    // On success the caller's record takes the new address.
    EXPECT_EQ(record.hostAddr, "127.0.0.200");
    const auto sets = Frames(0, 14);
    ASSERT_GE(sets.size(), 1u);
    EXPECT_TRUE(sets[0].tcp);
    EXPECT_EQ(sets[0].frame.data.size(), 20u);
    EXPECT_EQ(Bytes(sets[0].frame.data.begin(), sets[0].frame.data.begin() + 4), (Bytes{127, 0, 0, 200}));

    // A controller that never answers: the record keeps its address.
    record.hostAddr = Address(1);
    // With an empty responder, controller 1 never replies.
    net.SetResponder(1, [](const sim::Received&, int, EthernetSim&) { return std::vector<sim::Output>{}; });
    form.esIPAddr->setText(QStringLiteral("127.0.0.201"));
    form.btnSettingApply->click();
    // A longer limit than the others, because the form's own time-out has to pass first.
    ASSERT_TRUE(RunUntil([&] { return form.sFeedback->text().endsWith(Text("SendTimeOut")); }, 60000))
        << form.sFeedback->text().toStdString();
    EXPECT_EQ(network::LabelColor(form.sFeedback), clReportRed);
    // On a time-out the record keeps its old address.
    EXPECT_EQ(record.hostAddr, Address(1));
}
