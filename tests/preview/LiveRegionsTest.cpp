/*
 * Checks the live regions of the preview: the time layout and drawing, the glyph font, digit
 * helpers, the analogue clock, the count-down and the temperature, each described by a 20-byte
 * head. The pure functions are tested first: a head is read or laid out, drawn into a
 * RegionFrames, and its Shown buffer is inspected pixel by pixel. Whole regions are then built
 * with BuildProgram and played by a RegionPlayer whose clock is an injected lambda. The lambda
 * lets a test hold the time still or step it, and Pass reports how long the region may sleep
 * before its picture can change.
 */
#include "tests/preview/ProgramBlock.h"

#include "display/preview/LiveRegions.h"
#include "display/preview/RegionPlayer.h"

#include <gtest/gtest.h>

#include <array>

using namespace preview;
using namespace previewtest;

namespace {

// Fills only bytes 0 to 5 and 9 of the head; the rest stay zero. In the cases below, 255 in the
// date, week or time byte goes with a zero-width line.
std::array<std::uint8_t, 20> TimeHead(int display, int size, int space, int date, int week, int time,
                                      int replace = 0)
{
    std::array<std::uint8_t, 20> h{};
    h[0] = std::uint8_t(display);
    h[1] = std::uint8_t(size);
    h[2] = std::uint8_t(space);
    h[3] = std::uint8_t(date);
    h[4] = std::uint8_t(week);
    h[5] = std::uint8_t(time);
    h[9] = std::uint8_t(replace);
    return h;
}

// Counts pixels that are not off in the chosen buffer, Shown by default.
int LitCount(const RegionFrames& f, Buf b = Buf::Shown)
{
    int n = 0;
    for (int y = 0; y < f.H(); ++y)
        for (int x = 0; x < f.W(); ++x)
            n += f.GetPixel(b, x, y) != kOff;
    return n;
}

} // namespace

