// lanpost's engine against simulated controllers on loopback: requests and
// replies, the time-out ladder, the search, connections and their limits.
#include "tests/lanpost/Fixture.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <cerrno>

using namespace lanpost_test;
using lanpost::Engine;
using sim::EthernetSim;
using sim::Output;
using sim::Received;

TEST(LanEngine, TcpRequestIsAnsweredWithTheReplyFields)
{
    EthernetSim net(1);
    Recorder win;
    Engine e(ConfigFor(net));
    ASSERT_TRUE(e.Startup(0));
    // Echoes the command with bit 7 set, status 0, word 0x0B0C and four data bytes; the note must
    // carry each of these.
    net.SetResponder(0, [](const Received& r, int, EthernetSim&) {
        const std::vector<std::uint8_t> data = {'V', '2', '.', '1'};
        return std::vector<Output>{{sim::EncodeFrame(std::uint8_t(r.frame.command | 0x80), 0, 0x0B0C, data)}};
    });

    Request req{KQP_TRANSPORT_TCP, 5, net.Address(0), win.Handle(), 77, {1, 2, 3}, 0x0102, 0x0304};
    req.PostTo(e);  // the record and its data are gone when the call returns
    ASSERT_TRUE(win.WaitForCount(1));

    const auto got = net.ReceivedBy(0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].tcp);
    EXPECT_EQ(got[0].frame.command, 5);
    EXPECT_EQ(got[0].frame.word1, 0x0102);
    EXPECT_EQ(got[0].frame.word2, 0x0304);
    EXPECT_EQ(got[0].frame.data, (std::vector<std::uint8_t>{1, 2, 3}));

    // The note reports command 5 even though the frame carried 5 with bit 7 set.
    const auto n = win.Notes()[0];
    EXPECT_EQ(n.msg, static_cast<std::uint32_t>(WM_KQP_REPLY));
    EXPECT_EQ(n.tag, 77u);
    EXPECT_EQ(n.reply.address, net.Address(0));
    EXPECT_EQ(n.reply.command, 5u);
    EXPECT_EQ(n.reply.status, 0);
    EXPECT_EQ(n.reply.word2, 0x0B0C);
    EXPECT_EQ(n.reply.reserved, 0u);
    EXPECT_EQ(n.data, (std::vector<std::uint8_t>{'V', '2', '.', '1'}));
}

TEST(LanEngine, RequestsToOneControllerGoOutOneAfterTheOther)
{
    EthernetSim net(1);
    Recorder win;
    Engine e(ConfigFor(net));
    ASSERT_TRUE(e.Startup(0));
    // Each reply is held back 150 ms, so a request sent before the previous reply arrived would
    // show up in the timestamps.
    net.SetResponder(0, [](const Received& r, int i, EthernetSim& s) {
        auto out = s.DefaultReply(r, i);
        out[0].delay = 150ms;
        return out;
    });
    for (std::uint32_t tag = 1; tag <= 3; ++tag)
        Request{KQP_TRANSPORT_TCP, tag, net.Address(0), win.Handle(), tag}.PostTo(e);
    ASSERT_TRUE(win.WaitForCount(3));
    const auto got = net.ReceivedBy(0);
    const auto notes = win.Notes();
    ASSERT_EQ(got.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].frame.command, i + 1);
        EXPECT_EQ(notes[i].tag, i + 1);
        if (i > 0) {
            // Compares each send with the moment the previous note was recorded.
            EXPECT_GE(got[i].when, notes[i - 1].when) << "sent before the previous reply arrived";
        }
    }
}

