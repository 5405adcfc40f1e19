#include "platform/Messages.h"
#include "platform/qt/QtWindow.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// A worker thread that owns a queue and pumps it until stopped.
struct Worker {
    std::shared_ptr<MessageQueue> queue = std::make_shared<MessageQueue>();
    std::vector<Message> received;  // thread messages, in arrival order
    std::jthread thread;

    void Start()
    {
        std::atomic<bool> adopted{false};
        thread = std::jthread([this, &adopted](std::stop_token st) {
            queue->AdoptCurrentThread();
            adopted = true;
            Message m;
            while (queue->GetMessage(m, st))
                received.push_back(m);
        });
        while (!adopted)
            std::this_thread::yield();
    }
};

} // namespace

TEST(Messages, HandlesAreUniqueAndIsWindowFollowsRegistration)
{
    auto q = std::make_shared<MessageQueue>();
    HWND a = RegisterWindow(q, [](UINT, WPARAM, LPARAM) { return LRESULT(0); });
    HWND b = RegisterWindow(q, [](UINT, WPARAM, LPARAM) { return LRESULT(0); });
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(IsWindow(a));
    EXPECT_FALSE(IsWindow(0));
    UnregisterWindow(a);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_TRUE(IsWindow(b));
    EXPECT_FALSE(PostMessage(a, WM_USER, 0, 0));
    EXPECT_FALSE(SendMessage(a, WM_USER, 0, 0).has_value());
    UnregisterWindow(b);
}

TEST(Messages, PostedMessagesArriveInOrderOnTheOwnerThread)
{
    Worker w;
    std::vector<std::pair<UINT, WPARAM>> seen;
    std::thread::id handlerThread;
    std::atomic<bool> allArrived{false};
    HWND h = RegisterWindow(w.queue, [&](UINT msg, WPARAM wp, LPARAM) {
        handlerThread = std::this_thread::get_id();
        seen.emplace_back(msg, wp);
        if (wp == 99)
            allArrived = true;
        return LRESULT(0);
    });
    w.Start();
    for (WPARAM i = 0; i < 100; ++i)
        ASSERT_TRUE(PostMessage(h, WM_USER + 1, i, 0));
    for (int i = 0; i < 500 && !allArrived; ++i)
        std::this_thread::sleep_for(2ms);
    const auto workerId = w.thread.get_id();
    w.queue->Shutdown();
    w.thread.join();
    ASSERT_EQ(seen.size(), 100u);
    for (WPARAM i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i].second, i);
    EXPECT_EQ(handlerThread, workerId);
    UnregisterWindow(h);
}

TEST(Messages, SendRunsOnOwnerThreadAndReturnsResult)
{
    Worker w;
    std::thread::id handlerThread;
    HWND h = RegisterWindow(w.queue, [&](UINT msg, WPARAM wp, LPARAM lp) {
        handlerThread = std::this_thread::get_id();
        return LRESULT(msg + wp + lp);
    });
    w.Start();
    auto r = SendMessage(h, 10, 20, 30);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, 60);
    EXPECT_EQ(handlerThread, w.thread.get_id());  // still running here
    w.queue->Shutdown();
    w.thread.join();
    UnregisterWindow(h);
}

TEST(Messages, SendOnOwnThreadIsADirectCall)
{
    auto q = std::make_shared<MessageQueue>();
    HWND h = RegisterWindow(q, [](UINT, WPARAM wp, LPARAM) { return LRESULT(wp * 2); });
    EXPECT_EQ(SendMessage(h, WM_USER, 21, 0), 42);
    UnregisterWindow(h);
}

TEST(Messages, SendToWindowDestroyedMeanwhileReturnsNothing)
{
    // The owner thread never pumps; the window goes away while the sender waits.
    auto q = std::make_shared<MessageQueue>();
    std::atomic<bool> ran{false};
    HWND h = RegisterWindow(q, [&](UINT, WPARAM, LPARAM) { ran = true; return LRESULT(1); });
    std::optional<LRESULT> result = LRESULT(123);
    std::thread sender([&] { result = SendMessage(h, WM_USER, 0, 0); });
    std::this_thread::sleep_for(20ms);
    UnregisterWindow(h);
    sender.join();
    EXPECT_FALSE(result.has_value());
    Message m;
    q->PeekMessage(m);  // the queued job finds no window and does nothing
    EXPECT_FALSE(ran);
}

