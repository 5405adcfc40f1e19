#include "ProgramBlock.h"

#include "preview/PreviewBitmap.h"
#include "preview/PreviewThreads.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <mutex>
#include <thread>

using namespace preview;
using namespace previewtest;
using namespace std::chrono_literals;

namespace {

std::shared_ptr<const PreviewParams> Params(QByteArray program, int w = 32, int h = 16, int zoom = 1, bool twoColor = false)
{
    auto p = std::make_shared<PreviewParams>();
    p->width = std::uint32_t(w);
    p->height = std::uint32_t(h);
    p->zoom = zoom;
    p->twoColor = twoColor ? 1 : 0;
    p->program = std::move(program);
    return p;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limit.count())
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Collects the pictures the display thread hands out.
struct Sink {
    std::mutex mutex;
    QImage last;
    int count = 0;
    NDispThread::FrameSink Fn()
    {
        return [this](const QImage& img) {
            std::lock_guard lock(mutex);
            last = img.copy();
            ++count;
        };
    }
    QImage Last()
    {
        std::lock_guard lock(mutex);
        return last;
    }
};

} // namespace

TEST(PreviewBitmap, SizesAndGrid)
{
    EXPECT_EQ(BitmapSize(128, 32, 1), QSize(128, 32));
    EXPECT_EQ(BitmapSize(128, 32, 2), QSize(257, 65));
    EXPECT_EQ(BitmapSize(128, 32, 3), QSize(385, 97));
    EXPECT_EQ(BitmapSize(128, 32, 9), QSize(385, 97));

    std::vector<std::uint8_t> red(16 * 8, 0), green(16 * 8, 0);
    red[0] = 0x80;                    // (0, 0) red
    green[0] = 0x40;                  // (1, 0) green: off on one colour
    red[1] = 0x80; green[1] = 0x80;   // (8, 0) both
    QImage img;
    PaintPlanes(img, red, green, 128, 8, false, 3);
    ASSERT_EQ(img.size(), QSize(385, 25));
    for (int i = 0; i < 385; ++i)
        EXPECT_EQ(img.pixel(i, 0), qRgb(0, 0, 0));
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(img.pixel(0, i), qRgb(0, 0, 0));
    for (auto [x, y] : {std::pair{1, 1}, {2, 1}, {1, 2}, {2, 2}})
        EXPECT_EQ(img.pixel(x, y), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(3, 1), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(1, 3), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(4, 1), qRgb(51, 51, 51));
    EXPECT_EQ(img.pixel(25, 1), qRgb(255, 0, 0));

    PaintPlanes(img, red, green, 128, 8, true, 1);
    ASSERT_EQ(img.size(), QSize(128, 8));
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(8, 0), qRgb(255, 255, 0));
    EXPECT_EQ(img.pixel(2, 0), qRgb(51, 51, 51));

    // A width that is not a whole number of bytes: the last LEDs show off.
    std::vector<std::uint8_t> ones(2 * 4, 0xFF);
    PaintPlanes(img, ones, ones, 20, 4, false, 1);
    EXPECT_EQ(img.pixel(15, 0), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(19, 3), qRgb(51, 51, 51));
}

TEST(PreviewRun, EmptyProgramShowsAGridOfDarkLeds)
{
    Sink sink;
    auto planes = std::make_shared<ScreenPlanes>(16, 8);
    NDispThread run(planes, Params(BuildProgram({}), 16, 8, 2), sink.Fn());
    ASSERT_TRUE(WaitUntil([&] { return run.Paints() >= 3; }));
    EXPECT_EQ(run.RegionThreadCount(), 0);
    EXPECT_EQ(run.BorderKind(), 0);
    const QImage img = sink.Last();
    ASSERT_EQ(img.size(), QSize(33, 17));
    EXPECT_EQ(img.pixel(1, 1), qRgb(51, 51, 51));
    EXPECT_EQ(img.pixel(2, 1), qRgb(0, 0, 0));
    run.PostStop();
    run.Join();
}

