#include "tests/preview/ProgramBlock.h"

#include "display/preview/PreviewBitmap.h"
#include "display/preview/PreviewThreads.h"
#include "tests/support/TimeBudget.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>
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

// Collects the pictures the display thread hands out; takes each at once.
struct Sink : FrameSink {
    mutable std::mutex mutex;
    QImage last;
    int count = 0;
    bool Pending() const override { return false; }
    void Put(QImage& img, const QRegion&) override
    {
        std::lock_guard lock(mutex);
        last = img.copy();
        ++count;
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
    auto sink = std::make_shared<Sink>();
    auto planes = std::make_shared<ScreenPlanes>(16, 8);
    NDispThread run(planes, Params(BuildProgram({}), 16, 8, 2), sink);
    ASSERT_TRUE(WaitUntil([&] { return run.Paints() >= 1; }));
    EXPECT_EQ(run.RegionThreadCount(), 0);
    EXPECT_EQ(run.BorderKind(), 0);
    const QImage img = sink->Last();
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
    auto sink = std::make_shared<Sink>();
    auto planes = std::make_shared<ScreenPlanes>(32, 16);
    NDispThread run(planes, Params(BuildProgram(layout)), sink);
    ASSERT_TRUE(WaitUntil([&] { return run.Started(); }));
    EXPECT_EQ(run.RegionThreadCount(), 2);
    EXPECT_EQ(run.BorderKind(), 1);
    ASSERT_TRUE(WaitUntil([&] {
        const QImage img = sink->Last();
        return !img.isNull() && img.pixel(8, 4) == qRgb(255, 0, 0) && img.pixel(23, 11) == qRgb(255, 0, 0) &&
               img.pixel(0, 0) == qRgb(255, 0, 0);
    }));
    EXPECT_EQ(sink->Last().pixel(4, 8), qRgb(51, 51, 51));
    run.PostStop();
    run.Join();
}

// A stop ends every thread of the run promptly, also in the middle of a long
// dwell, a long border pause, or before any of them looked at its queue.
// The border and every region are paced by one thread besides the display
// thread, not one thread each: every pacing thread woke every millisecond or
// two on its own.
TEST(PreviewRun, OneThreadPacesTheBorderAndEveryRegion)
{
    // The preview's own threads, by name: a sanitizer or Qt may start
    // threads of their own at any moment.
    auto threads = [] {
        const QDir tasks(QStringLiteral("/proc/self/task"));
        int count = 0;
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("preview "))
                ++count;
        }
        return count;
    };
    ProgramSpec layout;
    layout.head[0] = 1;          // classic border, running
    layout.head[19] = 13;
    RegionSpec a;
    a.x = 8; a.y = 4; a.w = 8; a.h = 8;
    a.dispEffect = 202;
    a.data = QByteArray(16, char(0x5A));
    RegionSpec b = a;
    b.x = 16;
    layout.regions = {a, b};
    auto sink = std::make_shared<Sink>();
    auto planes = std::make_shared<ScreenPlanes>(32, 16);
    const auto before = threads();
    NDispThread run(planes, Params(BuildProgram(layout)), sink);
    ASSERT_TRUE(WaitUntil([&] { return run.Started() && run.Paints() > 2; }));
    EXPECT_EQ(run.RegionThreadCount(), 2);
    EXPECT_EQ(threads() - before, 2) << "the display thread and the one pacing the players";
    run.PostStop();
    run.Join();
}

