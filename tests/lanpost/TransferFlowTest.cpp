// Block transfers of display images and firmware files against the simulator,
// and stopping the engine while work is in flight.
#include "tests/lanpost/Fixture.h"

#include "lanpost/FirmwareHead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <future>

#include <sys/stat.h>

using namespace lanpost_test;
using lanpost::Engine;
using sim::EthernetSim;
using sim::Output;
using sim::Received;

namespace {

// Clamps both ends to the vector, so a slice that runs past the end comes out short or empty.
std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& v, std::size_t from, std::size_t count)
{
    from = std::min(from, v.size());
    return {v.begin() + static_cast<std::ptrdiff_t>(from),
            v.begin() + static_cast<std::ptrdiff_t>(std::min(v.size(), from + count))};
}

// The 20-byte head overwrites the pattern's first bytes, including the image id that Pattern puts
// at 16 and 17; size must be at least 20.
std::vector<std::uint8_t> FirmwareFile(std::size_t size, std::uint8_t module)
{
    auto v = Pattern(size);
    const auto head = lanpost::FirmwareHead::Make("V3.00", "2012/05/12", module, 3).Encode();
    std::copy(head.begin(), head.end(), v.begin());
    return v;
}

} // namespace

// Each case sends a file, queues command 18 to the same controller behind it, and checks every
// frame and every note. Block counts follow from the head sizes: 1200 gives 1 block, 1201 gives 2
// (the last holding one byte), 2200 gives 2, 2520 gives 3 and 3020 gives 3.
TEST(LanTransfers, FramesAndAcknowledgementsOfImagesAndFirmware)
{
    struct Case {
        const char* name;
        std::uint32_t command;
        std::uint32_t transport;
        std::size_t size;
    };
    const Case cases[] = {
        {"image of 1200 bytes", 8, KQP_TRANSPORT_TCP, 1200},
        {"image of 1201 bytes", 8, KQP_TRANSPORT_TCP, 1201},
        {"image of 200 + 2000 bytes", 8, KQP_TRANSPORT_UDP, 2200},
        {"firmware of 2520 bytes", 11, KQP_TRANSPORT_TCP, 2520},
        {"firmware of 20 + 3000 bytes", 11, KQP_TRANSPORT_UDP, 3020},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EthernetSim net(1);
        Recorder win;
        Engine e(ConfigFor(net));
        ASSERT_TRUE(e.Startup(0));
        const bool image = c.command == 8;
        const auto file = image ? Pattern(c.size, 0xBEEF) : FirmwareFile(c.size, 0x5A);
        const auto path = dir.Write("f", file);
        const std::size_t headSize = image ? 200 : 20;
        // Rounds up: 2520 − 20 = 2500 gives (2500 + 999) / 1000 = 3.
        const std::size_t blocks = (c.size - headSize + 999) / 1000;

        // The firmware announcement carries a time in seconds; taking std::time before the post
        // bounds it from below, and five seconds later bounds it from above.
        const auto before = static_cast<std::uint32_t>(std::time(nullptr));
        // Fields: transport, command, address, window, tag 42, and the path with its terminating
        // zero.
        Request{c.transport, c.command, net.Address(0), win.Handle(), 42, PathData(path)}.PostTo(e);
        // Another request to the same controller waits for the transfer.
        Request{c.transport, 18, net.Address(0), win.Handle(), 43}.PostTo(e);
        // The announcement, second frame, blocks and end frame are each acknowledged, plus one
        // answer to command 18.
        ASSERT_TRUE(win.WaitForCount(blocks + 4));

        const auto got = net.ReceivedBy(0);
        ASSERT_EQ(got.size(), blocks + 4);
        const std::uint16_t key = image ? 0xBEEF : 0x5A;
        // Every transfer frame has word1 equal to the image id from bytes 16 and 17 (0xBEEF) or to
        // the module type (0x5A); the last frame, command 18, is left out.
        for (std::size_t i = 0; i + 1 < got.size(); ++i)
            EXPECT_EQ(got[i].frame.word1, key) << "frame " << i;
        // Firmware blocks are XORed with the module's low nibble moved up: (0x5A << 4) & 0xF0 =
        // 0xA0. Image blocks travel unchanged.
        const std::uint8_t x = image ? 0 : std::uint8_t((0x5A << 4) & 0xF0);

        const auto& announce = got[0].frame;
        const auto& second = got[1].frame;
        if (image) {
            EXPECT_EQ(announce.command, 8);
            // The image announcement carries the block count in word2 and no data; command 9 then
            // sends the 200-byte head.
            EXPECT_EQ(announce.word2, blocks);
            EXPECT_TRUE(announce.data.empty());
            EXPECT_EQ(second.command, 9);
            EXPECT_EQ(second.word2, 0);
            EXPECT_EQ(second.data, Slice(file, 0, 200));
        } else {
            EXPECT_EQ(announce.command, 11);
            EXPECT_EQ(announce.word2, 0);
            ASSERT_EQ(announce.data.size(), 4u);
            // Little-endian, unlike the body size below.
            const std::uint32_t t = announce.data[0] | (announce.data[1] << 8) | (announce.data[2] << 16) |
                                    (std::uint32_t(announce.data[3]) << 24);
            EXPECT_GE(t, before);
            EXPECT_LE(t, before + 5);
            EXPECT_EQ(second.command, 12);
            EXPECT_EQ(second.word2, blocks);
            // The body size, big-endian: for 3020 bytes that is 3000 = 0x00000BB8.
            const std::uint32_t body = c.size - 20;
            EXPECT_EQ(second.data, (std::vector<std::uint8_t>{std::uint8_t(body >> 24), std::uint8_t(body >> 16),
                                                              std::uint8_t(body >> 8), std::uint8_t(body)}));
        }
        for (std::size_t b = 0; b < blocks; ++b) {
            const auto& f = got[2 + b].frame;
            EXPECT_EQ(f.command, image ? 10 : 13);
            // Image blocks are numbered from 1, after the head, and firmware blocks from 0; the
            // end frame's word2 continues that numbering.
            EXPECT_EQ(f.word2, image ? b + 1 : b);
            auto expected = Slice(file, headSize + b * 1000, 1000);
            for (auto& byte : expected)
                byte ^= x;
            EXPECT_EQ(f.data, expected) << "block " << b;
        }
        const auto& end = got[blocks + 2].frame;
        EXPECT_EQ(end.command, image ? 15 : 16);
        EXPECT_EQ(end.word2, image ? blocks + 1 : blocks);
        EXPECT_EQ(got.back().frame.command, 18);

        const auto notes = win.Notes();
        // One note per transfer frame, in order, each echoing that frame's command and word2 with
        // status 0.
        for (std::size_t i = 0; i + 1 < notes.size(); ++i) {
            EXPECT_EQ(notes[i].msg, static_cast<std::uint32_t>(WM_KQP_REPLY));
            EXPECT_EQ(notes[i].tag, 42u);
            EXPECT_EQ(notes[i].reply.command, got[i].frame.command);
            EXPECT_EQ(notes[i].reply.status, 0);
            EXPECT_EQ(notes[i].reply.word2, got[i].frame.word2);
        }
        // The queued request is answered only after the transfer's last acknowledgement.
        EXPECT_EQ(notes.back().tag, 43u);
    }
}