TEST(LanEngine, UdpLadderSendsFiveTimesThenReportsNoAnswer)
{
    EthernetSim net(1);
    // The controller never answers, so every step of the ladder runs out.
    net.SetResponder(0, [](const Received&, int, EthernetSim&) { return std::vector<Output>{}; });
    Recorder win;
    auto cfg = ConfigFor(net);
    // The steps add up to 101+102+201+202+303 = 909 ms, the earliest the final note may come.
    cfg.udpLadder = {101ms, 102ms, 201ms, 202ms, 303ms};
    Engine e(cfg);
    ASSERT_TRUE(e.Startup(0));

    const auto posted = std::chrono::steady_clock::now();
    Request{KQP_TRANSPORT_UDP, 18, net.Address(0), win.Handle(), 5}.PostTo(e);
    ASSERT_TRUE(win.WaitForFinal());
    const auto got = net.ReceivedBy(0);
    ASSERT_EQ(got.size(), 5u);
    // Each send comes no earlier than the ladder's waits after the request.
    // Bounds from the moment of posting hold on a loaded machine too: the
    // simulator stamps a datagram when it gets round to reading it, which is
    // never before it was sent, and a busy engine only sends later.
    constexpr auto clockGrain = 5ms;
    // The due times add up the ladder: send 1 no earlier than posted+101 ms, send 2 +203, send 3
    // +404 and send 4 +606; the last 303 ms wait gives 909.
    auto due = posted;
    for (std::size_t i = 1; i < got.size(); ++i) {
        due += cfg.udpLadder[i - 1];
        EXPECT_GE(got[i].when, due - clockGrain) << "send " << i;
    }
    const auto n = win.Notes();
    ASSERT_EQ(n.size(), 1u);
    // The give-up is reported as a reply with status NO_ANSWER, the request's command and no data.
    EXPECT_EQ(n[0].reply.status, KQP_STATUS_NO_ANSWER);
    EXPECT_EQ(n[0].reply.command, 18u);
    EXPECT_EQ(n[0].reply.word2, 0);
    EXPECT_EQ(n[0].data.size(), 0u);
    EXPECT_GE(n[0].when, posted + 909ms - clockGrain) << "the answer waits for the whole ladder";
}

// Frames that are not the reply are ignored and never lengthen the wait.
TEST(LanEngine, StrayFramesAreIgnoredAndDoNotExtendTheWait)
{
    struct Case {
        const char* name;
        std::uint32_t transport;
    };
    for (const Case c : {Case{"tcp", KQP_TRANSPORT_TCP}, Case{"udp", KQP_TRANSPORT_UDP}}) {
        EthernetSim net(1);
        // Every 40 ms for 2 s: an echo without bit 7, a reply to another
        // command, a corrupt reply and a reply with a short length field.
        net.SetResponder(0, [](const Received& r, int, EthernetSim&) {
            std::vector<Output> out;
            const std::uint8_t cmd = r.frame.command;
            // 50 rounds of stray frames, 40 ms apart, span about 2 s.
            for (int k = 0; k < 50; ++k) {
                auto corrupt = EthernetSim::Reply(r, 0);
                corrupt[10] ^= 0x40;
                auto longLen = EthernetSim::Reply(r, 0);
                longLen[8] = 9;
                out.push_back({sim::EncodeFrame(cmd, 0, 0), 40ms});
                out.push_back({sim::EncodeFrame(std::uint8_t((cmd + 1) | 0x80), 0, 0)});
                out.push_back({corrupt});
                if (r.tcp)
                    continue;  // on a stream a bad length swallows what follows
                out.push_back({longLen});
            }
            return out;
        });
        Recorder win;
        auto cfg = ConfigFor(net);
        // Both transports give up after 400 ms, so a final note well within 1.5 s shows that the
        // strays did not restart the wait.
        cfg.tcpTimeout = 400ms;
        cfg.udpLadder = {80ms, 80ms, 80ms, 80ms, 80ms};
        Engine e(cfg);
        ASSERT_TRUE(e.Startup(0));
        const auto start = Clock::now();
        Request{c.transport, 3, net.Address(0), win.Handle(), 1}.PostTo(e);
        ASSERT_TRUE(win.WaitForFinal()) << c.name;
        const auto took = Clock::now() - start;
        EXPECT_LT(took, 1500ms) << c.name << ": the stray frames kept the request alive";
        // Exactly one note: none of the stray frames was taken for the reply.
        EXPECT_EQ(win.Count(), 1u) << c.name;
    }
}

