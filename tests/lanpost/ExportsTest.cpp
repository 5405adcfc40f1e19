// The C exports, configured through the environment at start-up.
#include "tests/lanpost/Fixture.h"
#include "tests/support/LanpostEnvironment.h"

#include "lanpost/lanpost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <thread>

using namespace lanpost_test;
using sim::EthernetSim;

// Before any start-up a post is refused with KQP_ERROR_NOT_STARTED, and the error is already in
// the window's notes when the call returns. Configuration then comes only from environment
// variables read by KQP_Startup. After two releases, a post fails exactly as it did before the
// first start.
TEST(LanExports, LifecycleWithTheEnvironmentPointingAtTheSimulator)
{
    // Two simulated controllers, indices 0 and 1, so the broadcast search below expects two
    // answers.
    EthernetSim net(2);
    Recorder win;

    // Fields in order: transport, command, word1, word2, address, data pointer, data length,
    // window, tag; the tag 11 comes back as the note's tag.
    KQP_Packet early{KQP_TRANSPORT_TCP, 1, 0, 0, net.Address(0), nullptr, 0, win.Handle(), 11};
    EXPECT_EQ(KQP_PostPacket(&early), KQP_ERROR_NOT_STARTED);
    ASSERT_EQ(win.Count(), 1u) << "answered before the call returned";
    EXPECT_EQ(win.Notes()[0].msg, static_cast<std::uint32_t>(WM_KQP_ERROR));
    EXPECT_EQ(win.Notes()[0].error, static_cast<std::uintptr_t>(KQP_ERROR_NOT_STARTED));
    EXPECT_EQ(win.Notes()[0].tag, 11u);
    // A null record is refused with its own code, KQP_ERROR_BAD_REQUEST, not the not-started one.
    EXPECT_EQ(KQP_PostPacket(nullptr), KQP_ERROR_BAD_REQUEST);

    char local[INET_ADDRSTRLEN];
    char bcast[INET_ADDRSTRLEN];
    // The addresses are turned into dotted text because the environment carries only strings;
    // every variable must be set before KQP_Startup reads them.
    in_addr a{net.ClientAddress()}, b{net.BroadcastAddress()};
    ::inet_ntop(AF_INET, &a, local, sizeof local);
    ::inet_ntop(AF_INET, &b, bcast, sizeof bcast);
    ::setenv("LANPOST_BROADCAST_ADDR", bcast, 1);
    ::setenv("LANPOST_LOCAL_ADDR", local, 1);
    ::setenv("LANPOST_CONTROLLER_PORT", std::to_string(net.Port()).c_str(), 1);
    ::setenv("LANPOST_LOCAL_UDP_PORT", "0", 1);
    ::setenv("LANPOST_TIME_SCALE", "0.05", 1);

    ASSERT_EQ(KQP_Startup(win.Handle()), 1);
    // A second start-up while already started also answers 1.
    ASSERT_EQ(KQP_Startup(win.Handle()), 1);

    // A search broadcast reaches both controllers through the redirected target.
    KQP_Packet search{KQP_TRANSPORT_UDP, 17, 0, 0, kBroadcast, nullptr, 0, win.Handle(), 12};
    KQP_PostPacket(&search);
    ASSERT_TRUE(win.WaitForFinal());
    // Only replies with tag 12 and status 0 are counted: one per simulated controller, so 2; a
    // reply with any other status is left out.
    std::size_t answers = 0;
    for (auto& n : win.Notes())
        answers += n.tag == 12 && n.reply.status == 0;
    EXPECT_EQ(answers, 2u);

    // A request whose window is gone goes to the start-up window.
    KQP_Packet tcp{KQP_TRANSPORT_TCP, 5, 0, 0, net.Address(1), nullptr, 0, 0, 13};
    KQP_PostPacket(&tcp);
    // v.back() cannot be empty here because the notes of the earlier requests are already kept;
    // the wait ends when the tag-13 answer is the last note.
    ASSERT_TRUE(win.WaitUntil([](auto& v) { return v.back().tag == 13; }));
    EXPECT_EQ(win.Notes().back().reply.status, 0);
    // The simulator answers command 5 with the five bytes "V1.00".
    EXPECT_EQ(win.Notes().back().data, (std::vector<std::uint8_t>{'V', '1', '.', '0', '0'}));

    // Release answers 0 both times: releasing an already released library is not an error.
    EXPECT_EQ(KQP_Release(), 0);
    EXPECT_EQ(KQP_Release(), 0);
    // The count is taken first, so the check below sees exactly one new note, delivered before
    // KQP_PostPacket returns.
    const auto count = win.Count();
    EXPECT_EQ(KQP_PostPacket(&tcp), KQP_ERROR_NOT_STARTED);
    ASSERT_EQ(win.Count(), count + 1);
    EXPECT_EQ(win.Notes().back().msg, static_cast<std::uint32_t>(WM_KQP_ERROR));
    EXPECT_EQ(win.Notes().back().error, static_cast<std::uintptr_t>(KQP_ERROR_NOT_STARTED))
        << "the same code as before any start, not a stale one";
}