TEST(Messages, SendWhileReceiverShutsDownReturnsNothing)
{
    auto q = std::make_shared<MessageQueue>();
    HWND h = RegisterWindow(q, [](UINT, WPARAM, LPARAM) { return LRESULT(1); });
    std::optional<LRESULT> result = LRESULT(123);
    std::thread sender([&] { result = SendMessage(h, WM_USER, 0, 0); });
    std::this_thread::sleep_for(20ms);
    q->Shutdown();
    sender.join();
    EXPECT_FALSE(result.has_value());
    EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));  // queue refuses after shut-down
    UnregisterWindow(h);
}

TEST(Messages, StopTokenReleasesABlockedSender)
{
    auto q = std::make_shared<MessageQueue>();
    std::atomic<bool> ran{false};
    HWND h = RegisterWindow(q, [&](UINT, WPARAM, LPARAM) { ran = true; return LRESULT(1); });
    std::stop_source stop;
    std::optional<LRESULT> result = LRESULT(123);
    std::thread sender([&] { result = SendMessage(h, WM_USER, 0, 0, stop.get_token()); });
    std::this_thread::sleep_for(20ms);
    const auto t0 = std::chrono::steady_clock::now();
    stop.request_stop();
    sender.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 200ms);
    EXPECT_FALSE(result.has_value());
    Message m;
    q->PeekMessage(m);  // a cancelled send never runs late
    EXPECT_FALSE(ran);
    UnregisterWindow(h);
}

TEST(Messages, GetMessageTimesOutAndStops)
{
    MessageQueue q;
    Message m;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(q.GetMessageFor(m, 30ms));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 30ms);
    q.PostThreadMessage(WM_USER + 5, 7, -1);
    ASSERT_TRUE(q.GetMessageFor(m, 30ms));
    EXPECT_EQ(m.msg, WM_USER + 5);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(m.lParam, -1);
    EXPECT_EQ(m.hwnd, 0u);

    std::stop_source stop;
    std::thread t([&] { std::this_thread::sleep_for(20ms); stop.request_stop(); });
    EXPECT_FALSE(q.GetMessage(m, stop.get_token()));
    t.join();
}

TEST(QtWindow, MessagesRunOnTheContextThread)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    QObject context;
    std::thread::id handlerThread;
    std::vector<WPARAM> posted;
    platform::QtWindow win(&context, [&](UINT msg, WPARAM wp, LPARAM) {
        handlerThread = std::this_thread::get_id();
        if (msg == WM_USER + 1)
            posted.push_back(wp);
        return LRESULT(wp + 1);
    });
    std::optional<LRESULT> sent;
    std::thread worker([&] {
        PostMessage(win.Handle(), WM_USER + 1, 1, 0);
        PostMessage(win.Handle(), WM_USER + 1, 2, 0);
        sent = SendMessage(win.Handle(), WM_USER + 2, 41, 0);
        // By name: the queued call is then made and freed by Qt alone, with no
        // slot object of this test shared between the two threads.
        QMetaObject::invokeMethod(&app, "quit", Qt::QueuedConnection);
    });
    QTimer::singleShot(5000, &app, &QCoreApplication::quit);
    app.exec();
    worker.join();
    EXPECT_EQ(posted, (std::vector<WPARAM>{1, 2}));
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(*sent, 42);
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
}

