// Which UDP datagrams answer which request: only the controller asked, or for
// a broadcast any controller, and never a controller's answer in another
// connection, with lanpost's local port fixed as it is in normal use.
#include "tests/lanpost/Fixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace lanpost_test;
using lanpost::Engine;
using sim::EthernetSim;
using sim::Output;
using sim::Received;

namespace {

// A UDP port on `address` that is free right now.
std::uint16_t FreeUdpPort(std::uint32_t address)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    socklen_t len = sizeof a;
    if (s < 0 || ::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        ADD_FAILURE() << "no free UDP port";
    ::close(s);
    return ntohs(a.sin_port);
}

// An address on the simulator's block with no controller behind it.
std::uint32_t NobodyAt(const EthernetSim& net)
{
    return htonl((ntohl(net.Address(0)) & 0xFFFFFF00u) | 200u);
}

lanpost::Config FixedPortConfig(const EthernetSim& net)
{
    auto cfg = ConfigFor(net);
    cfg.localUdpPort = FreeUdpPort(net.ClientAddress());
    cfg.udpLadder = {100ms, 100ms, 100ms, 100ms, 100ms};
    return cfg;
}

// The controller answers with `text` after `delay`, then repeats that answer
// every 30 ms for `repeats` times more.
sim::Responder Answering(std::string text, std::chrono::milliseconds delay, int repeats = 0)
{
    return [text, delay, repeats](const Received& r, int, EthernetSim&) {
        const std::vector<std::uint8_t> data(text.begin(), text.end());
        std::vector<Output> out{{EthernetSim::Reply(r, 0, data), delay}};
        for (int k = 0; k < repeats; ++k)
            out.push_back({EthernetSim::Reply(r, 0, data), 30ms});
        return out;
    };
}

const Note* Final(const std::vector<Note>& notes, std::uint32_t tag)
{
    for (const auto& n : notes)
        if (n.tag == tag && (n.msg == WM_KQP_ERROR || n.reply.command != 17 || n.reply.status != 0))
            return &n;
    return nullptr;
}

} // namespace

// Controller 0 keeps repeating its answer to command 5 while a request for
// the same command goes to an address where nothing answers.
TEST(LanUdpReplies, AnswersOfAnotherControllerDoNotAnswerARequest)
{
    EthernetSim net(1);
    net.SetResponder(0, Answering("A", 0ms, 40));
    Recorder win;
    Engine e(FixedPortConfig(net));
    ASSERT_TRUE(e.Startup(0));

    Request{KQP_TRANSPORT_UDP, 5, net.Address(0), win.Handle(), 1}.PostTo(e);
    ASSERT_TRUE(win.WaitUntil([](auto& v) { return Final(v, 1) != nullptr; }));
    ASSERT_TRUE(Eventually([&] { return e.Connections().idle[KQP_TRANSPORT_UDP].size() == 1; }));
    Request{KQP_TRANSPORT_UDP, 5, NobodyAt(net), win.Handle(), 2}.PostTo(e);
    ASSERT_TRUE(win.WaitUntil([](auto& v) { return Final(v, 2) != nullptr; }, 5s));

    const auto nobody = *Final(win.Notes(), 2);
    EXPECT_EQ(nobody.msg, static_cast<std::uint32_t>(WM_KQP_REPLY));
    EXPECT_EQ(nobody.reply.status, KQP_STATUS_NO_ANSWER) << "another controller's answer was taken";
    EXPECT_EQ(nobody.reply.address, NobodyAt(net));
    EXPECT_GT(e.StrayDatagrams(), 0u);

    // The controller that does answer is still answered.
    net.SetResponder(0, Answering("A", 0ms));
    Request{KQP_TRANSPORT_UDP, 5, net.Address(0), win.Handle(), 3}.PostTo(e);
    ASSERT_TRUE(win.WaitUntil([](auto& v) { return Final(v, 3) != nullptr; }));
    const auto answered = *Final(win.Notes(), 3);
    EXPECT_EQ(answered.reply.status, KQP_STATUS_OK);
    EXPECT_EQ(answered.reply.address, net.Address(0));
    EXPECT_EQ(answered.data, (std::vector<std::uint8_t>{'A'}));
}