TEST(LanEngine, TcpGiveUpClosesTheConnectionAndTheNextRequestConnectsAnew)
{
    EthernetSim net(1);
    // Atomic because the test writes it while the responder reads it.
    std::atomic<bool> silent{true};
    net.SetResponder(0, [&silent](const Received& r, int i, EthernetSim& s) {
        return silent ? std::vector<Output>{} : s.DefaultReply(r, i);
    });
    Recorder win;
    auto cfg = ConfigFor(net);
    cfg.tcpTimeout = 300ms;
    Engine e(cfg);
    ASSERT_TRUE(e.Startup(0));

    const auto start = Clock::now();
    Request{KQP_TRANSPORT_TCP, 2, net.Address(0), win.Handle(), 1}.PostTo(e);
    ASSERT_TRUE(win.WaitForFinal());
    EXPECT_GE(Clock::now() - start, 300ms);
    ASSERT_TRUE(net.WaitForFrames(0, 1, 1s));
    // The request frame reaches the controller once during the whole timeout.
    EXPECT_EQ(net.ReceivedBy(0).size(), 1u) << "TCP sends once";

    silent = false;
    Request{KQP_TRANSPORT_TCP, 2, net.Address(0), win.Handle(), 2}.PostTo(e);
    ASSERT_TRUE(win.WaitForCount(2));
    EXPECT_EQ(win.Notes()[1].reply.status, 0);
    // Two accepted connections show that the give-up closed the first connection and the next
    // request opened a new one.
    EXPECT_EQ(net.AcceptedConnections(0), 2);
}

TEST(LanEngine, ControllerClosingTheConnectionIsReconnected)
{
    EthernetSim net(1);
    Recorder win;
    Engine e(ConfigFor(net));
    ASSERT_TRUE(e.Startup(0));
    Request{KQP_TRANSPORT_TCP, 1, net.Address(0), win.Handle(), 1}.PostTo(e);
    ASSERT_TRUE(win.WaitForCount(1));
    net.DropTcpConnections(0);
    // Gives the engine time to see the close before the next request is posted.
    std::this_thread::sleep_for(50ms);
    Request{KQP_TRANSPORT_TCP, 1, net.Address(0), win.Handle(), 2}.PostTo(e);
    ASSERT_TRUE(win.WaitForCount(2));
    EXPECT_EQ(win.Notes()[1].msg, static_cast<std::uint32_t>(WM_KQP_REPLY));
    EXPECT_EQ(win.Notes()[1].reply.status, 0);
    // The second request ran over a new connection.
    EXPECT_EQ(net.AcceptedConnections(0), 2);
}

TEST(LanEngine, RefusedConnectionIsRetriedWithPausesUntilTheDeadline)
{
    EthernetSim net(1);
    net.RefuseTcp(0, true);
    Recorder win;
    auto cfg = ConfigFor(net);
    // With 600 ms and 100 ms pauses there are several connect attempts, yet only one error note
    // comes, followed by NO_ANSWER.
    cfg.tcpTimeout = 600ms;
    cfg.reconnectPause = 100ms;
    Engine e(cfg);
    ASSERT_TRUE(e.Startup(0));

    // Refused throughout: one error, then "no answer" at the deadline.
    const auto start = Clock::now();
    Request{KQP_TRANSPORT_TCP, 1, net.Address(0), win.Handle(), 1}.PostTo(e);
    ASSERT_TRUE(win.WaitForFinal());
    // 550 ms instead of 600 leaves room for timer grain.
    EXPECT_GE(Clock::now() - start, 550ms);
    auto notes = win.Notes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].msg, static_cast<std::uint32_t>(WM_KQP_ERROR));
    EXPECT_EQ(notes[0].error, static_cast<std::uintptr_t>(ECONNREFUSED));
    EXPECT_EQ(notes[1].reply.status, KQP_STATUS_NO_ANSWER);

    // The controller comes up while the request waits: it goes out and is answered.
    Request{KQP_TRANSPORT_TCP, 1, net.Address(0), win.Handle(), 2}.PostTo(e);
    // The third note is the refusal error for the second request; the controller then accepts, and
    // a later attempt before the deadline delivers the request.
    ASSERT_TRUE(win.WaitForCount(3));
    net.RefuseTcp(0, false);
    ASSERT_TRUE(win.WaitForCount(4));
    notes = win.Notes();
    EXPECT_EQ(notes[2].msg, static_cast<std::uint32_t>(WM_KQP_ERROR));
    EXPECT_EQ(notes[3].msg, static_cast<std::uint32_t>(WM_KQP_REPLY));
    EXPECT_EQ(notes[3].reply.status, 0);
}