TEST(LanTransfers, ControllerStatusesDuringATransfer)
{
    TempDir dir;
    const auto imagePath = dir.Write("image.hs", Pattern(2200));
    const auto fwPath = dir.Write("fw.bin", FirmwareFile(1020, 7));

    // Status 2 on the end frame means the controller already has the image: success.
    {
        EthernetSim net(1);
        net.SetResponder(0, [](const Received& r, int i, EthernetSim& s) {
            return r.frame.command == 15 ? std::vector<Output>{{EthernetSim::Reply(r, 2)}} : s.DefaultReply(r, i);
        });
        Recorder win;
        Engine e(ConfigFor(net));
        ASSERT_TRUE(e.Startup(0));
        Request{KQP_TRANSPORT_TCP, 8, net.Address(0), win.Handle(), 1, PathData(imagePath)}.PostTo(e);
        ASSERT_TRUE(win.WaitForCount(5));
        const auto last = win.Notes()[4];
        EXPECT_EQ(last.reply.command, 15u);
        EXPECT_EQ(last.reply.status, 0);
    }
    // Any other error status is reported and ends the transfer.
    {
        EthernetSim net(1);
        net.SetResponder(0, [](const Received& r, int i, EthernetSim& s) {
            // The first block is refused with status 6: no further block or end frame goes out,
            // and the queued command 1 follows.
            return r.frame.command == 10 ? std::vector<Output>{{EthernetSim::Reply(r, 6)}} : s.DefaultReply(r, i);
        });
        Recorder win;
        Engine e(ConfigFor(net));
        ASSERT_TRUE(e.Startup(0));
        Request{KQP_TRANSPORT_TCP, 8, net.Address(0), win.Handle(), 1, PathData(imagePath)}.PostTo(e);
        Request{KQP_TRANSPORT_TCP, 1, net.Address(0), win.Handle(), 2}.PostTo(e);
        ASSERT_TRUE(win.WaitForCount(4));
        const auto notes = win.Notes();
        EXPECT_EQ(notes[2].reply.command, 10u);
        EXPECT_EQ(notes[2].reply.status, 6);
        EXPECT_EQ(notes[3].tag, 2u);
        EXPECT_EQ(Commands(net.ReceivedBy(0)), (std::vector<std::uint8_t>{8, 9, 10, 1}));
    }
    // Status 9 on the firmware announcement: report it, reconnect, wait, announce again.
    {
        EthernetSim net(1);
        // Counts announcements, so only the first is answered with 9.
        std::atomic<int> announcements{0};
        net.SetResponder(0, [&](const Received& r, int i, EthernetSim& s) {
            if (r.frame.command == 11 && announcements++ == 0)
                return std::vector<Output>{{EthernetSim::Reply(r, 9)}};
            return s.DefaultReply(r, i);
        });
        Recorder win;
        auto cfg = ConfigFor(net);
        // The wait between the refused announcement and the second one; the received timestamps
        // must be at least this far apart.
        cfg.controllerBusyWait = 300ms;
        Engine e(cfg);
        ASSERT_TRUE(e.Startup(0));
        Request{KQP_TRANSPORT_TCP, 11, net.Address(0), win.Handle(), 1, PathData(fwPath)}.PostTo(e);
        ASSERT_TRUE(win.WaitForCount(5));
        const auto notes = win.Notes();
        EXPECT_EQ(notes[0].reply.command, 11u);
        EXPECT_EQ(notes[0].reply.status, 9);
        EXPECT_EQ(notes[1].reply.command, 11u);
        EXPECT_EQ(notes[1].reply.status, 0);
        EXPECT_EQ(notes[4].reply.command, 16u);
        const auto got = net.ReceivedBy(0);
        // 1020 bytes are a 20-byte head and one 1000-byte block, so a single 13 frame is sent.
        EXPECT_EQ(Commands(got), (std::vector<std::uint8_t>{11, 11, 12, 13, 16}));
        EXPECT_GE(got[1].when - got[0].when, 300ms);
        // Two accepted connections show the reconnect after status 9.
        EXPECT_EQ(net.AcceptedConnections(0), 2);
    }
}

