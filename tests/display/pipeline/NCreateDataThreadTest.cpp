/*
 * Exercises NCreateDataThread, which runs screen builds on its own thread and answers each request
 * with a message to the requesting window. A Requester registers a window on a queue the test
 * pumps; its handler claims each answer record with TakeAnswer and keeps the message, the index
 * from the LPARAM and the record. ScriptedScreen and LongTextScreen stand in for screens. This
 * lets the tests script success, failure, an exception or a build that ends only when stopped, and
 * then check answer order, indexes, error text, the freeing of unclaimed answers, prompt shutdown
 * and a suspended start.
 */
#include "display/pipeline/NCreateDataThread.h"

#include "display/render/NDispData.h"
#include "display/richtext/RichContent.h"
#include "document/NStream.h"

#include "tests/support/QtWarnings.h"
#include "tests/support/WordText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::HWND;

// A screen whose build is scripted by the test.
class ScriptedScreen : public IScreenCompiler {
public:
    enum class Outcome { Image, Fail, Throw, WaitForStop };
    explicit ScriptedScreen(Outcome outcome, QByteArray image = "HSimage") : outcome_(outcome), image_(image) {}

    // Counts every call, so a test can tell whether a request was built at all.
    bool CompileImage(NStream& stream, QString& error, std::stop_token stop) override
    {
        ++builds;
        switch (outcome_) {
        case Outcome::Image:
            stream.Write(image_);
            return true;
        case Outcome::Fail:
            // Partial output is written before failing so the tests can check that the thread
            // discards it.
            stream.Write(QByteArray("partial"));
            error = QStringLiteral("Program 2 : regions overlap");
            return false;
        case Outcome::Throw:
            stream.Write(QByteArray("partial"));
            // The message holds a non-ASCII letter, converted to UTF-8 by toStdString, which must
            // come back unchanged as the answer's error.
            throw std::runtime_error(QStringLiteral("cannot read /tmp/stra\u00DFe.png").toStdString());
        case Outcome::WaitForStop: {
            started = true;
            std::mutex m;
            std::condition_variable_any cv;
            std::unique_lock lk(m);
            // The predicate is never true, so the wait ends only on a stop request or after 30
            // seconds; the destruction test needs it to end far sooner.
            cv.wait_for(lk, stop, 30s, [] { return false; });
            error = QStringLiteral("stopped");
            return false;
        }
        }
        return false;
    }

    std::atomic<int> builds{0};
    std::atomic<bool> started{false};

private:
    Outcome outcome_;
    QByteArray image_;
};

struct Answer {
    platform::UINT msg;
    std::int32_t index;
    std::unique_ptr<CreateDataParams> record;
};

// A requesting window served by the test's own message queue.
class Requester {
public:
    Requester() : queue_(std::make_shared<platform::MessageQueue>())
    {
        window = platform::RegisterWindow(queue_, [this](platform::UINT msg, platform::WPARAM w, platform::LPARAM l) {
            // The LPARAM carries the request's index, and the WPARAM carries the key of its
            // record, which TakeAnswer hands over.
            answers.push_back({msg, std::int32_t(l), NCreateDataThread::TakeAnswer(w)});
            return platform::LRESULT(0);
        });
    }
    // Unregistering makes the window count as closed for pending requests and undelivered answers.
    ~Requester() { platform::UnregisterWindow(window); }

    // Pumps the window's messages until `count` answers arrived.
    bool WaitForAnswers(std::size_t count, std::chrono::milliseconds limit = 20s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (answers.size() < count && std::chrono::steady_clock::now() < deadline) {
            platform::Message m;
            // GetMessageFor dispatches to the window's handler, which is what grows answers.
            queue_->GetMessageFor(m, 50ms);
        }
        return answers.size() >= count;
    }

    std::unique_ptr<CreateDataParams> Request(IScreenCompiler& screen, std::int32_t index)
    {
        auto r = std::make_unique<CreateDataParams>();
        // The aliasing constructor with an empty owner gives a pointer that never deletes the
        // screen, which lives on the test's stack.
        r->file = std::shared_ptr<IScreenCompiler>(std::shared_ptr<void>(), &screen);   // the test owns it
        r->index = index;
        r->window = window;
        return r;
    }

    HWND window = 0;
    std::vector<Answer> answers;

private:
    std::shared_ptr<platform::MessageQueue> queue_;
};

// Only the bytes from the current position on, so a stream handed back unrewound would compare
// short.
QByteArray Content(const NStream& s) { return s.Bytes().mid(s.Position()); }