TEST(LanEngine, SplitAndMergedTcpRepliesAreReassembled)
{
    struct Case {
        const char* name;
        std::function<std::vector<Output>(const std::vector<std::uint8_t>& reply)> shape;
    };
    const Case cases[] = {
        {"split in three",
         [](const auto& f) {
             // The reply arrives in three pieces split at bytes 5 and 12, with 30 ms between
             // pieces, so each piece comes in a separate read.
             return std::vector<Output>{{{f.begin(), f.begin() + 5}},
                                        {{f.begin() + 5, f.begin() + 12}, 30ms},
                                        {{f.begin() + 12, f.end()}, 30ms}};
         }},
        {"noise before, in the same send",
         [](const auto& f) {
             // Noise bytes arrive ahead of the real frame in one send; the engine must find the
             // frame behind them.
             std::vector<std::uint8_t> b = {'K', 'Q', 0x85, 0x00, 'K', 0x01};
             b.insert(b.end(), f.begin(), f.end());
             return std::vector<Output>{{b}};
         }},
        {"stale reply and the reply merged",
         [](const auto& f) {
             // A reply to another command comes directly ahead of the real reply in the same send;
             // it must be skipped.
             auto b = sim::EncodeFrame(0x81, 0, 0);  // answer to another command
             b.insert(b.end(), f.begin(), f.end());
             return std::vector<Output>{{b}};
         }},
    };
    for (const auto& c : cases) {
        EthernetSim net(1);
        net.SetResponder(0, [&](const Received& r, int, EthernetSim&) {
            // Status 3 and 40 data bytes of 0x5A, checked after the pieces are joined.
            return c.shape(EthernetSim::Reply(r, 3, std::vector<std::uint8_t>(40, 0x5A)));
        });
        Recorder win;
        Engine e(ConfigFor(net));
        ASSERT_TRUE(e.Startup(0));
        Request{KQP_TRANSPORT_TCP, 5, net.Address(0), win.Handle(), 1}.PostTo(e);
        ASSERT_TRUE(win.WaitForCount(1)) << c.name;
        const auto n = win.Notes()[0];
        EXPECT_EQ(n.reply.command, 5u) << c.name;
        EXPECT_EQ(n.reply.status, 3) << c.name;
        EXPECT_EQ(n.data, std::vector<std::uint8_t>(40, 0x5A)) << c.name;
    }
}