TEST(LanTransfers, StaleAcknowledgementIsIgnored)
{
    TempDir dir;
    const auto path = dir.Write("image.hs", Pattern(3200));  // three blocks
    EthernetSim net(1);
    // Block 2 is answered first with a repeat of the acknowledgement of block 1.
    net.SetResponder(0, [](const Received& r, int i, EthernetSim& s) {
        auto out = s.DefaultReply(r, i);
        // Only the reply to block 2 is preceded by the extra frame.
        if (r.frame.command == 10 && r.frame.word2 == 2)
            out.insert(out.begin(), Output{sim::EncodeFrame(0x8A, 0, 1)});
        return out;
    });
    Recorder win;
    Engine e(ConfigFor(net));
    ASSERT_TRUE(e.Startup(0));
    Request{KQP_TRANSPORT_UDP, 8, net.Address(0), win.Handle(), 1, PathData(path)}.PostTo(e);
    ASSERT_TRUE(win.WaitForCount(6));
    // Gives any resent block or extra note time to show.
    std::this_thread::sleep_for(50ms);
    std::vector<int> blocks;
    for (auto& r : net.ReceivedBy(0))
        if (r.frame.command == 10)
            blocks.push_back(r.frame.word2);
    // Each block is sent once, so the stale frame caused no resend.
    EXPECT_EQ(blocks, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(win.Count(), 6u) << "the stale acknowledgement is not reported";
}

TEST(LanTransfers, UnusableFilesAreRefusedWithoutSending)
{
    TempDir dir;
    // Write creates "fifo" as a plain file, and the FIFO gets a new name with ".fifo" appended;
    // the folder is made the same way with ".d".
    const std::string fifo = dir.Write("fifo", {}) + ".fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.Write("folder", {}) + ".d";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    struct Case {
        const char* name;
        std::uint32_t command;
        std::string path;
        int error;
    };
    // 199 bytes cannot hold the 200-byte head, and exactly 200 leave no block (EINVAL). For
    // firmware, 19 and 20 bytes fail likewise, and Pattern starts with bytes 0 and 7, not 'K' 'Q'
    // (ENOEXEC).
    const Case cases[] = {
        {"missing image", 8, dir.Write("x", {}) + ".missing", ENOENT},
        {"image shorter than its head", 8, dir.Write("a", Pattern(199)), EINVAL},
        {"image without a block", 8, dir.Write("b", Pattern(200)), EINVAL},
        {"firmware shorter than its head", 11, dir.Write("c", Pattern(19)), ENOEXEC},
        {"firmware without a block", 11, dir.Write("d", FirmwareFile(20, 1)), ENOEXEC},
        {"firmware without its \"KQ\" head", 11, dir.Write("e", Pattern(3000)), ENOEXEC},
        {"firmware that is a FIFO", 11, fifo, ENODEV},
        {"image that is a FIFO", 8, fifo, ENODEV},
        {"firmware that is a folder", 11, folder, EISDIR},
    };
    EthernetSim net(1);
    Recorder win;
    Engine e(ConfigFor(net));
    ASSERT_TRUE(e.Startup(0));
    for (const auto& c : cases) {
        const auto before = win.Count();
        // Each refusal must arrive as a WM_KQP_ERROR with the expected code before the next case
        // is posted.
        Request{KQP_TRANSPORT_TCP, c.command, net.Address(0), win.Handle(), 3, PathData(c.path)}.PostTo(e);
        ASSERT_TRUE(win.WaitForCount(before + 1)) << c.name;
        const auto n = win.Notes().back();
        EXPECT_EQ(n.msg, static_cast<std::uint32_t>(WM_KQP_ERROR)) << c.name;
        EXPECT_EQ(n.error, static_cast<std::uintptr_t>(c.error)) << c.name;
    }
    // This command 1 is the only frame the controller sees, so no refused file sent anything.
    Request{KQP_TRANSPORT_TCP, 1, net.Address(0), win.Handle(), 4}.PostTo(e);
    // Nine refusals plus this reply.
    ASSERT_TRUE(win.WaitForCount(std::size(cases) + 1));
    EXPECT_EQ(Commands(net.ReceivedBy(0)), (std::vector<std::uint8_t>{1}));
}