TEST(LiveTime, LayoutStacksOrSpreadsTheLines)
{
    struct Line { int x, y, w; };
    struct Case {
        const char* what;
        std::array<std::uint8_t, 20> head;
        int regionW, regionH, dayOfWeek;
        int blockW, blockH;
        Line date, week, time;
    };
    const Case cases[] = {
        {"stacked date and time", TimeHead(1, 0, 2, 0, 255, 0), 64, 32, 1, 60, 26,
         {0, 0, 60}, {0, 0, 0}, {6, 14, 48}},
        {"stacked, week between", TimeHead(1, 0, 1, 0, 1, 1), 64, 40, 1, 60, 38,
         {0, 0, 60}, {21, 13, 18}, {15, 26, 30}},
        {"stacked, week and date exchanged", TimeHead(1, 0, 1, 0, 1, 255, 1), 64, 40, 1, 60, 25,
         {0, 13, 60}, {21, 0, 18}, {0, 0, 0}},
        {"side by side", TimeHead(0, 1, 3, 6, 0, 1), 200, 20, 1, 70 + 51 + 45 + 6, 16,
         {0, 0, 36 + 34}, {36 + 34 + 3, 0, 51}, {36 + 34 + 3 + 51 + 3, 0, 45}},
        {"side by side, exchanged: the week first", TimeHead(0, 0, 2, 6, 2, 255, 1), 200, 20, 3, 54 + 2 + 48, 12,
         {56, 0, 48}, {0, 0, 54}, {0, 0, 0}},
        {"weekday names size the week line", TimeHead(1, 0, 0, 255, 2, 255), 64, 16, 3, 54, 12,
         {0, 0, 0}, {0, 0, 54}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The block is centred with a right shift. For the first case, the origin is (64 - 60) >>
        // 1 = 2 and (32 - 26) >> 1 = 3.
        const TimeLayout l = LayoutTime(c.head, c.regionW, c.regionH, true, c.dayOfWeek);
        EXPECT_EQ(l.blockW, c.blockW) << c.what;
        EXPECT_EQ(l.blockH, c.blockH) << c.what;
        EXPECT_EQ(l.originX, (c.regionW - c.blockW) >> 1) << c.what;
        EXPECT_EQ(l.originY, (c.regionH - c.blockH) >> 1) << c.what;
        const std::pair<const TimeLine&, const Line&> lines[] = {{l.date, c.date}, {l.week, c.week}, {l.time, c.time}};
        // A line that is off must have zero width. Its position is only checked when it is on.
        for (const auto& [got, want] : lines) {
            EXPECT_EQ(got.width, want.w) << c.what;
            if (got.On()) {
                EXPECT_EQ(got.x, want.x) << c.what;
                EXPECT_EQ(got.y, want.y) << c.what;
            }
        }
    }
}

TEST(LiveTime, DrawsOnlyInsideItsBlock)
{
    const auto head = TimeHead(1, 0, 2, 0, 255, 0);
    RegionFrames f(0, 64, 32, false);
    const TimeLayout l = LayoutTime(head, 64, 32, false, 6);
    // More than 40 lit pixels shows that real text was drawn, and the loop then checks that none
    // of it falls outside the laid-out block.
    DrawTime(f, l, QDateTime(QDate(2012, 5, 12), QTime(10, 20, 30)));
    EXPECT_GT(LitCount(f), 40);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            if (f.GetPixel(Buf::Shown, x, y) != kOff) {
                EXPECT_GE(x, l.originX);
                EXPECT_LT(x, l.originX + l.blockW);
                EXPECT_GE(y, l.originY);
                EXPECT_LT(y, l.originY + l.blockH);
            }
}

TEST(LiveTime, TheRegionFollowsTheInjectedClock)
{
    RegionSpec r;
    r.kind = '2';
    r.w = 64;
    r.h = 16;
    // Only the time line is on, in the style that the pause test shows updating every second.
    const auto head = TimeHead(1, 0, 0, 255, 255, 0);
    r.data = QByteArray(reinterpret_cast<const char*>(head.data()), 20);
    ProgramSpec layout;
    layout.regions = {r};
    PreviewParams params;
    params.width = 64;
    params.height = 16;
    params.program = BuildProgram(layout);
    ScreenPlanes planes(64, 16);
    QDateTime now(QDate(2024, 2, 29), QTime(12, 0, 0));
    // The lambda captures now by reference, so the player sees each later change to now.
    RegionPlayer player(params, 80, planes, [&] { return now; });
    player.Start();
    player.Pass();
    // The region is one-colour, so green is only a sink and only the red snapshots are compared.
    std::vector<std::uint8_t> first, second, green;
    planes.Snapshot(first, green);
    player.Pass();
    planes.Snapshot(second, green);
    EXPECT_EQ(first, second);   // same moment, same picture
    now = now.addSecs(1);
    player.Pass();
    planes.Snapshot(second, green);
    EXPECT_NE(first, second);
}

TEST(LiveGlyphs, ClippedAtTheRegionEdges)
{
    const auto m = *MetricsOf(0);
    RegionFrames f(0, 16, 16, false);
    // Half off the left edge: the visible part is drawn, the end is returned.
    EXPECT_EQ(DrawGlyph(f, -3, 0, 0, 8, 0), -3 + m.digit);
    // Cut at the right edge: the region's width comes back.
    EXPECT_EQ(DrawGlyph(f, 14, 0, 0, 8, 0), 16);
    // Wholly outside: nothing drawn.
    RegionFrames g(0, 16, 16, false);
    DrawGlyph(g, 16, 0, 0, 8, 0);
    DrawGlyph(g, 0, 16, 0, 8, 0);
    DrawGlyph(g, -20, 0, 0, 8, 0);
    EXPECT_EQ(LitCount(g), 0);
    // Unknown size or code: nothing, and x is returned.
    EXPECT_EQ(DrawGlyph(g, 2, 0, 0, 8, 3), 2);
    EXPECT_EQ(DrawGlyph(g, 2, 0, 0, 40, 0), 2);
    // Colour 1 writes the green buffer only, 2 both.
    RegionFrames c(0, 16, 16, true);
    DrawGlyph(c, 0, 0, 1, 8, 0);
    EXPECT_EQ(LitCount(c) > 0, true);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_NE(c.GetPixel(Buf::Shown, x, y), kRed);
}

TEST(LiveGlyphs, FontMetricsAndWordWidths)
{
    struct Case { int size, code, width, height; };
    const Case cases[] = {
        {0, 5, 6, 12},   {1, 5, 9, 16},    {2, 5, 11, 20},  {0, 15, 12, 12}, {1, 32, 17, 16}, {2, 33, 21, 20},
        {0, 84, 18, 12}, {0, 100, 24, 12}, {1, 163, 81, 16}, {2, 160, 66, 20}, {0, 166, 48, 12},
    };
    for (const Case& c : cases) {
        const auto g = GlyphOf(c.size, c.code);
        ASSERT_GE(g.size(), 3u) << c.code;
        EXPECT_EQ(g[0], c.width) << "size " << c.size << " code " << c.code;
        EXPECT_EQ(g[1], c.height) << "size " << c.size << " code " << c.code;
        // g[0] is the width and g[1] the height, and the size check shows that g[2] is the number
        // of data bytes per row after the three-byte header.
        EXPECT_EQ(g.size(), std::size_t(3 + g[1] * g[2]));
    }
    // The digits are not blank.
    for (int size = 0; size < 3; ++size)
        for (int d = 0; d <= 9; ++d) {
            const auto g = GlyphOf(size, d);
            int lit = 0;
            for (std::size_t i = 3; i < g.size(); ++i)
                lit += g[i] != 0;
            EXPECT_GT(lit, 0) << "digit " << d << " size " << size;
        }
}

TEST(LiveNumbers, DigitsOfAValue)
{
    // The second argument is a minimum digit count: zero with minimum 0 has no digits, and it pads
    // to 2. A longer value keeps all its digits.
    EXPECT_EQ(DigitCount(0, 0), 0);
    EXPECT_EQ(DigitCount(0, 2), 2);
    EXPECT_EQ(DigitCount(12345, 3), 5);
    EXPECT_EQ(DigitAt(12345, 0), 5);
    EXPECT_EQ(DigitAt(12345, 4), 1);
    // Digits are counted from the least significant, and places past the top read as 0.
    EXPECT_EQ(DigitAt(12345, 7), 0);
}

TEST(LiveClock, HandLengthsAndCentre)
{
    std::array<std::uint8_t, 20> head{};
    head[1] = 20;   // radius 20
    const ClockFace face = ReadClockHead(head, 64, 41, true);
    // cx is (64 - 1) / 2 and cy is (41 - 1) / 2.
    EXPECT_EQ(face.cx, 31);
    EXPECT_EQ(face.cy, 20);
    // 12, 15 and 18 are 0.6, 0.75 and 0.9 of the radius 20, and the small face below rounds the
    // same fractions.
    EXPECT_EQ(face.hands[0].length, 12);
    EXPECT_EQ(face.hands[1].length, 15);
    EXPECT_EQ(face.hands[2].length, 18);
    head[1] = 5;    // 3, 3.75 -> 4, 4.5 -> 5: halves go up
    const ClockFace small = ReadClockHead(head, 16, 16, true);
    EXPECT_EQ(small.hands[0].length, 3);
    EXPECT_EQ(small.hands[1].length, 4);
    EXPECT_EQ(small.hands[2].length, 5);
}

TEST(LiveClock, HandsPointAtTheTime)
{
    std::array<std::uint8_t, 20> head{};
    head[1] = 20;
    head[2] = 0;    // hour hand a line
    head[3] = 0;    // red
    ClockFace face = ReadClockHead(head, 48, 48, true);
    RegionFrames f(0, 48, 48, true);
    const double pi = 3.1415925;
    // The angle runs clockwise from twelve o'clock, so pi / 2 points right. A 12-long line plus
    // the centre pixel makes 13 lit pixels.
    DrawHand(f, face, face.hands[0], 3 * pi / 6);   // three o'clock: to the right
    EXPECT_EQ(f.GetPixel(Buf::Shown, face.cx + 12, face.cy), kRed);
    EXPECT_EQ(f.GetPixel(Buf::Shown, face.cx, face.cy - 12), kOff);
    EXPECT_EQ(LitCount(f), 13);
    // A wide hand is a filled triangle with a disc at the centre.
    head[2] = 2;
    head[3] = 1;    // green
    face = ReadClockHead(head, 48, 48, true);
    RegionFrames wide(0, 48, 48, true);
    DrawHand(wide, face, face.hands[0], 0);         // twelve o'clock: up
    EXPECT_EQ(wide.GetPixel(Buf::Shown, face.cx, face.cy - 12), kGreen);
    // The disc reaches two pixels either side of the centre, below the base of the triangle.
    EXPECT_EQ(wide.GetPixel(Buf::Shown, face.cx - 2, face.cy), kGreen);
    EXPECT_EQ(wide.GetPixel(Buf::Shown, face.cx + 2, face.cy), kGreen);
    EXPECT_EQ(wide.GetPixel(Buf::Shown, face.cx, face.cy + 12), kOff);
    // The clock redraws over its background every time.
    RegionFrames clock(0, 48, 48, true);
    clock.SetBit(clock.Red(Buf::Incoming), 0, 0, true);
    DrawClock(clock, face, QTime(3, 0, 0));
    DrawClock(clock, face, QTime(9, 30, 0));
    // DrawClock rebuilds Shown from the incoming background on each call. The red background pixel
    // survives, and the earlier hands do not.
    EXPECT_EQ(clock.GetPixel(Buf::Shown, 0, 0), kRed);
    EXPECT_EQ(clock.GetPixel(Buf::Shown, face.cx + 12, face.cy), kOff);   // the 3:00 hour hand is gone
}

TEST(LiveCount, AmountsPerUnit)
{
    // 86400 + 3600 + 60 + 1 = 90061 seconds.
    const long long d1h1m1s = 86400 + 3600 + 60 + 1;
    struct Case { int units; long long value; std::array<long long, 4> amounts; };
    // The amounts are days, hours, minutes and seconds, and the unit values read as bits: 8 days,
    // 4 hours, 2 minutes, 1 seconds. With hours alone, 90061 / 3600 is just over 25, which rounds
    // up to 26. Likewise 59 seconds shown in minutes gives 1.
    const Case cases[] = {
        {12, d1h1m1s, {1, 2, 0, 0}},   // hours round up: no smaller unit shown
        {15, d1h1m1s, {1, 1, 1, 1}},
        {4, d1h1m1s, {0, 26, 0, 0}},   // hours alone count the days in
        {2, 59, {0, 0, 1, 0}},
        {2, 60, {0, 0, 1, 0}},
        {9, 86400 + 59, {1, 0, 0, 59}},
        {8, 0, {0, 0, 0, 0}},
        {0, 12345, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountAmounts(c.units, c.value), c.amounts) << "units " << c.units << " value " << c.value;
}

TEST(LiveCount, ValueWidthAndPlacement)
{
    CountHead c;
    c.unit = 12;
    c.size = 0;
    c.target = 1000;
    c.mode = 0;
    // Mode 0 counts down to the target, 1000 - 400; mode 1 counts up from it, 5000 - 1000.
    EXPECT_EQ(CountValue(c, 400), 600);
    EXPECT_EQ(CountValue(c, 5000), 0);        // the past counts as 0
    c.mode = 1;
    EXPECT_EQ(CountValue(c, 5000), 4000);
    // Days: 3 digits + gap + CJK + gap; hours: 2 digits + gap + CJK; no trailing gap.
    EXPECT_EQ(CountWidth(c, 0), (18 + 3 + 12 + 3) + (12 + 3 + 12 + 3) - 3);
    c.lang = 2;
    EXPECT_EQ(CountWidth(c, 0), (18 + 3 + 18 + 3) + (12 + 3 + 24 + 3) - 3);
    c.unit = 0;
    EXPECT_EQ(CountWidth(c, 0), 0);

    // Centred in a 96 x 16 region, the count stays inside its width.
    c.unit = 12;
    c.lang = 0;
    c.posH = 0xFFFF;
    c.posV = 0xFFFF;
    c.mode = 0;
    RegionFrames f(0, 96, 16, false);
    DrawCount(f, c, 0);
    const int width = CountWidth(c, CountValue(c, 0));
    // The width is 36 + 30 - 3 = 63, so the count starts at (96 - 63) / 2 = 16. The 12-pixel
    // height is centred in 16 rows, so it starts at row 2.
    const int left = (96 - width) / 2;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 96; ++x)
            if (f.GetPixel(Buf::Shown, x, y) != kOff) {
                EXPECT_GE(x, left);
                EXPECT_LT(x, left + width);
                EXPECT_GE(y, 16 / 2 - 12 / 2);
            }
    EXPECT_GT(LitCount(f), 0);
}

TEST(LiveTemperature, SampleValueInItsColours)
{
    std::array<std::uint8_t, 20> head{};
    head[1] = 0;        // size 0
    head[2] = 0;        // digits red
    head[3] = 1;        // unit green
    head[4] = 0; head[5] = 2;    // x 2
    head[6] = 0; head[7] = 1;    // y 1
    const TempHead t = ReadTempHead(head, true);
    RegionFrames f(0, 48, 16, true);
    DrawTemperature(f, t);
    bool redDigits = false, greenUnit = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 48; ++x) {
            const int c = f.GetPixel(Buf::Shown, x, y);
            if (c == kOff)
                continue;
            EXPECT_GE(x, 2);
            EXPECT_LT(x, 2 + 12 + 12);
            EXPECT_GE(y, 1);
            // The first two-digit width, ending at x 14, holds the red digits, and the next 12
            // columns hold the green unit.
            if (x < 14)
                redDigits |= c == kRed;
            else
                greenUnit |= c == kGreen;
        }
    EXPECT_TRUE(redDigits);
    EXPECT_TRUE(greenUnit);
    // One-colour screens draw everything red.
    const TempHead mono = ReadTempHead(head, false);
    EXPECT_EQ(mono.unitColor, 0);
}