TEST(LanEngine, SearchGathersEveryControllerOnceAndEndsWithTheLadder)
{
    EthernetSim net(3);
    // Controller 0 ignores the list of those already found and answers every
    // repeat; the others answer once, as they should.
    net.SetResponder(0, [](const Received& r, int i, EthernetSim& s) {
        Received copy = r;
        copy.frame.data.clear();
        return s.DefaultReply(copy, i);
    });
    Recorder win;
    auto cfg = ConfigFor(net);
    // Five 120 ms steps make 600 ms, well under the 1500 ms bound even though controller 0 answers
    // every repeat.
    cfg.udpLadder = {120ms, 120ms, 120ms, 120ms, 120ms};
    Engine e(cfg);
    ASSERT_TRUE(e.Startup(0));

    const auto start = Clock::now();
    Request{KQP_TRANSPORT_UDP, 17, kBroadcast, win.Handle(), 9}.PostTo(e);
    ASSERT_TRUE(win.WaitForFinal());
    EXPECT_LT(Clock::now() - start, 1500ms) << "answers kept the search going";

    const auto notes = win.Notes();
    std::vector<std::array<std::uint8_t, 6>> found;
    // Every note but the last is an answer; the last note ends the search with NO_ANSWER.
    for (std::size_t i = 0; i + 1 < notes.size(); ++i) {
        EXPECT_EQ(notes[i].reply.command, 17u);
        ASSERT_GE(notes[i].data.size(), 6u);
        std::array<std::uint8_t, 6> mac;
        std::copy_n(notes[i].data.begin(), 6, mac.begin());
        int sender = 0;
        // The sender is identified by matching the first six data bytes against each simulated
        // controller's MAC record.
        while (sender < net.Count() && net.MacRecord(sender) != mac)
            ++sender;
        ASSERT_LT(sender, net.Count());
        EXPECT_EQ(notes[i].reply.address, net.Address(sender)) << "the controller that answered";
        if (std::find(found.begin(), found.end(), mac) == found.end())
            found.push_back(mac);
    }
    // Controller 0 may appear in several notes, but only three distinct controllers may be found.
    EXPECT_EQ(found.size(), 3u);
    EXPECT_EQ(notes.back().reply.status, KQP_STATUS_NO_ANSWER);
    EXPECT_EQ(notes.back().reply.command, 17u);

    // The repeats carry the MAC addresses found so far, each once.
    const auto sends = net.ReceivedBy(1);
    ASSERT_EQ(sends.size(), 5u);
    EXPECT_TRUE(sends[0].broadcast);
    EXPECT_TRUE(sends[0].frame.data.empty());
    const auto& list = sends[4].frame.data;
    ASSERT_EQ(list.size(), 18u);
    for (int c = 0; c < 3; ++c) {
        const auto mac = net.MacRecord(c);
        int times = 0;
        for (std::size_t at = 0; at < list.size(); at += 6)
            times += std::equal(mac.begin(), mac.end(), list.begin() + static_cast<std::ptrdiff_t>(at));
        EXPECT_EQ(times, 1) << "controller " << c;
    }
}

// Another program holds lanpost's local UDP port: requests still go out, from
// a port the system picks, and only the failed bind is kept as the last error.
TEST(LanEngine, TakenLocalUdpPortStillSendsFromAnotherPort)
{
    EthernetSim net(2);
    // Binding with port 0 lets the system pick a free port; getsockname then reads back which one
    // it took.
    const int holder = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in held{};
    held.sin_family = AF_INET;
    held.sin_addr.s_addr = net.ClientAddress();
    ASSERT_EQ(::bind(holder, reinterpret_cast<const sockaddr*>(&held), sizeof held), 0);
    socklen_t len = sizeof held;
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&held), &len), 0);

    auto cfg = ConfigFor(net);
    // Points the engine at the port the holder socket occupies.
    cfg.localUdpPort = ntohs(held.sin_port);
    Recorder win;
    Engine e(cfg);
    ASSERT_TRUE(e.Startup(0));
    Request{KQP_TRANSPORT_UDP, 17, kBroadcast, win.Handle(), 9}.PostTo(e);
    ASSERT_TRUE(win.WaitForFinal());
    ::close(holder);

    std::size_t answers = 0;
    for (const auto& n : win.Notes()) {
        EXPECT_EQ(n.msg, static_cast<std::uint32_t>(WM_KQP_REPLY)) << "error " << n.error;
        // Only replies with status 0 are counted; the final NO_ANSWER note is also a reply message
        // but has a nonzero status.
        answers += n.msg == WM_KQP_REPLY && n.reply.status == 0;
    }
    EXPECT_EQ(answers, 2u) << "both controllers answer the search";
    EXPECT_FALSE(net.ReceivedBy(0).empty());
    // The failed bind stays as the last error even though the sends succeeded.
    EXPECT_EQ(e.LastError(), EADDRINUSE);
}