// The window is busy when a file cannot be opened, and meanwhile another
// controller asks for the one UDP connection: the connection must not count
// as idle (and be replaced) before its error has been delivered.
TEST(LanTransfers, FileErrorReachesABusyWindowBeforeTheConnectionIsGivenAway)
{
    // A message id of the test's own: the Recorder's callback blocks on it until release is set,
    // stalling the pump so nothing more reaches the window meanwhile.
    constexpr platform::UINT kBusy = 0x7100;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    Recorder win([released](const Note& n) {
        if (n.msg == kBusy)
            released.wait();
    });
    TempDir dir;
    EthernetSim net(2);
    Engine e(ConfigFor(net));
    ASSERT_TRUE(e.Startup(0));

    // Posted before the request, so the pump is stalled before the error can arrive.
    ASSERT_TRUE(platform::PostMessage(win.Handle(), kBusy, 0, 0));
    Request{KQP_TRANSPORT_UDP, 8, net.Address(0), win.Handle(), 1, PathData(dir.Write("x", {}) + ".missing")}
        .PostTo(e);
    std::this_thread::sleep_for(200ms);  // the worker now waits to deliver the error
    // Controller 1 asks for the UDP connection while the error for controller 0 is still
    // undelivered.
    Request{KQP_TRANSPORT_UDP, 18, net.Address(1), win.Handle(), 2}.PostTo(e);
    std::this_thread::sleep_for(200ms);  // and the dispatcher has routed the second request
    release.set_value();

    // Only the tag-1 error is awaited; what becomes of the tag-2 request is not checked.
    EXPECT_TRUE(win.WaitUntil([](const std::vector<Note>& v) {
        return std::any_of(v.begin(), v.end(), [](const Note& n) {
            return n.tag == 1 && n.msg == WM_KQP_ERROR && n.error == ENOENT;
        });
    }, 3s)) << "the error of the missing file was never delivered";
    // Because the file was missing, nothing was sent to controller 0.
    EXPECT_TRUE(net.ReceivedBy(0).empty());
}