TEST(QtWindow, DestroyedWhileAnotherThreadPostsRunsNoHandlerAfterwards)
{
    // A worker keeps posting while the window and its context go away on the
    // context's thread. Each window handles posts while it lives; once it is
    // unregistered, posts already queued to it are dropped, and nothing
    // reaches the destroyed context (a sanitizer build also sees that).
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    std::atomic<HWND> handle{0};
    std::atomic<bool> stop{false};
    // A post every few microseconds: a steady stream, not a flood that
    // would only grow the window's queue.
    std::thread worker([&] {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!stop && std::chrono::steady_clock::now() < deadline) {
            PostMessage(handle.load(), WM_USER, 0, 0);
            std::this_thread::sleep_for(10us);
        }
    });
    bool unregistered = false;
    int handled = 0;
    int handledAfterwards = 0;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        auto context = std::make_unique<QObject>();
        unregistered = false;
        handled = 0;
        auto win = std::make_unique<platform::QtWindow>(context.get(), [&](UINT, WPARAM, LPARAM) {
            ++(unregistered ? handledAfterwards : handled);
            return LRESULT(0);
        });
        handle = win->Handle();
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (handled == 0 && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents();
        EXPECT_GT(handled, 0) << "the window handled none of the posts while it lived";
        // Posts queue up meanwhile, still unhandled when the window goes.
        std::this_thread::sleep_for(2ms);
        unregistered = true;
        win.reset();
        QCoreApplication::processEvents();
        context.reset();
        QCoreApplication::processEvents();
    }
    stop = true;
    worker.join();
    EXPECT_EQ(handledAfterwards, 0) << "posts reached a window after it was unregistered";
}

TEST(QtWindow, BurstsFromAnotherThreadWhileTheContextThreadPolls)
{
    // The context's thread polls its events instead of sleeping on them, so it
    // often takes a job without being woken for it: the hand-over of each job
    // (and of what the sender wrote before it) must still be synchronised.
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    QObject context;
    constexpr WPARAM kBurst = 100;
    std::vector<WPARAM> posted;
    std::vector<int> payloads;
    auto payload = std::make_unique<int[]>(kBurst);
    platform::QtWindow win(&context, [&](UINT msg, WPARAM wp, LPARAM) {
        if (msg == WM_USER + 1) {
            posted.push_back(wp);
            payloads.push_back(payload[wp]);
        }
        return LRESULT(wp);
    });
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        posted.clear();
        payloads.clear();
        std::atomic<bool> done{false};
        std::optional<LRESULT> sent;
        std::thread worker([&] {
            for (WPARAM i = 0; i < kBurst; ++i) {
                payload[i] = int(i) * 3 + round;
                PostMessage(win.Handle(), WM_USER + 1, i, 0);
            }
            sent = SendMessage(win.Handle(), WM_USER + 2, 7, 0);
            done = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents();
        worker.join();
        QCoreApplication::processEvents();
        ASSERT_EQ(posted.size(), kBurst);
        for (WPARAM i = 0; i < kBurst; ++i) {
            EXPECT_EQ(posted[i], i);
            EXPECT_EQ(payloads[i], int(i) * 3 + round);
        }
        EXPECT_EQ(sent, std::optional<LRESULT>(7));
    }
}

namespace {

// Reads the type of every event the application delivers, before its
// receiver sees it, as an application's own notify or event filter does.
class EveryEventReader : public QObject {
public:
    int wakes = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() >= QEvent::User)
            ++wakes;
        return false;
    }
};

} // namespace

TEST(QtWindow, EventsThatWakeTheContextThreadAreNotSharedWithThePoster)
{
    // Messages from another thread reach the window through Qt's event queue,
    // which a thread checker cannot see into; whatever reads the wake-up
    // events on the context's thread must not read memory another thread
    // wrote without a lock of ours.
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    EveryEventReader reader;
    app.installEventFilter(&reader);
    QObject context;
    std::vector<WPARAM> posted;
    platform::QtWindow win(&context, [&](UINT msg, WPARAM wp, LPARAM) {
        if (msg == WM_USER + 1)
            posted.push_back(wp);
        return LRESULT(0);
    });
    constexpr WPARAM kCount = 40;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (WPARAM i = 0; i < kCount; ++i)
            PostMessage(win.Handle(), WM_USER + 1, i, 0);
        SendMessage(win.Handle(), WM_USER + 2, 0, 0);
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents();
    worker.join();
    QCoreApplication::processEvents();
    app.removeEventFilter(&reader);
    ASSERT_EQ(posted.size(), kCount);
    for (WPARAM i = 0; i < kCount; ++i)
        EXPECT_EQ(posted[i], i);
    EXPECT_EQ(reader.wakes, int(kCount) + 1) << "one wake-up per message";
}