// The controller asked stays silent; a reply from its address but another
// port (not the controller's) is not its answer.
TEST(LanUdpReplies, ReplyFromAnotherPortOfTheAddressIsNotTheAnswer)
{
    EthernetSim net(1);
    net.SetResponder(0, [](const Received&, int, EthernetSim&) { return std::vector<Output>{}; });
    auto cfg = FixedPortConfig(net);
    Recorder win;
    Engine e(cfg);
    ASSERT_TRUE(e.Startup(0));

    const int other = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(other, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = net.Address(0);
    ASSERT_EQ(::bind(other, reinterpret_cast<const sockaddr*>(&from), sizeof from), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = net.ClientAddress();
    to.sin_port = htons(cfg.localUdpPort);

    Request{KQP_TRANSPORT_UDP, 5, net.Address(0), win.Handle(), 1}.PostTo(e);
    const auto reply = sim::EncodeFrame(0x85, 0, 0, std::vector<std::uint8_t>{'X'});
    for (int k = 0; k < 25 && !Final(win.Notes(), 1); ++k) {
        ::sendto(other, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        std::this_thread::sleep_for(20ms);
    }
    ::close(other);
    ASSERT_TRUE(win.WaitUntil([](auto& v) { return Final(v, 1) != nullptr; }, 5s));
    EXPECT_EQ(Final(win.Notes(), 1)->reply.status, KQP_STATUS_NO_ANSWER);
    EXPECT_GT(e.StrayDatagrams(), 0u);
}

// With room for several UDP connections, controllers asked at the same time
// each get their own answer, whichever answers first.
TEST(LanUdpReplies, ControllersAskedAtOnceEachGetTheirOwnAnswer)
{
    EthernetSim net(3);
    net.SetResponder(0, Answering("A", 150ms));
    net.SetResponder(1, Answering("B", 20ms));
    net.SetResponder(2, Answering("C", 80ms));
    Recorder win;
    auto cfg = FixedPortConfig(net);
    cfg.maxUdpConnections = 3;
    Engine e(cfg);
    ASSERT_TRUE(e.Startup(0));

    for (std::uint32_t i = 0; i < 3; ++i)
        Request{KQP_TRANSPORT_UDP, 5, net.Address(int(i)), win.Handle(), i}.PostTo(e);
    ASSERT_TRUE(win.WaitUntil(
        [](auto& v) { return Final(v, 0) && Final(v, 1) && Final(v, 2); }, 5s));
    const auto notes = win.Notes();
    for (std::uint32_t i = 0; i < 3; ++i) {
        const auto& n = *Final(notes, i);
        EXPECT_EQ(n.reply.status, KQP_STATUS_OK) << "controller " << i;
        EXPECT_EQ(n.reply.address, net.Address(int(i))) << "controller " << i;
        EXPECT_EQ(n.data, (std::vector<std::uint8_t>{std::uint8_t('A' + i)})) << "controller " << i;
    }
}

// A broadcast next to a request to one controller: the broadcast hears every
// controller and names each; the fixed request keeps its own controller's
// answer.
TEST(LanUdpReplies, BroadcastHearsEveryControllerBesideAFixedRequest)
{
    EthernetSim net(2);
    net.SetResponder(1, [](const Received& r, int i, EthernetSim& s) {
        auto out = s.DefaultReply(r, i);
        if (r.frame.command == 5)
            out[0].delay = 100ms;
        return out;
    });
    Recorder win;
    auto cfg = FixedPortConfig(net);
    cfg.maxUdpConnections = 2;
    Engine e(cfg);
    ASSERT_TRUE(e.Startup(0));

    Request{KQP_TRANSPORT_UDP, 5, net.Address(1), win.Handle(), 1}.PostTo(e);
    Request{KQP_TRANSPORT_UDP, 17, kBroadcast, win.Handle(), 2}.PostTo(e);
    ASSERT_TRUE(win.WaitUntil([](auto& v) { return Final(v, 1) && Final(v, 2); }, 5s));

    const auto notes = win.Notes();
    EXPECT_EQ(Final(notes, 1)->reply.status, KQP_STATUS_OK);
    EXPECT_EQ(Final(notes, 1)->reply.address, net.Address(1));
    std::vector<std::uint32_t> found;
    for (const auto& n : notes)
        if (n.tag == 2 && n.reply.status == KQP_STATUS_OK)
            found.push_back(n.reply.address);
    std::sort(found.begin(), found.end());
    auto expected = std::vector<std::uint32_t>{net.Address(0), net.Address(1)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected) << "each search answer names the controller that sent it";
}

// The handler of one controller's answer asks another controller by UDP
// (one UDP connection): the first connection is free once its answer is
// handed over, so the second request is not refused as busy.
TEST(LanUdpReplies, RequestPostedFromTheHandlerOfAnAnswerGetsTheConnection)
{
    EthernetSim net(2);
    Engine* engine = nullptr;
    const std::uint32_t second = net.Address(1);
    Recorder win([&engine, second](const Note& n) {
        if (n.tag == 1 && n.msg == WM_KQP_REPLY) {
            Request{KQP_TRANSPORT_UDP, 5, second, 0, 2}.PostTo(*engine);
            std::this_thread::sleep_for(100ms);  // the handler goes on a while
        }
    });
    Engine e(ConfigFor(net));
    ASSERT_TRUE(e.Startup(win.Handle()));
    engine = &e;

    Request{KQP_TRANSPORT_UDP, 5, net.Address(0), win.Handle(), 1}.PostTo(e);
    ASSERT_TRUE(win.WaitUntil([](auto& v) { return Final(v, 2) != nullptr; }, 5s));
    const auto n = *Final(win.Notes(), 2);
    EXPECT_EQ(n.msg, static_cast<std::uint32_t>(WM_KQP_REPLY)) << "refused with " << n.error;
    EXPECT_EQ(n.reply.status, KQP_STATUS_OK);
    EXPECT_EQ(n.reply.address, second);
}