TEST(LanTransfers, SilenceDuringATransferEndsItWithNoAnswer)
{
    TempDir dir;
    const auto path = dir.Write("image.hs", Pattern(3200));
    EthernetSim net(1);
    // Block 2 gets no answer at all; every other frame gets the default reply.
    net.SetResponder(0, [](const Received& r, int i, EthernetSim& s) {
        return r.frame.command == 10 && r.frame.word2 == 2 ? std::vector<Output>{} : s.DefaultReply(r, i);
    });
    Recorder win;
    auto cfg = ConfigFor(net);
    cfg.tcpTimeout = 300ms;
    Engine e(cfg);
    ASSERT_TRUE(e.Startup(0));
    Request{KQP_TRANSPORT_TCP, 8, net.Address(0), win.Handle(), 1, PathData(path)}.PostTo(e);
    Request{KQP_TRANSPORT_TCP, 1, net.Address(0), win.Handle(), 2}.PostTo(e);
    // Announcement, head, block 1, block 2's timeout, and the answer to command 1.
    ASSERT_TRUE(win.WaitForCount(5));
    const auto notes = win.Notes();
    EXPECT_EQ(notes[3].reply.command, 10u);
    // After 300 ms of silence, block 2 is reported with KQP_STATUS_NO_ANSWER, and the queued
    // command 1 is then served with status 0.
    EXPECT_EQ(notes[3].reply.status, KQP_STATUS_NO_ANSWER);
    EXPECT_EQ(notes[4].tag, 2u);
    EXPECT_EQ(notes[4].reply.status, 0);
}

// With room for one TCP connection, a transfer's connection must stay while
// the transfer pauses between frames: another address is refused instead.
TEST(LanTransfers, RunningTransferKeepsItsConnection)
{
    TempDir dir;
    // 5000 bytes after the head make five blocks.
    const auto path = dir.Write("image.hs", Pattern(200 + 5000));
    EthernetSim net(2);
    Recorder win;
    auto cfg = ConfigFor(net);
    cfg.maxTcpConnections = 1;
    // A 60 ms pause between frames gives the polling below pauses to fall into.
    cfg.phasePause = 60ms;
    Engine e(cfg);
    ASSERT_TRUE(e.Startup(0));
    Request{KQP_TRANSPORT_TCP, 8, net.Address(0), win.Handle(), 1, PathData(path)}.PostTo(e);
    ASSERT_TRUE(win.WaitForCount(2));
    // About 150 ms of polling across several pauses: the first active list must hold only
    // controller 0's address each time.
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(e.Connections().active[0], std::vector<std::uint32_t>{net.Address(0)});
        std::this_thread::sleep_for(15ms);
    }
    // With the one connection taken, this request to controller 1 is refused with EBUSY and never
    // sent.
    Request{KQP_TRANSPORT_TCP, 1, net.Address(1), win.Handle(), 2}.PostTo(e);
    ASSERT_TRUE(win.WaitForCount(9));
    const auto notes = win.Notes();
    std::size_t refused = 0, acks = 0;
    for (auto& n : notes) {
        refused += n.msg == WM_KQP_ERROR && n.tag == 2 && n.error == EBUSY;
        acks += n.msg == WM_KQP_REPLY && n.tag == 1 && n.reply.status == 0;
    }
    EXPECT_EQ(refused, 1u);
    EXPECT_EQ(acks, 8u) << "announcement, head, five blocks and the end";
    EXPECT_TRUE(net.ReceivedBy(1).empty());
}