// Players sharing a scheduler keep each its own pace, and a removed player's
// turn never runs again once Remove returns. A busy machine may make every
// turn late, never early: the players run until each has had its turns,
// within a budget far beyond what that takes, and neither takes more turns
// than its pause allows.
TEST(PlayerScheduler, EachPlayerKeepsItsPaceAndStopsWhenRemoved)
{
    auto scheduler = std::make_shared<PlayerScheduler>();
    std::atomic<int> fast{0}, slow{0}, once{0};
    QElapsedTimer t;
    t.start();
    {
        PlayerThread a([&] { ++fast; return std::optional(2ms); }, scheduler);
        PlayerThread b([&] { ++slow; return std::optional(5ms); }, scheduler);
        PlayerThread c([&] { ++once; return std::optional<std::chrono::milliseconds>(); }, scheduler);
        // 60 turns of 2 ms and 25 of 5 ms take 125 ms.
        EXPECT_TRUE(WaitUntil([&] { return fast >= 60 && slow >= 25; },
                              std::chrono::milliseconds(testsupport::Budget(10000))))
            << fast << " turns of the fast player and " << slow << " of the slow one";
        a.PostStop();
        a.Join();
        const int fastAtStop = fast;
        const int slowAtStop = slow;
        const qint64 ms = t.elapsed();
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(fast, fastAtStop);
        // At most one turn a pause.
        EXPECT_LE(fastAtStop, ms / 2 + 1);
        EXPECT_LE(slowAtStop, ms / 5 + 1);
        EXPECT_EQ(once, 1);
    }
}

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
        auto sink = std::make_shared<Sink>();
        auto planes = std::make_shared<ScreenPlanes>(32, 16);
        auto run = std::make_unique<NDispThread>(planes, Params(BuildProgram(layout)), sink);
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
    auto sink = std::make_shared<Sink>();
    auto planes = std::make_shared<ScreenPlanes>(32, 16);
    RegionSpec r;
    r.dwell = 200;
    r.data = QByteArray(8, char(1));
    ProgramSpec layout;
    layout.regions = {r};
    QElapsedTimer t;
    t.start();
    {
        NDispThread run(planes, Params(BuildProgram(layout)), sink);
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
    EXPECT_GE(t.nsecsElapsed(), 30'000'000);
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

// A pause lasts at least its time, also the short ones the players use after
// every step, and not much longer. Each wait is measured many times and the
// median is checked against the upper bound, so a busy machine that is late
// now and then does not fail it.
TEST(PreviewRun, PausesLastTheirTime)
{
    platform::MessageQueue queue;
    for (const auto pause : {1ms, 2ms, 5ms, 10ms}) {
        const int samples = pause < 5ms ? 60 : 25;
        std::vector<std::int64_t> lasted;
        for (int i = 0; i < samples; ++i) {
            QElapsedTimer t;
            t.start();
            EXPECT_FALSE(WaitForStop(queue, pause, {}));
            lasted.push_back(t.nsecsElapsed());
        }
        std::sort(lasted.begin(), lasted.end());
        const std::int64_t wanted = std::chrono::nanoseconds(pause).count();
        EXPECT_GE(lasted.front(), wanted) << "shortest " << pause.count() << " ms wait";
        EXPECT_LT(lasted[lasted.size() / 2], wanted + 5'000'000) << "median " << pause.count() << " ms wait";
    }
}

// Painting only the LEDs found changed over the picture of the planes before
// gives the picture of the planes after: changes scattered, in clusters, in
// successive rows, at the ends of rows, on screens whose width is not a
// multiple of 8.
TEST(PreviewBitmap, ChangedLedsPaintedOverThePictureBeforeGiveThePictureAfter)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        const int width = 1 + int(rng() % 90), height = 1 + int(rng() % 20), zoom = 1 + round % 3;
        const int rowBytes = width / 8;
        std::vector<std::uint8_t> red(std::size_t(rowBytes * height)), green(red.size());
        for (auto* v : {&red, &green})
            for (auto& b : *v)
                b = std::uint8_t(rng());
        auto afterR = red, afterG = green;
        const int changes = int(rng() % 12);
        for (int c = 0; c < changes && !red.empty(); ++c) {
            // A run of bytes down a few rows, some of them left as they were.
            const int x = int(rng() % std::uint32_t(std::max(rowBytes, 1))), y = int(rng() % std::uint32_t(height));
            const int w = 1 + int(rng() % 6), h = 1 + int(rng() % 6);
            for (int yy = y; yy < std::min(y + h, height); ++yy)
                for (int xx = x; xx < std::min(x + w, rowBytes); ++xx) {
                    const std::size_t at = std::size_t(yy * rowBytes + xx);
                    if (rng() % 4)
                        (rng() % 2 ? afterR : afterG)[at] ^= std::uint8_t(1 + rng() % 255);
                }
        }
        QImage before, whole;
        PaintPlanes(before, red, green, width, height, true, zoom);
        PaintPlanes(whole, afterR, afterG, width, height, true, zoom);
        const QRegion leds = ChangedLeds(afterR, afterG, red, green, width, rowBytes, height);
        EXPECT_TRUE(leds.isEmpty() || QRect(0, 0, width, height).contains(leds.boundingRect())) << "round " << round;
        QImage painted = before;
        PaintPlanes(painted, afterR, afterG, width, height, true, zoom, &leds);
        ASSERT_TRUE(painted == whole) << "round " << round << ": " << width << "x" << height << " zoom " << zoom;
        // And the window, copying only the changed pixels, shows it too.
        QImage shown = before;
        for (const QRect& r : ChangedArea(leds, width, height, zoom))
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    shown.setPixel(x, y, whole.pixel(x, y));
        ASSERT_TRUE(shown == whole) << "round " << round << ": " << width << "x" << height << " zoom " << zoom;
    }
}

