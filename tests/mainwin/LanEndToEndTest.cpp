// The main window's own controller commands through the real lanpost to
// simulated controllers on loopback: requests go where the screen says, and
// a read-back head comes back into the current screen.
#include "MainFixture.h"

#include "EthernetSim.h"
#include "LanpostEnvironment.h"

#include <cstdlib>

class MainOverLan : public MainFixture {
protected:
    void SetUp() override
    {
        net = std::make_unique<sim::EthernetSim>(2);
        testsupport::PointLanpostAt(*net, "0.25");
    }

    void TearDown() override
    {
        ::setenv("LANPOST_BROADCAST_ADDR", "127.0.0.1", 1);
        ::unsetenv("LANPOST_LOCAL_ADDR");
        ::unsetenv("LANPOST_CONTROLLER_PORT");
        ::unsetenv("LANPOST_LOCAL_UDP_PORT");
        ::unsetenv("LANPOST_TIME_SCALE");
        net.reset();
    }

    // The real lanpost, started and released by the main window.
    MainFormEnv RealLan()
    {
        MainFormEnv env = Env();
        env.lanStartup = &KQP_Startup;
        env.lanPost = &KQP_PostPacket;
        env.lanRelease = &KQP_Release;
        return env;
    }

    std::unique_ptr<sim::EthernetSim> net;
};

TEST_F(MainOverLan, ReadBackOverTcpChangesTheCurrentScreen)
{
    const NCARDTYPE* ethernet = ModelWithFlags(CardCommEthernet, CardCommSerial | CardCommEthernet);
    ASSERT_TRUE(ethernet);
    net->SetResponder(0, [](const sim::Received& request, int, sim::EthernetSim&) {
        std::vector<std::uint8_t> head(200, 0);
        head[0] = 'H';
        head[1] = 'S';
        head[2] = 11;
        head[19] = 96;
        head[21] = 32;
        head[22] = 1;
        return std::vector<sim::Output>{{sim::EthernetSim::Reply(request, 0, head), {}}};
    });
    auto form = Make(RealLan());
    NFile* f = form->Control().OpenFile(Project(QStringLiteral("lan.kq3"), ethernet->id));
    ASSERT_TRUE(f);
    form->Control().SelectFile(0);
    f->document->ethernet.mode = 1;
    f->document->ethernet.hostAddr = QString::fromStdString(net->AddressText(0));

    form->sParamReadClick();
    ASSERT_TRUE(RunUntil([&] { return f->document->type == 11u; })) << form->ReportText().toStdString();
    EXPECT_EQ(f->document->color, 1);
    EXPECT_EQ(f->document->height, 32u);
    EXPECT_EQ(f->document->width, 96u);
    const auto got = net->ReceivedBy(0);
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(got.back().tcp);
    EXPECT_EQ(got.back().frame.command, 4);
    EXPECT_TRUE(net->ReceivedBy(1).empty()) << "a fixed address reaches only its controller";
    EXPECT_TRUE(form->ReportText().contains(QStringLiteral("#008000")));
    form->close();
}

TEST_F(MainOverLan, ClearWithoutFixedAddressGoesToTheBroadcastTarget)
{
    const NCARDTYPE* ethernet = ModelWithFlags(CardCommEthernet, CardCommSerial | CardCommEthernet);
    ASSERT_TRUE(ethernet);
    auto form = Make(RealLan());
    form->Control().OpenFile(Project(QStringLiteral("bc.kq3"), ethernet->id));
    form->Control().SelectFile(0);
    form->oClearDataClick();
    ASSERT_TRUE(net->WaitForFrames(0, 1, std::chrono::seconds(10)));
    ASSERT_TRUE(net->WaitForFrames(1, 1, std::chrono::seconds(10)));
    const auto got = net->ReceivedBy(0);
    EXPECT_TRUE(got.front().broadcast);
    EXPECT_FALSE(got.front().tcp);
    EXPECT_EQ(got.front().frame.command, 18);
    form->close();
}

// A controller that refuses the connection: lanpost notes the refusal and
// tries again until the request's time is up. The status line shows the one
// final result, not the refusal before it.
TEST_F(MainOverLan, ARefusedConnectionReportsOnceOnTheStatusLine)
{
    const NCARDTYPE* ethernet = ModelWithFlags(CardCommEthernet, CardCommSerial | CardCommEthernet);
    ASSERT_TRUE(ethernet);
    CopyLanguages();
    auto form = Make(RealLan());
    NFile* f = form->Control().OpenFile(Project(QStringLiteral("refused.kq3"), ethernet->id));
    ASSERT_TRUE(f);
    form->Control().SelectFile(0);
    f->document->ethernet.mode = 1;
    f->document->ethernet.hostAddr = QStringLiteral("127.0.0.254");  // nothing listens there
    const QString timeOut = form->Language().GetParam(QStringLiteral("SendTimeOut"));
    QStringList shown;
    form->adjustTimeClick();
    ASSERT_TRUE(RunUntil([&] {
        const QString now = form->ReportText();
        if (shown.isEmpty() || shown.back() != now)
            shown << now;
        return now.contains(timeOut);
    })) << shown.join(QLatin1Char('\n')).toStdString();
    const QString error = form->Language().GetParam(QStringLiteral("Error")) + QLatin1Char(':');
    for (const QString& line : shown)
        EXPECT_FALSE(line.contains(error)) << line.toStdString();
    form->close();
}