TEST(LanEngine, SearchListStopsAtTheFrameCapacity)
{
    EthernetSim net(1);
    // One controller posing as many: a fresh MAC address in every answer, 300 per send.
    std::atomic<int> next{0};
    net.SetResponder(0, [&next](const Received& r, int, EthernetSim&) {
        std::vector<Output> out;
        for (int k = 0; k < 300; ++k) {
            // The shared counter gives every answer a new MAC record, 300 per send.
            const int id = next++;
            const std::vector<std::uint8_t> mac = {2, 0, 0, 0, std::uint8_t(id >> 8), std::uint8_t(id)};
            out.push_back({EthernetSim::Reply(r, 0, mac)});
        }
        return out;
    });
    Recorder win;
    auto cfg = ConfigFor(net);
    // Three long waits gather the answers; the two 1 ms steps make the last sends follow at once.
    cfg.udpLadder = {300ms, 300ms, 300ms, 1ms, 1ms};
    Engine e(cfg);
    ASSERT_TRUE(e.Startup(0));
    Request{KQP_TRANSPORT_UDP, 17, kBroadcast, win.Handle(), 1}.PostTo(e);
    ASSERT_TRUE(win.WaitForFinal(20s));
    // The final note can come before the fifth frame is logged, so the test waits for the frame as
    // well.
    ASSERT_TRUE(net.WaitForFrames(0, 5, 5s));
    const auto sends = net.ReceivedBy(0);
    ASSERT_EQ(sends.size(), 5u);
    // 248 × 6 = 1488 bytes; one byte more is refused as a request elsewhere in these tests.
    EXPECT_EQ(sends.back().frame.data.size(), 1488u) << "248 addresses fill the frame";
}

TEST(LanEngine, TwentyFirstTcpAddressReplacesAnIdleConnection)
{
    EthernetSim net(21);
    Recorder win;
    Engine e(ConfigFor(net));
    ASSERT_TRUE(e.Startup(0));
    for (int i = 0; i < 20; ++i)
        Request{KQP_TRANSPORT_TCP, 1, net.Address(i), win.Handle(), std::uint32_t(i)}.PostTo(e);
    ASSERT_TRUE(win.WaitForCount(20));
    // Eventually polls until all 20 connections are idle after their replies.
    ASSERT_TRUE(Eventually([&] { return e.Connections().idle[0].size() == 20; }));
    // The test expects the first idle entry to be the one that is replaced.
    const auto victim = e.Connections().idle[0].front();

    Request{KQP_TRANSPORT_TCP, 1, net.Address(20), win.Handle(), 20}.PostTo(e);
    ASSERT_TRUE(win.WaitForCount(21));
    EXPECT_EQ(win.Notes()[20].reply.status, 0);
    const auto lists = e.Connections();
    // The active and idle lists still hold 20 connections in total.
    EXPECT_EQ(lists.active[0].size() + lists.idle[0].size(), 20u);
    auto all = lists.active[0];
    all.insert(all.end(), lists.idle[0].begin(), lists.idle[0].end());
    EXPECT_EQ(std::count(all.begin(), all.end(), victim), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), net.Address(20)), 1);
}