TEST(NCreateDataThread, AnswersRequestsInOrderWithTheirIndexes)
{
    NCreateDataThread thread;
    Requester requester;
    ScriptedScreen first(ScriptedScreen::Outcome::Image, "HS-first");
    ScriptedScreen second(ScriptedScreen::Outcome::Image, "HS-second");
    // Index 7 is posted before 3, so matching answers show they follow posting order, not index
    // order.
    ASSERT_TRUE(thread.Post(requester.Request(first, 7)));
    ASSERT_TRUE(thread.Post(requester.Request(second, 3)));
    ASSERT_TRUE(requester.WaitForAnswers(2));

    ASSERT_EQ(requester.answers.size(), 2u);
    const QByteArray expected[] = {"HS-first", "HS-second"};
    const std::int32_t indexes[] = {7, 3};
    for (int i = 0; i < 2; ++i) {
        const Answer& a = requester.answers[i];
        EXPECT_EQ(a.msg, WM_DATA_CREATED);
        EXPECT_EQ(a.index, indexes[i]);
        ASSERT_TRUE(a.record);
        EXPECT_EQ(a.record->index, indexes[i]);
        EXPECT_TRUE(a.record->error.isEmpty());
        // The whole image, readable from position 0.
        EXPECT_EQ(a.record->stream->Position(), 0);
        EXPECT_EQ(Content(*a.record->stream), expected[i]);
    }
}

// A build that lays out a long text, as a project with a long text region does.
class LongTextScreen : public IScreenCompiler {
public:
    bool CompileImage(NStream& stream, QString& error, std::stop_token) override
    {
        // Many paragraphs: Qt lays out the first thousand characters' worth
        // at once and the rest later, on a timer.
        QString text;
        // 400 paragraphs of 40 words go far past the first thousand characters, so part of the
        // layout runs on timers.
        for (int i = 0; i < 400; ++i)
            text += testsupport::Words(40) + QLatin1Char('\n');
        const QByteArray content = richtext::FromPlainText(text, QStringLiteral("DejaVu Sans"), 12, 0xFF0000);
        display::NDispData disp;
        const display::RenderRegion region{0, 0, 128, 32, 0, 0, false};
        if (disp.RenderText(content, &region) <= 0) {
            error = QStringLiteral("nothing rendered");
            return false;
        }
        stream.Write(QByteArray("HS"));
        return true;
    }
};

TEST(NCreateDataThread, LaysOutLongTextsWithoutQtTimerWarnings)
{
    // Qt's text layout starts timers; on a thread Qt did not start each one
    // printed a warning and was never registered.
    testsupport::QtWarnings warnings;
    {
        NCreateDataThread thread;
        Requester requester;
        LongTextScreen screen;
        ASSERT_TRUE(thread.Post(requester.Request(screen, 1)));
        ASSERT_TRUE(requester.WaitForAnswers(1));
        ASSERT_TRUE(requester.answers[0].record);
        EXPECT_TRUE(requester.answers[0].record->error.isEmpty()) << requester.answers[0].record->error.toStdString();
    }
    EXPECT_EQ(warnings.Containing(QStringLiteral("QBasicTimer")).join(QLatin1Char('\n')).toStdString(), "");
}

TEST(NCreateDataThread, FailuresAndExceptionsAnswerFailedWithTheirText)
{
    struct Case {
        ScriptedScreen::Outcome outcome;
        QString error;
    };
    for (const Case& c : {Case{ScriptedScreen::Outcome::Fail, QStringLiteral("Program 2 : regions overlap")},
                          Case{ScriptedScreen::Outcome::Throw, QStringLiteral("cannot read /tmp/stra\u00DFe.png")}}) {
        SCOPED_TRACE(c.error.toStdString());
        NCreateDataThread thread;
        Requester requester;
        ScriptedScreen bad(c.outcome);
        ScriptedScreen good(ScriptedScreen::Outcome::Image);
        ASSERT_TRUE(thread.Post(requester.Request(bad, 1)));
        // Posted behind the failing request: the thread must survive the failure and still build
        // this one.
        ASSERT_TRUE(thread.Post(requester.Request(good, 2)));   // the thread survives the failure
        ASSERT_TRUE(requester.WaitForAnswers(2));

        const Answer& failed = requester.answers[0];
        EXPECT_EQ(failed.msg, WM_DATA_FAILED);
        EXPECT_EQ(failed.index, 1);
        ASSERT_TRUE(failed.record);
        EXPECT_EQ(failed.record->error, c.error);
        // The partial output written before the failure must be gone.
        EXPECT_EQ(failed.record->stream->Size(), 0);   // no partial image
        EXPECT_EQ(requester.answers[1].msg, WM_DATA_CREATED);
    }
}