// A live region sleeps until what it shows can next change: the next second
// while seconds show, else the next minute; a count-down until its amounts
// change, a minute at the longest.
TEST(LiveRegions, PauseUntilTheShownValueCanChange)
{
    // The moment sits 30.25 s into its minute. The next second is therefore 750 ms away, and the
    // next minute 29750 ms away.
    const QDateTime now(QDate(2026, 3, 4), QTime(10, 8, 30, 250));
    const long long seconds = LocalSeconds(now);
    // Builds a count-down head with the unit bits in byte 0, the target at byte 4 and the mode in
    // byte 13.
    auto countHead = [&](int unit, long long target, int mode = 0) {
        QByteArray h(20, '\0');
        h[0] = char(unit);
        Put32(h, 4, std::uint32_t(target));
        h[13] = char(mode);
        return h;
    };
    auto timeHead = [](int date, int time) {
        const auto h = TimeHead(1, 0, 0, date, 255, time);
        return QByteArray(reinterpret_cast<const char*>(h.data()), 20);
    };
    // 16 rows of 2 bytes each, a blank one-colour background appended after the head for the
    // clock, count-down and temperature regions.
    const QByteArray background(2 * 16, '\0');   // 16 x 16, one colour
    struct Case {
        const char* what;
        char kind;
        QByteArray data;
        int pauseMs;
    };
    const Case cases[] = {
        {"time with seconds", '2', timeHead(255, 0), 750},
        {"hours and minutes", '2', timeHead(255, 1), 29750},
        {"date only", '2', timeHead(0, 255), 29750},
        {"clock", '3', QByteArray(20, '\0') + background, 750},
        {"count-down in seconds", '4', countHead(15, seconds + 1000) + background, 750},
        {"days and hours, next hour in 10 s", '4', countHead(12, seconds + 86400 + 3 * 3600 + 10) + background, 9750},
        {"days and hours counting up: 3 h from 10795 s to 10800 s, 4 h at 10801 s", '4', countHead(12, seconds - 3 * 3600 + 5, 1) + background, 5750},
        {"days and hours, no change this minute", '4', countHead(12, seconds + 86400 + 3 * 3600 + 1000) + background,
         29750},
        {"target passed", '4', countHead(3, seconds - 100) + background, 29750},
        {"temperature", '5', QByteArray(20, '\0') + background, 29750},
    };
    for (const Case& c : cases) {
        RegionSpec r;
        r.kind = c.kind;
        r.w = 16;
        r.h = 16;
        r.data = c.data;
        ProgramSpec layout;
        layout.regions = {r};
        PreviewParams params;
        params.width = 16;
        params.height = 16;
        params.program = BuildProgram(layout);
        ScreenPlanes planes(16, 16);
        RegionPlayer player(params, 80, planes, [&] { return now; });
        player.Start();
        ASSERT_FALSE(player.Ended()) << c.what;
        // Pass returns the sleep as milliseconds, and the first pass already reports it.
        EXPECT_EQ(player.Pass(), std::chrono::milliseconds(c.pauseMs)) << c.what;
    }
}