TEST(LanEngine, RequestsBeyondTheConnectionLimitAreRefused)
{
    // TCP: 20 busy connections, a 21st address is refused.
    {
        EthernetSim net(21);
        for (int i = 0; i < 21; ++i)
            net.SetResponder(i, [](const Received&, int, EthernetSim&) { return std::vector<Output>{}; });
        Recorder win;
        auto cfg = ConfigFor(net);
        cfg.tcpTimeout = 20s;
        Engine e(cfg);
        ASSERT_TRUE(e.Startup(0));
        for (int i = 0; i < 21; ++i)
            Request{KQP_TRANSPORT_TCP, 1, net.Address(i), win.Handle(), std::uint32_t(i)}.PostTo(e);
        ASSERT_TRUE(win.WaitForCount(1));
        const auto n = win.Notes()[0];
        EXPECT_EQ(n.msg, static_cast<std::uint32_t>(WM_KQP_ERROR));
        EXPECT_EQ(n.error, static_cast<std::uintptr_t>(EBUSY));
        // The 21st request, tag 20, is refused at once, so its error is the first note while the
        // other requests are still pending.
        EXPECT_EQ(n.tag, 20u);
        const auto start = Clock::now();
        // Release returns within 1 s even though 20 requests still have about 20 s to wait.
        EXPECT_EQ(e.Release(), 0);
        EXPECT_LT(Clock::now() - start, 1s);
    }
    // UDP: one connection; a second address waits for it to be idle.
    {
        EthernetSim net(2);
        // Controller 0's reply is held back 200 ms, so its connection is still busy when the
        // request to the second address arrives.
        net.SetResponder(0, [](const Received& r, int i, EthernetSim& s) {
            auto out = s.DefaultReply(r, i);
            out[0].delay = 200ms;
            return out;
        });
        Recorder win;
        Engine e(ConfigFor(net));
        ASSERT_TRUE(e.Startup(0));
        Request{KQP_TRANSPORT_UDP, 1, net.Address(0), win.Handle(), 1}.PostTo(e);
        Request{KQP_TRANSPORT_UDP, 1, net.Address(1), win.Handle(), 2}.PostTo(e);
        ASSERT_TRUE(win.WaitForCount(2));
        auto notes = win.Notes();
        EXPECT_EQ(notes[0].msg, static_cast<std::uint32_t>(WM_KQP_ERROR));
        // The refusal for tag 2 comes before the delayed reply to tag 1.
        EXPECT_EQ(notes[0].tag, 2u);
        EXPECT_EQ(notes[1].reply.status, 0);
        // The UDP lists are read at index 1; once the connection is idle, a request to the other
        // address can use it.
        ASSERT_TRUE(Eventually([&] { return e.Connections().idle[1].size() == 1; }));
        Request{KQP_TRANSPORT_UDP, 1, net.Address(1), win.Handle(), 3}.PostTo(e);
        ASSERT_TRUE(win.WaitForCount(3));
        EXPECT_EQ(win.Notes()[2].reply.status, 0);
        // The reply comes from address 1, so the freed connection served the new address.
        EXPECT_EQ(win.Notes()[2].reply.address, net.Address(1));
    }
}

TEST(LanEngine, InvalidRequestsAreRefusedOnTheCallersThread)
{
    EthernetSim net(1);
    Recorder win;
    Engine e(ConfigFor(net));
    ASSERT_TRUE(e.Startup(0));
    std::uint8_t byte = 0;
    // The code defaults to BAD_REQUEST; cases that expect another result override it.
    const struct Case {
        const char* name;
        KQP_Packet p;
        int code = KQP_ERROR_BAD_REQUEST;
    } cases[] = {
        {"transport 2", {2, 1, 0, 0, net.Address(0), nullptr, 0, win.Handle(), 1}},
        {"command 0", {0, 0, 0, 0, net.Address(0), nullptr, 0, win.Handle(), 2}},
        {"command 128", {0, 128, 0, 0, net.Address(0), nullptr, 0, win.Handle(), 3}},
        {"command 0x101", {0, 0x101, 0, 0, net.Address(0), nullptr, 0, win.Handle(), 4}},
        {"null data with a length", {0, 1, 0, 0, net.Address(0), nullptr, 4, win.Handle(), 5}},
        {"1489 data bytes", {0, 1, 0, 0, net.Address(0), &byte, 1489, win.Handle(), 6}},
        // 0.0.0.0 would reach this host, over either transport.
        {"tcp to 0.0.0.0", {0, 1, 0, 0, 0, nullptr, 0, win.Handle(), 7}, KQP_ERROR_NO_ADDRESS},
        {"udp to 0.0.0.0", {1, 1, 0, 0, 0, nullptr, 0, win.Handle(), 8}, KQP_ERROR_NO_ADDRESS},
    };
    for (const auto& c : cases) {
        const auto before = win.Count();
        EXPECT_EQ(e.PostPacket(&c.p), c.code) << c.name;
        // The note must be delivered before PostPacket returns, not later from the engine's
        // thread.
        ASSERT_EQ(win.Count(), before + 1) << c.name << ": answered before the call returned";
        const auto n = win.Notes().back();
        EXPECT_EQ(n.msg, static_cast<std::uint32_t>(WM_KQP_ERROR)) << c.name;
        EXPECT_EQ(n.error, static_cast<std::uintptr_t>(c.code)) << c.name;
        EXPECT_EQ(n.tag, c.p.tag) << c.name;
    }
    EXPECT_EQ(e.PostPacket(nullptr), KQP_ERROR_BAD_REQUEST);
    // Waits briefly, then confirms that no refused request reached the controller.
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(net.ReceivedBy(0).empty());
}