// A page that differs from the one before in bytes scattered all over it is
// composed and repainted as a few large rectangles, not as hundreds of small
// ones; the changes that stay apart from each other (the ends of the rows
// here) keep rectangles of their own.
TEST(PreviewBitmap, ScatteredChangesMakeAFewLargeRectangles)
{
    struct Case {
        int percent;       // of the bytes changed, at random places
        bool edgesOnly;    // only the first and last byte of each row
    };
    constexpr int width = 512, height = 128, rowBytes = width / 8;
    std::mt19937 rng(3);
    for (const Case c : {Case{2, false}, Case{5, false}, Case{10, false}, Case{50, false}, Case{0, true}}) {
        std::vector<std::uint8_t> red(rowBytes * height), green(red.size());
        for (auto& b : red)
            b = std::uint8_t(rng());
        auto afterR = red, afterG = green;
        std::vector<std::size_t> changed;
        if (c.edgesOnly) {
            for (int y = 0; y < height; ++y)
                for (const int x : {0, rowBytes - 1})
                    changed.push_back(std::size_t(y * rowBytes + x));
        }
        for (int n = 0; n < int(red.size()) * c.percent / 100; ++n)
            changed.push_back(rng() % red.size());
        for (const std::size_t at : changed)
            (rng() % 2 ? afterR : afterG)[at] ^= std::uint8_t(1 + rng() % 255);
        const QRegion leds = ChangedLeds(afterR, afterG, red, green, width, rowBytes, height);
        EXPECT_LE(leds.rectCount(), 4) << c.percent << " %";
        for (const std::size_t at : changed)
            ASSERT_TRUE(leds.contains(QRect(int(at % rowBytes) * 8, int(at / rowBytes), 8, 1))) << c.percent << " %";
        if (c.edgesOnly) {
            EXPECT_FALSE(leds.intersects(QRect(8, 0, width - 16, height))) << "the middle of the rows";
        }
    }
}

// The display thread composes a picture only when the planes changed, and
// then once a refresh period at most: a text stepping every two milliseconds
// must not cost a picture a step, a page that stands still costs none.
TEST(PreviewRun, PicturesFollowTheRefreshNotTheSteps)
{
    RegionSpec moving;
    moving.w = 32;
    moving.h = 16;
    moving.dispEffect = 202;
    moving.dispSpeed = 0;
    QByteArray frame(4 * 16, '\0');
    for (int i = 0; i < frame.size(); i += 3)
        frame[i] = char(0x81);
    moving.data = frame;
    RegionSpec still = moving;
    still.dispEffect = 1;
    still.dwell = 255;
    still.data = QByteArray(4 * 16, char(0x18));
    ProgramSpec movingLayout;
    movingLayout.regions = {moving};
    ProgramSpec stillLayout;
    stillLayout.regions = {still};

    {
        auto planes = std::make_shared<ScreenPlanes>(32, 16);
        QElapsedTimer t;
        t.start();
        NDispThread run(planes, Params(BuildProgram(movingLayout)), nullptr);
        std::this_thread::sleep_for(600ms);
        const long paints = run.Paints();
        const qint64 elapsed = t.elapsed();
        run.PostStop();
        run.Join();
        EXPECT_GE(paints, 5) << "a moving text shows";
        EXPECT_LE(paints, elapsed / kRefreshPeriod.count() + 3) << "over " << elapsed << " ms";
    }
    {
        auto planes = std::make_shared<ScreenPlanes>(32, 16);
        NDispThread run(planes, Params(BuildProgram(stillLayout)), nullptr);
        // The page comes in with a short effect, then dwells: the picture is
        // composed again only when an LED has changed, however long the
        // effect takes on a busy machine (one more for a change made just
        // before the count began).
        ASSERT_TRUE(WaitUntil([&] { return run.Paints() >= 1 && planes->Changes() >= 1; },
                              std::chrono::milliseconds(testsupport::Budget(10000))));
        std::this_thread::sleep_for(300ms);
        const long paintsBefore = run.Paints();
        const auto changesBefore = planes->Changes();
        std::this_thread::sleep_for(500ms);
        const long paints = run.Paints() - paintsBefore;
        const auto changes = planes->Changes() - changesBefore;
        EXPECT_LE(paints, long(changes) + 1)
            << "a page that stands still is not composed again (" << changes << " changes)";
        run.PostStop();
        run.Join();
    }
}