// The pause after an acknowledgement runs from its arrival and keeps its
// deadline closely: it must never come out shorter than the pause the
// controller is owed, on either transport.
TEST(LanTransfers, EveryFrameWaitsItsPauseAfterTheAcknowledgement)
{
    TempDir dir;
    // 20000 bytes after the head make 20 blocks.
    const auto path = dir.Write("image.hs", Pattern(200 + 20000));
    for (const std::uint32_t transport : {KQP_TRANSPORT_TCP, KQP_TRANSPORT_UDP}) {
        EthernetSim net(1);
        Recorder win;
        auto cfg = ConfigFor(net);
        cfg.phasePause = 10ms;
        Engine e(cfg);
        ASSERT_TRUE(e.Startup(0));
        Request{transport, 8, net.Address(0), win.Handle(), 1, PathData(path)}.PostTo(e);
        const std::size_t frames = 20 + 3;  // announcement, head, blocks, end
        // 23 frames with 10 ms pauses; the longer timeout allows for slow runs.
        ASSERT_TRUE(win.WaitForCount(frames, 20s)) << "transport " << transport;
        const auto got = net.ReceivedBy(0);
        ASSERT_EQ(got.size(), frames);
        // The simulator answers each frame as it reads it: the next frame
        // follows that reading by the pause at least.
        for (std::size_t i = 1; i < got.size(); ++i)
            EXPECT_GE(got[i].when - got[i - 1].when, cfg.phasePause) << "transport " << transport << " frame " << i;
    }
}

TEST(LanRelease, FinishesPromptlyDuringTransfersAndWaits)
{
    TempDir dir;
    // 200000 bytes make 200 blocks, so at 10 ms a pause the transfer is still running when Release
    // is called.
    const auto path = dir.Write("image.hs", Pattern(200 + 200000));
    EthernetSim net(3);
    // Controller 2 never answers.
    net.SetResponder(2, [](const Received&, int, EthernetSim&) { return std::vector<Output>{}; });
    Recorder win;
    auto cfg = ConfigFor(net);
    // The TCP timeout and every step of the ladder are longer than the 500 ms that Release is
    // allowed, so Release must abandon these waits rather than wait them out.
    cfg.tcpTimeout = 9990ms;
    cfg.udpLadder = {1010ms, 1020ms, 2010ms, 2020ms, 3030ms};
    cfg.phasePause = 10ms;
    Engine e(cfg);
    ASSERT_TRUE(e.Startup(0));
    Request{KQP_TRANSPORT_TCP, 8, net.Address(0), win.Handle(), 1, PathData(path)}.PostTo(e);
    // A broadcast search, whose waits follow udpLadder.
    Request{KQP_TRANSPORT_UDP, 17, kBroadcast, win.Handle(), 2}.PostTo(e);
    Request{KQP_TRANSPORT_TCP, 1, net.Address(2), win.Handle(), 3}.PostTo(e);
    // The transfer has progressed and the silent controller has received its request, so all three
    // requests are in flight.
    ASSERT_TRUE(win.WaitForCount(5));
    ASSERT_TRUE(net.WaitForFrames(2, 1, 5s));

    const auto start = Clock::now();
    EXPECT_EQ(e.Release(), 0);
    EXPECT_LT(Clock::now() - start, 500ms);
    // The count is taken after Release; any note arriving in the next 100 ms would be late.
    const auto after = win.Count();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(win.Count(), after) << "nothing is reported after the release";
    EXPECT_FALSE(e.IsStarted());
}

TEST(LanRelease, DoesNotWaitForAWindowThatIsNotHandlingMessages)
{
    EthernetSim net(1);
    // A window whose thread (this one) is busy releasing: a notification to it
    // cannot be delivered until the release is over.
    auto queue = std::make_shared<platform::MessageQueue>();
    // Counts handler runs; nothing dispatches this queue until PeekMessage below.
    std::atomic<int> handled{0};
    const auto hwnd = platform::RegisterWindow(queue, [&](platform::UINT, platform::WPARAM, platform::LPARAM) {
        ++handled;
        return platform::LRESULT(0);
    });
    Engine e(ConfigFor(net));
    ASSERT_TRUE(e.Startup(0));
    // The reply to this request can only sit in the queue, since this thread is not dispatching.
    Request{KQP_TRANSPORT_TCP, 1, net.Address(0), hwnd, 1}.PostTo(e);
    ASSERT_TRUE(net.WaitForFrames(0, 1, 5s));
    std::this_thread::sleep_for(50ms);  // the worker is now blocked sending the reply

    // Release must return within 500 ms even though the worker is stuck delivering.
    const auto start = Clock::now();
    EXPECT_EQ(e.Release(), 0);
    EXPECT_LT(Clock::now() - start, 500ms);
    platform::Message m;
    // Given a chance to dispatch after Release, the handler must still not run.
    queue->PeekMessage(m);  // runs whatever was left queued for the window
    EXPECT_EQ(handled.load(), 0) << "an abandoned notification never runs late";
    platform::UnregisterWindow(hwnd);
}