TEST(PreviewRun, OneThreadPerFilledSlotAndThePicturePlays)
{
    ProgramSpec layout;
    layout.head[0] = 1;          // classic border, solid
    layout.head[19] = 0;
    RegionSpec a;
    a.x = 8; a.y = 4; a.w = 8; a.h = 8;
    a.data = QByteArray(8, char(0xFF));
    RegionSpec b = a;
    b.x = 16;
    layout.regions = {a, b};
    layout.tableSlots = {0, 2};
    Sink sink;
    auto planes = std::make_shared<ScreenPlanes>(32, 16);
    NDispThread run(planes, Params(BuildProgram(layout)), sink.Fn());
    ASSERT_TRUE(WaitUntil([&] { return run.Started(); }));
    EXPECT_EQ(run.RegionThreadCount(), 2);
    EXPECT_EQ(run.BorderKind(), 1);
    ASSERT_TRUE(WaitUntil([&] {
        const QImage img = sink.Last();
        return !img.isNull() && img.pixel(8, 4) == qRgb(255, 0, 0) && img.pixel(23, 11) == qRgb(255, 0, 0) &&
               img.pixel(0, 0) == qRgb(255, 0, 0);
    }));
    EXPECT_EQ(sink.Last().pixel(4, 8), qRgb(51, 51, 51));
    run.PostStop();
    run.Join();
}

// A stop ends every thread of the run promptly, also in the middle of a long
// dwell, a long border pause, or before any of them looked at its queue.
TEST(PreviewRun, StopEndsEveryThreadPromptly)
{
    ProgramSpec layout;
    layout.head[0] = 1;
    layout.head[19] = 9;
    layout.head[20] = 0;
    layout.head[21] = 255;       // 13 s a period
    RegionSpec dwell;
    dwell.dispEffect = 0;
    dwell.dwell = 255;
    dwell.data = QByteArray(8, char(0x55));
    RegionSpec clock;
    clock.kind = '3';
    clock.x = 16;
    clock.w = 16;
    clock.h = 16;
    clock.data = QByteArray(20, '\0') + QByteArray(32, '\0');
    clock.data[1] = 6;
    layout.regions = {dwell, clock};
    for (int delayMs : {0, 50}) {
        Sink sink;
        auto planes = std::make_shared<ScreenPlanes>(32, 16);
        auto run = std::make_unique<NDispThread>(planes, Params(BuildProgram(layout)), sink.Fn());
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        QElapsedTimer t;
        t.start();
        run->PostStop();
        run->Join();
        EXPECT_LT(t.elapsed(), 5000) << "after " << delayMs << " ms";
        run.reset();
    }
}

TEST(PreviewRun, StopsOnDestructionWithoutAPostedStop)
{
    Sink sink;
    auto planes = std::make_shared<ScreenPlanes>(32, 16);
    RegionSpec r;
    r.dwell = 200;
    r.data = QByteArray(8, char(1));
    ProgramSpec layout;
    layout.regions = {r};
    QElapsedTimer t;
    t.start();
    {
        NDispThread run(planes, Params(BuildProgram(layout)), sink.Fn());
        WaitUntil([&] { return run.Paints() > 0; });
    }
    EXPECT_LT(t.elapsed(), 5000);
}

TEST(PreviewRun, WaitForStopDropsOtherMessagesAndHonoursTheDeadline)
{
    platform::MessageQueue queue;
    queue.PostThreadMessage(WM_PREVIEW_STOP + 7, 0, 0);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(WaitForStop(queue, 30ms, {}));
    EXPECT_GE(t.elapsed(), 25);
    queue.PostThreadMessage(WM_PREVIEW_STOP, 0, 0);
    t.restart();
    EXPECT_TRUE(WaitForStop(queue, 60s, {}));
    EXPECT_LT(t.elapsed(), 5000);
    std::thread poster([&] {
        std::this_thread::sleep_for(20ms);
        queue.PostThreadMessage(WM_PREVIEW_STOP, 0, 0);
    });
    t.restart();
    EXPECT_TRUE(WaitForStop(queue, 60s, {}));
    EXPECT_LT(t.elapsed(), 5000);
    poster.join();
}