TEST(LanEngine, NotStartedOrReleasedAnswersAtOnceWithAnError)
{
    EthernetSim net(1);
    Recorder win;
    Engine e(ConfigFor(net));
    Request{KQP_TRANSPORT_TCP, 1, net.Address(0), win.Handle(), 4}.PostTo(e);
    // The count is read without waiting: a request to an engine that has not started is answered
    // during the post.
    ASSERT_EQ(win.Count(), 1u);
    EXPECT_EQ(win.Notes()[0].msg, static_cast<std::uint32_t>(WM_KQP_ERROR));
    EXPECT_EQ(win.Notes()[0].error, static_cast<std::uintptr_t>(KQP_ERROR_NOT_STARTED));
    EXPECT_EQ(win.Notes()[0].tag, 4u);

    ASSERT_TRUE(e.Startup(0));
    // A second Startup returns true and leaves the running engine as it was.
    ASSERT_TRUE(e.Startup(0)) << "a second start changes nothing";
    Request{KQP_TRANSPORT_TCP, 1, net.Address(0), win.Handle(), 5}.PostTo(e);
    ASSERT_TRUE(win.WaitForCount(2));
    EXPECT_EQ(win.Notes()[1].reply.status, 0);
    EXPECT_EQ(e.Release(), 0);
    Request{KQP_TRANSPORT_TCP, 1, net.Address(0), win.Handle(), 6}.PostTo(e);
    // After Release, the error note again comes during the post itself.
    ASSERT_EQ(win.Count(), 3u);
    EXPECT_EQ(win.Notes()[2].msg, static_cast<std::uint32_t>(WM_KQP_ERROR));
    EXPECT_EQ(win.Notes()[2].error, static_cast<std::uintptr_t>(KQP_ERROR_NOT_STARTED));

    ASSERT_TRUE(e.Startup(0)) << "starts again after a release";
    Request{KQP_TRANSPORT_TCP, 1, net.Address(0), win.Handle(), 7}.PostTo(e);
    ASSERT_TRUE(win.WaitForCount(4));
    EXPECT_EQ(win.Notes()[3].reply.status, 0);
}

TEST(LanEngine, NotificationsFallBackToTheDefaultWindowOrAreDropped)
{
    EthernetSim net(1);
    Recorder fallback;
    Recorder gone;
    // Closing gone leaves its handle with no window to receive notes.
    gone.Close();
    {
        Engine e(ConfigFor(net));
        ASSERT_TRUE(e.Startup(fallback.Handle()));
        // The request names the closed window, so its note goes to the window given to Startup.
        Request{KQP_TRANSPORT_TCP, 1, net.Address(0), gone.Handle(), 8}.PostTo(e);
        ASSERT_TRUE(fallback.WaitForCount(1));
        EXPECT_EQ(fallback.Notes()[0].tag, 8u);
    }
    {
        // No window at all: nothing is reported, and the requests still run.
        Engine e(ConfigFor(net));
        // The default window is the closed one too, so no notes can be delivered at all.
        ASSERT_TRUE(e.Startup(gone.Handle()));
        net.ClearReceived(0);
        Request{KQP_TRANSPORT_TCP, 1, net.Address(0), gone.Handle(), 1}.PostTo(e);
        Request{KQP_TRANSPORT_TCP, 2, net.Address(0), gone.Handle(), 2}.PostTo(e);
        ASSERT_TRUE(net.WaitForFrames(0, 2, 5s));
        // Both requests still reach the controller, in the order posted.
        EXPECT_EQ(Commands(net.ReceivedBy(0)), (std::vector<std::uint8_t>{1, 2}));
    }
    // The fallback window got only the first engine's note.
    EXPECT_EQ(fallback.Count(), 1u);
}