// A window on another thread is still reading a reply when the library is
// released: what the reply points at stays valid until its handler returns.
TEST(LanExports, ReleaseWhileAReplyIsBeingReadLeavesItIntact)
{
    // PointLanpostAt gets the simulator and the same time-scale text that the first test sets by
    // hand, before KQP_Startup reads them.
    EthernetSim net(1);
    testsupport::PointLanpostAt(net, "0.05");

    std::promise<void> entered;
    auto inHandler = entered.get_future();
    std::promise<void> released;
    // Shared so that the handler, running on the pump thread, can wait on it while the test thread
    // sets the promise.
    auto afterRelease = released.get_future().share();
    std::vector<std::uint8_t> seen;
    KQP_Reply reply{};

    auto queue = std::make_shared<platform::MessageQueue>();
    // The window's messages are dispatched on this thread, so the handler can block without
    // blocking the test thread.
    std::jthread pump([queue](std::stop_token st) {
        queue->AdoptCurrentThread();
        platform::Message m;
        while (queue->GetMessage(m, st)) {
        }
    });
    const auto hwnd = platform::RegisterWindow(queue, [&](platform::UINT msg, platform::WPARAM w, platform::LPARAM) {
        if (msg != WM_KQP_REPLY)
            return platform::LRESULT(0);
        entered.set_value();
        // The handler is slow: the release runs meanwhile.
        afterRelease.wait_for(5s);
        std::this_thread::sleep_for(50ms);
        // WPARAM carries the address of a KQP_Reply; reading it and its data after Release has
        // returned is what this test checks.
        const auto* r = reinterpret_cast<const KQP_Reply*>(w);
        reply = *r;
        const auto* bytes = static_cast<const std::uint8_t*>(r->data);
        if (bytes)
            seen.assign(bytes, bytes + r->length);
        return platform::LRESULT(0);
    });

    ASSERT_EQ(KQP_Startup(0), 1);
    KQP_Packet version{KQP_TRANSPORT_TCP, 5, 0, 0, net.Address(0), nullptr, 0, hwnd, 21};
    KQP_PostPacket(&version);
    // Asserted only after the pump is joined below, so even if no reply came the thread is still
    // stopped and joined.
    const bool handling = inHandler.wait_for(10s) == std::future_status::ready;
    EXPECT_EQ(KQP_Release(), 0);
    released.set_value();

    // The handler runs to its end on its own thread.
    platform::UnregisterWindow(hwnd);
    queue->Shutdown();
    pump.request_stop();
    pump.join();
    ASSERT_TRUE(handling) << "no reply reached the window";
    EXPECT_EQ(reply.command, 5u);
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{'V', '1', '.', '0', '0'}));
}

// A C callback's context may be freed once KQP_UnregisterCallback returns: a
// call running on lanpost's thread has ended by then, and none follows.
TEST(LanExports, UnregisteringACallbackWaitsForTheCallInProgress)
{
    EthernetSim net(1);
    testsupport::PointLanpostAt(net, "0.05");
    // Lives on the test's stack and is destroyed when the test returns, so no call may reach it
    // after unregistering.
    struct Context {
        std::atomic<int> calls{0};
        std::atomic<bool> finished{false};
        std::promise<void> entered;
    } context;
    const KQP_HWND handle = KQP_RegisterCallback(
        [](void* c, uint32_t, uintptr_t, uint32_t) {
            auto* ctx = static_cast<Context*>(c);
            if (ctx->calls++ == 0) {
                ctx->entered.set_value();
                // Keeps the first call running while the test thread unregisters.
                std::this_thread::sleep_for(200ms);
                ctx->finished = true;
            }
        },
        &context);
    // The returned handle is used as a packet's window, so replies go to the callback.
    ASSERT_NE(handle, 0u);
    ASSERT_EQ(KQP_Startup(0), 1);

    KQP_Packet version{KQP_TRANSPORT_UDP, 5, 0, 0, net.Address(0), nullptr, 0, handle, 1};
    ASSERT_EQ(KQP_PostPacket(&version), 0);
    ASSERT_EQ(context.entered.get_future().wait_for(5s), std::future_status::ready);
    KQP_UnregisterCallback(handle);
    // finished is set only after the 200 ms sleep, so true means KQP_UnregisterCallback waited for
    // the running call.
    EXPECT_TRUE(context.finished) << "returned while the callback was still running";

    version.tag = 2;
    ASSERT_EQ(KQP_PostPacket(&version), 0);
    // Controller 0 has received both requests; the sleep then gives any reply to the second one
    // time to arrive before the release.
    ASSERT_TRUE(net.WaitForFrames(0, 2, 5s));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(KQP_Release(), 0);
    EXPECT_EQ(context.calls, 1) << "called after it was unregistered";
}