TEST(NCreateDataThread, RequestsPostedToTheQueueDirectlyAreServed)
{
    NCreateDataThread thread;
    Requester requester;
    ScriptedScreen screen(ScriptedScreen::Outcome::Image);
    auto request = requester.Request(screen, 11);
    // The WPARAM is the raw request. Once the post succeeds the queue holds it, so the unique_ptr
    // releases it without deleting it.
    ASSERT_TRUE(thread.Queue()->PostThreadMessage(WM_CREATE_DATA, reinterpret_cast<platform::WPARAM>(request.get()), 0));
    request.release();
    thread.Queue()->PostThreadMessage(WM_CREATE_DATA + 100, 0, 0);   // foreign messages are dropped
    ASSERT_TRUE(requester.WaitForAnswers(1));
    EXPECT_EQ(requester.answers[0].msg, WM_DATA_CREATED);
    EXPECT_EQ(requester.answers[0].index, 11);
}

TEST(NCreateDataThread, AnswersForClosedWindowsAreFreed)
{
    NCreateDataThread thread;
    ScriptedScreen screen(ScriptedScreen::Outcome::Image);

    // Closed before the build: nothing is compiled for it.
    auto gone = std::make_unique<Requester>();
    auto early = gone->Request(screen, 1);
    // The window is gone before the request is posted, so the thread finds it closed and builds
    // nothing.
    gone.reset();
    ASSERT_TRUE(thread.Post(std::move(early)));

    // Closed after the answer was posted but before it was delivered: the
    // window's queue is never pumped.
    auto unpumped = std::make_unique<Requester>();
    auto late = unpumped->Request(screen, 2);
    // The record's address is kept as the key its answer will carry.
    const auto lateKey = reinterpret_cast<platform::WPARAM>(late.get());
    ASSERT_TRUE(thread.Post(std::move(late)));

    // Requests are served in order: once this one is answered, both above were handled.
    Requester live;
    ScriptedScreen other(ScriptedScreen::Outcome::Image);
    ASSERT_TRUE(thread.Post(live.Request(other, 3)));
    ASSERT_TRUE(live.WaitForAnswers(1));
    // Only the late request used this screen, because the early one was skipped and the third used
    // another screen.
    EXPECT_EQ(screen.builds, 1);   // only the request whose window was alive

    unpumped.reset();
    // With its window now closed, the undelivered answer is freed, so its key yields nothing.
    NCreateDataThread::FreeOrphanedAnswers();
    EXPECT_EQ(NCreateDataThread::TakeAnswer(lateKey), nullptr);
}

TEST(NCreateDataThread, DestroyingStopsABuildPromptlyAndDropsWaitingRequests)
{
    Requester requester;
    ScriptedScreen slow(ScriptedScreen::Outcome::WaitForStop);
    ScriptedScreen queued(ScriptedScreen::Outcome::Image);
    auto thread = std::make_unique<NCreateDataThread>();
    ASSERT_TRUE(thread->Post(requester.Request(slow, 1)));
    ASSERT_TRUE(thread->Post(requester.Request(queued, 2)));
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // Waits until the slow build is running, so the destruction must stop a build in progress
    // rather than one not yet started.
    while (!slow.started && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(slow.started);

    const auto before = std::chrono::steady_clock::now();
    thread.reset();
    // Well under the 30-second wait, because destroying the thread requests a stop that ends the
    // wait.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
    // The request queued behind the slow one is dropped and never built.
    EXPECT_EQ(queued.builds, 0);
}

TEST(NCreateDataThread, SuspendedThreadBuildsOnceResumed)
{
    // true starts the thread suspended.
    NCreateDataThread thread(true);
    Requester requester;
    ScriptedScreen screen(ScriptedScreen::Outcome::Image);
    ASSERT_TRUE(thread.Post(requester.Request(screen, 5)));
    // 200 ms without an answer shows that nothing is built before Resume.
    EXPECT_FALSE(requester.WaitForAnswers(1, 200ms));
    thread.Resume();
    ASSERT_TRUE(requester.WaitForAnswers(1));
    EXPECT_EQ(requester.answers[0].index, 5);
}

} // namespace