// A region's copy sets exactly its own LEDs from its buffer, whatever its
// column, and counts as a change only when an LED changed.
TEST(ScreenPlanes, CopyRegionWritesExactlyTheRegionsLeds)
{
    std::mt19937 rng(3);
    for (int round = 0; round < 200; ++round) {
        const int screenW = 8 + int(rng() % 60), screenH = 1 + int(rng() % 12);
        const int x = int(rng() % std::uint32_t(screenW)), y = int(rng() % std::uint32_t(screenH));
        const int w = 1 + int(rng() % 40), h = 1 + int(rng() % 12);
        const int bitOffset = round % 3 == 0 ? int(rng() % 8) : x % 8;   // some not lying over whole bytes
        const int srcRowBytes = (bitOffset + w + 7) / 8;
        std::vector<std::uint8_t> red(std::size_t(srcRowBytes * h - int(rng() % 2))), green(red.size());
        for (auto* v : {&red, &green})
            for (auto& b : *v)
                b = std::uint8_t(rng());
        const bool withGreen = rng() % 2;
        ScreenPlanes planes(screenW, screenH);
        planes.Modify([&](PlaneBits& r, PlaneBits& g) {
            for (int yy = 0; yy < screenH; ++yy)
                for (int xx = 0; xx < screenW; ++xx) {
                    r.Set(xx, yy, rng() % 2);
                    g.Set(xx, yy, rng() % 2);
                }
        });
        std::vector<std::uint8_t> beforeR, beforeG, afterR, afterG;
        planes.Snapshot(beforeR, beforeG);
        planes.CopyRegion(red, green, withGreen, srcRowBytes, bitOffset, x, y, w, h);
        planes.Snapshot(afterR, afterG);
        const int rowBytes = screenW / 8;
        auto bit = [](const std::vector<std::uint8_t>& v, std::size_t byte, int b) {
            return byte < v.size() && (v[byte] & (0x80 >> b));
        };
        for (int yy = 0; yy < screenH; ++yy)
            for (int xx = 0; xx < rowBytes * 8; ++xx) {
                const std::size_t at = std::size_t(yy * rowBytes + xx / 8);
                const bool inside = xx >= x && xx < x + w && yy >= y && yy < y + h;
                const int c = bitOffset + xx - x;
                const std::size_t from = std::size_t((yy - y) * srcRowBytes + c / 8);
                const bool wantR = inside ? bit(red, from, c % 8) : bit(beforeR, at, xx % 8);
                const bool wantG = inside && withGreen ? bit(green, from, c % 8) : bit(beforeG, at, xx % 8);
                ASSERT_EQ(bit(afterR, at, xx % 8), wantR) << "round " << round << " LED " << xx << "," << yy;
                ASSERT_EQ(bit(afterG, at, xx % 8), wantG) << "round " << round << " LED " << xx << "," << yy;
            }
        const std::uint64_t count = planes.Changes();
        planes.CopyRegion(red, green, withGreen, srcRowBytes, bitOffset, x, y, w, h);
        EXPECT_EQ(planes.Changes(), count) << "the same copy again changes nothing";
    }
}

// Pictures go back to the display thread to be painted over, and a window
// repaints only where a picture changed: both the last picture and what such
// a window ends up showing are the whole picture of the final planes. One
// region stops moving early, the other goes on, so pictures painted over
// rows that no longer change must still catch up with them.
TEST(PreviewRun, RecycledPicturesAndChangedAreasAddUpToTheWholePicture)
{
    // Keeps what a window would show, copying only the changed areas, and
    // hands back the picture it showed before.
    struct Window : FrameSink {
        std::mutex mutex;
        QImage shown, screen;
        bool Pending() const override { return false; }
        void Put(QImage& img, const QRegion& changed) override
        {
            std::lock_guard lock(mutex);
            if (screen.size() != img.size())
                screen = QImage(img.size(), QImage::Format_RGB32);
            for (const QRect& r : changed)
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x)
                        screen.setPixel(x, y, img.pixel(x, y));
            QImage previous = std::move(shown);
            shown = img;
            img = std::move(previous);
        }
    };
    ProgramSpec layout;
    layout.head[0] = 1;   // a solid classic border
    layout.head[19] = 0;
    RegionSpec fast;
    fast.x = 3;
    fast.y = 2;
    fast.w = 21;
    fast.h = 5;
    fast.dispEffect = 1;  // moves in from the right, then stands
    fast.dispSpeed = 2;
    fast.dwell = 255;
    fast.data = QByteArray(2 * 3 * 5, '\0');   // red and green planes of 3 bytes a row
    for (int i = 0; i < fast.data.size(); ++i)
        fast.data[i] = char(0x5A ^ (i * 37));
    RegionSpec slow = fast;
    slow.y = 9;
    slow.dispSpeed = 30;
    layout.regions = {fast, slow};
    auto window = std::make_shared<Window>();
    auto planes = std::make_shared<ScreenPlanes>(32, 16);
    auto run = std::make_unique<NDispThread>(planes, Params(BuildProgram(layout), 32, 16, 3, true), window);
    std::this_thread::sleep_for(1200ms);
    const long paints = run->Paints();
    run->PostStop();
    run->Join();
    run.reset();
    EXPECT_GT(paints, 10);
    std::vector<std::uint8_t> red, green;
    planes->Snapshot(red, green);
    QImage whole;
    PaintPlanes(whole, red, green, 32, 16, true, 3);
    EXPECT_TRUE(window->shown == whole) << "the last picture";
    EXPECT_TRUE(window->screen == whole) << "what the window shows";
}

// A running border changes LEDs at the screen's edges only, in every row it
// passes down the sides: the window is told to repaint those edges, not the
// whole width of each row, and a still page in the middle is never repainted.
TEST(PreviewRun, ARunningBorderRepaintsOnlyTheEdges)
{
    struct Window : FrameSink {
        std::mutex mutex;
        QRegion repainted;   // every change once the page stands
        bool recording = false;
        int pictures = 0;
        bool Pending() const override { return false; }
        void Put(QImage&, const QRegion& changed) override
        {
            std::lock_guard lock(mutex);
            if (recording) {
                repainted += changed;
                ++pictures;
            }
        }
    };
    ProgramSpec layout;
    layout.head[0] = 1;    // classic border
    layout.head[19] = 13;  // half the ring running, one LED a millisecond
    RegionSpec page;
    page.x = 16;
    page.y = 8;
    page.w = 32;
    page.h = 16;
    page.dispEffect = 0;
    page.dwell = 255;
    page.data = QByteArray(4 * 16, char(0xA5));
    layout.regions = {page};
    auto window = std::make_shared<Window>();
    auto planes = std::make_shared<ScreenPlanes>(64, 32);
    {
        NDispThread run(planes, Params(BuildProgram(layout), 64, 32, 3), window);
        std::this_thread::sleep_for(150ms);
        {
            std::lock_guard lock(window->mutex);
            window->recording = true;
        }
        // Until the ring's runs have passed down both sides (about 400 ms
        // of pictures), however long a busy machine takes to show them.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        for (;;) {
            std::this_thread::sleep_for(20ms);
            std::lock_guard lock(window->mutex);
            if (window->pictures >= 26 || std::chrono::steady_clock::now() > deadline)
                break;
        }
    }
    std::lock_guard lock(window->mutex);
    ASSERT_GT(window->pictures, 5);
    // The LEDs one byte in from each edge may be repainted with the edge;
    // nothing further in.
    const QRect inner(QPoint(1 + 8 * 3, 1 + 1 * 3), QPoint(56 * 3 - 1, 31 * 3 - 1));
    for (const QRect& r : window->repainted)
        EXPECT_FALSE(r.intersects(inner)) << "repainted " << r.x() << "," << r.y() << " " << r.width() << "x"
                                          << r.height();
    EXPECT_TRUE(window->repainted.intersects(QRect(0, 30, 8, 30))) << "the left edge moved";
}

// A classic border running one LED a millisecond changes the LEDs a few
// times per paint, not once a millisecond: its player wakes at most once
// per border turn (it woke a thousand times a second before).
TEST(PreviewRun, AFastBorderWakesAFewTimesAPaint)
{
    BorderParams border;
    border.kind = kBorderClassic;
    border.classicStyle = 13;   // half the ring running
    border.classicSpeed = 0;    // a step every millisecond
    border.screenW = 64;
    border.screenH = 32;
    ScreenPlanes planes(64, 32);
    auto scheduler = std::make_shared<PlayerScheduler>();
    QElapsedTimer t;
    std::uint64_t changes = 0;
    qint64 ms = 0;
    {
        NBdrThread run(border, planes, scheduler);
        std::this_thread::sleep_for(50ms);
        const std::uint64_t before = planes.Changes();
        t.start();
        std::this_thread::sleep_for(300ms);
        changes = planes.Changes() - before;
        ms = t.elapsed();
    }
    EXPECT_GT(changes, 0u) << "the border moved";
    EXPECT_LE(changes, std::uint64_t(ms / kBorderTurn.count() + 2)) << "over " << ms << " ms";
}
