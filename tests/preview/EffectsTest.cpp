/*
 * Checks the transition effects of the preview. StepCount gives how many steps an effect code
 * takes for a region size, and RunStep applies one numbered step to a RegionFrames, bringing the
 * Incoming page into the Shown buffer. The tests fill the buffers, run steps in order from 0, and
 * then read Shown pixel by pixel. Most frames sit at screen column 3, so each region row straddles
 * bytes and shares its first and last byte with the neighbouring screen columns. Random frames
 * come from a seeded generator, so a failure repeats on every run.
 */
#include "display/preview/Effects.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <utility>

using namespace preview;

namespace {

// A region at screen column 3 (so its bits straddle bytes), two colours.
constexpr int kX = 3;
// With kX 3 the region covers screen columns 3 to 22, which is three bytes per row. Column 0 to 2
// and column 23 lie outside the region but share its bytes.
constexpr int kW = 20;
constexpr int kH = 12;

// Fills both the incoming and the shown buffers of both colours. An effect therefore has to
// overwrite a busy old page, and a pixel it skips stays visibly wrong. The same seed always gives
// the same frames.
RegionFrames RandomFrames(unsigned seed, bool twoColor = true, int w = kW, int h = kH)
{
    RegionFrames f(kX, w, h, twoColor);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            f.SetBit(f.Red(Buf::Incoming), x, y, rng() & 1);
            f.SetBit(f.Green(Buf::Incoming), x, y, rng() & 1);
            f.SetBit(f.Red(Buf::Shown), x, y, rng() & 1);
            f.SetBit(f.Green(Buf::Shown), x, y, rng() & 1);
        }
    return f;
}

// Compares only pixels inside the region, so the bits beside it in the edge bytes play no part.
bool SameRegion(const RegionFrames& f, Buf a, Buf b)
{
    for (int y = 0; y < f.H(); ++y)
        for (int x = 0; x < f.W(); ++x)
            if (f.GetPixel(a, x, y) != f.GetPixel(b, x, y))
                return false;
    return true;
}

bool AllOff(const RegionFrames& f)
{
    for (int y = 0; y < f.H(); ++y)
        for (int x = 0; x < f.W(); ++x)
            if (f.GetPixel(Buf::Shown, x, y) != kOff)
                return false;
    return true;
}

// Runs steps 0 to n-1 in order. A count of 0 runs nothing and leaves Shown as it was.
void RunAll(int code, RegionFrames& f)
{
    const int n = StepCount(code, f.W(), f.H());
    for (int s = 0; s < n; ++s)
        RunStep(code, s, f);
}

std::set<std::pair<int, int>> Lit(const RegionFrames& f)
{
    std::set<std::pair<int, int>> lit;
    for (int y = 0; y < f.H(); ++y)
        for (int x = 0; x < f.W(); ++x)
            if (f.GetPixel(Buf::Shown, x, y) != kOff)
                lit.insert({x, y});
    return lit;
}

} // namespace

// StepCount depends on the region size as well as on the code. Code 1, which brings in one column
// per step, takes 64 steps at width 64. Code 9, from the middle, takes 3 steps at height 5, and
// code 11 takes 33 steps at width 65: half the size, rounded up. A zero width or height gives zero
// steps.
TEST(EffectSteps, CountsFollowTheRegionSize)
{
    struct Case { int code, w, h, steps; };
    const Case cases[] = {
        {0, 64, 32, 1},    {1, 64, 32, 64},   {202, 64, 32, 64}, {203, 64, 32, 64}, {204, 64, 32, 32},
        {205, 64, 32, 32},  {200, 64, 32, 0},  {201, 64, 32, 0},  {40, 64, 32, 0},   {9, 64, 5, 3},
        {11, 65, 32, 33},  {13, 64, 32, 8},   {15, 64, 32, 95},  {17, 64, 32, 63},  {17, 65, 32, 64},
        {18, 65, 32, 64},  {19, 64, 32, 94},  {19, 65, 32, 96},  {22, 16, 16, 9},   {22, 16, 4, 8},
        {24, 24, 8, 10},   {26, 64, 32, 16},  {28, 64, 32, 128}, {32, 20, 8, 80},   {34, 8, 8, 7},
        {38, 8, 5, 3},     {39, 8, 5, 9},     {39, 8, 4, 6},     {1, 0, 8, 0},      {7, 8, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepCount(c.code, c.w, c.h), c.steps) << "code " << c.code << " " << c.w << "x" << c.h;
}

// Every transition's last step leaves the whole incoming page in place, on
// any region size: run as a display effect it ends on the page, run as a
// clear effect (incoming all off) on a blank region.
TEST(EffectSteps, CompleteEffectsEndOnTheIncomingFrame)
{
    // The sizes include a single column and a single row, where a middle or a band has to collapse
    // correctly.
    const std::pair<int, int> sizes[] = {{kW, kH}, {13, 7}, {8, 8}, {33, 17}, {1, 9}, {16, 1}};
    for (auto [w, h] : sizes) {
        for (int code = 0; code <= kLastDisplayEffect; ++code) {
            for (bool twoColor : {false, true}) {
                // Codes get different seeds, and the display and clear runs differ by one, so no
                // two runs start from the same frames.
                RegionFrames page = RandomFrames(unsigned(code) * 7 + 1, twoColor, w, h);
                RunAll(code, page);
                EXPECT_TRUE(SameRegion(page, Buf::Shown, Buf::Incoming)) << "display effect " << code << " " << w << "x" << h;

                if (code > kLastClearEffect)
                    continue;
                RegionFrames clear = RandomFrames(unsigned(code) * 7 + 2, twoColor, w, h);
                // With incoming all off, the clear effect is a transition to a blank page.
                clear.ClearIncoming();
                RunAll(code, clear);
                EXPECT_TRUE(AllOff(clear)) << "clear effect " << code << " " << w << "x" << h;
            }
        }
    }
}

// The bits beside the region in a row's first and last byte belong to the
// neighbours on the screen: no effect may change them.
TEST(EffectSteps, BitsBesideTheRegionStayUntouched)
{
    for (int code = 0; code <= 39; ++code) {
        RegionFrames f = RandomFrames(unsigned(code) + 100);
        for (auto plane : {f.Red(Buf::Shown), f.Green(Buf::Shown)})
            for (int y = 0; y < kH; ++y) {
                // 0xE0 marks screen columns 0 to 2 in a row's first byte, and 0x01 marks column 23
                // in its last byte; the high bit is the leftmost column. Both marks must survive
                // every step of every code.
                plane[std::size_t(y * f.RowBytes())] |= 0xE0;                  // columns left of X
                plane[std::size_t(y * f.RowBytes() + f.RowBytes() - 1)] |= 0x01; // right of X + W
            }
        RunAll(code, f);
        for (auto plane : {f.Red(Buf::Shown), f.Green(Buf::Shown)})
            for (int y = 0; y < kH; ++y) {
                EXPECT_EQ(plane[std::size_t(y * f.RowBytes())] & 0xE0, 0xE0) << "code " << code << " row " << y;
                EXPECT_EQ(plane[std::size_t(y * f.RowBytes() + f.RowBytes() - 1)] & 0x01, 0x01) << "code " << code;
            }
    }
}

// What the first steps bring in, from a blank region and an all-lit page.
TEST(EffectSteps, FirstStepsRevealFromTheirStartingSide)
{
    using Pred = std::function<bool(int x, int y)>;
    // steps is how many steps to run, and lit says which region pixels must be on afterwards.
    struct Case { int code, steps; Pred lit; const char* what; };
    // For kW 20 and kH 12 the middle rows are 5 and 6, and the middle columns are 9 and 10.
    const Case cases[] = {
        {1, 1, [](int x, int) { return x == kW - 1; }, "moves in from the right"},
        {2, 1, [](int x, int) { return x == 0; }, "moves in from the left"},
        {3, 1, [](int, int y) { return y == kH - 1; }, "moves in from the bottom"},
        {4, 1, [](int, int y) { return y == 0; }, "moves in from the top"},
        {205, 1, [](int, int y) { return y == 0; }, "continuous move down"},
        {5, 2, [](int x, int) { return x <= 1; }, "wipe left to right"},
        {6, 1, [](int x, int) { return x == kW - 1; }, "wipe right to left"},
        {7, 1, [](int, int y) { return y == 0; }, "wipe top to bottom"},
        {8, 1, [](int, int y) { return y == kH - 1; }, "wipe bottom to top"},
        {9, 1, [](int, int y) { return y == 5 || y == 6; }, "from the middle"},
        {10, 1, [](int, int y) { return y == 0 || y == kH - 1; }, "to the middle"},
        {11, 1, [](int x, int) { return x == 9 || x == 10; }, "from the middle"},
        {12, 1, [](int x, int) { return x == 0 || x == kW - 1; }, "to the middle"},
        // Blinds follow screen columns: X = 3, so screen x 8 and 16 are region x 5 and 13.
        {13, 1, [](int x, int) { return x == 5 || x == 13; }, "vertical blinds"},
        {14, 1, [](int, int y) { return y == 0 || y == 8; }, "horizontal blinds"},
        {21, 1, [](int x, int y) { return y % 2 == 0 ? x == kW - 1 : x == 0; }, "interlaced"},
        {22, 2, [](int, int y) { return y == 0 || y == 1 || y == 8; }, "cascade from the top"},
        {34, 2, [](int, int) { return false; }, "flash goes dark on odd steps"},
        {36, 1, [](int, int y) { return y == 0; }, "stretch down"},
        {37, 1, [](int, int y) { return y == kH - 1; }, "stretch up"},
        {38, 1, [](int, int y) { return y == 5 || y == 6; }, "stretch out"},
    };
    for (const Case& c : cases) {
        // One colour, with a blank shown page and an all-lit incoming page, so the lit pixels are
        // exactly what the steps brought in.
        RegionFrames f(kX, kW, kH, false);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                f.SetBit(f.Red(Buf::Incoming), x, y, true);
        for (int s = 0; s < c.steps; ++s)
            RunStep(c.code, s, f);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(f.GetPixel(Buf::Shown, x, y) != kOff, c.lit(x, y))
                    << "code " << c.code << " (" << c.what << ") at " << x << "," << y;
    }
}

TEST(EffectSteps, CheckerboardStaysWithinItsBands)
{
    RegionFrames f(0, 32, 20, false);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 32; ++x)
            f.SetBit(f.Red(Buf::Incoming), x, y, true);
    RunStep(26, 0, f);
    std::set<std::pair<int, int>> expected;
    // Rows fall into 8-row bands. Even bands light the first column of cells 0 and 16, and odd
    // bands light 8 and 24. For example, row 10 is in band 1, so columns 8 and 24 are lit.
    for (int y = 0; y < 20; ++y)
        for (int x : (y / 8) % 2 == 0 ? std::vector<int>{0, 16} : std::vector<int>{8, 24})
            expected.insert({x, y});
    EXPECT_EQ(Lit(f), expected);
}

TEST(EffectSteps, FlashAlternatesBetweenPageAndBlank)
{
    // The shown page starts random, so the even steps must fully restore the page and the odd
    // steps must fully blank it.
    RegionFrames f = RandomFrames(5);
    for (int s = 0; s < 7; ++s) {
        RunStep(34, s, f);
        if (s % 2 == 0)
            EXPECT_TRUE(SameRegion(f, Buf::Shown, Buf::Incoming)) << "step " << s;
        else
            EXPECT_TRUE(AllOff(f)) << "step " << s;
    }
}

TEST(EffectSteps, InverseFlashSwapsColours)
{
    // Step 1 swaps red and green, turns both off, and lights off pixels in both colours; (3,0) was
    // never set, so it comes out as both.
    RegionFrames f(0, 8, 8, true);
    f.SetBit(f.Red(Buf::Incoming), 0, 0, true);                                        // red
    f.SetBit(f.Green(Buf::Incoming), 1, 0, true);                                      // green
    f.SetBit(f.Red(Buf::Incoming), 2, 0, true); f.SetBit(f.Green(Buf::Incoming), 2, 0, true); // both
    RunStep(35, 1, f);
    EXPECT_EQ(f.GetPixel(Buf::Shown, 0, 0), kGreen);
    EXPECT_EQ(f.GetPixel(Buf::Shown, 1, 0), kRed);
    EXPECT_EQ(f.GetPixel(Buf::Shown, 2, 0), kOff);
    EXPECT_EQ(f.GetPixel(Buf::Shown, 3, 0), kBoth);
}

// Continuous moves carry the old page out as the new one comes in.
TEST(EffectSteps, HorizontalMoveShiftsTheOldPageOut)
{
    RegionFrames f(0, 8, 8, false);
    f.SetBit(f.Red(Buf::Shown), 5, 2, true);
    f.SetBit(f.Red(Buf::Incoming), 0, 2, true);
    RunStep(202, 0, f);
    // After one step of code 202 the old pixel moves left from 5 to 4, and incoming column 0
    // enters at the right edge, column 7.
    EXPECT_EQ(Lit(f), (std::set<std::pair<int, int>>{{4, 2}, {7, 2}}));
    RegionFrames g(0, 8, 8, false);
    g.SetBit(g.Red(Buf::Shown), 5, 2, true);
    g.SetBit(g.Red(Buf::Incoming), 7, 2, true);
    RunStep(203, 0, g);
    // Code 203 moves the other way: the old pixel moves right from 5 to 6, and incoming column 7
    // enters at column 0.
    EXPECT_EQ(Lit(g), (std::set<std::pair<int, int>>{{6, 2}, {0, 2}}));
}

TEST(EffectSteps, ShotPixelsBuildFromTheNearEdge)
{
    RegionFrames f(0, 8, 8, false);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            f.SetBit(f.Red(Buf::Incoming), x, y, true);
    // Code 32 builds the right edge column first, one row in four per step;
    // the row just shot leaves its trail from the left edge, the others are
    // blank left of the column.
    auto expected = [](int steps) {
        std::set<std::pair<int, int>> lit;
        // For example, after 5 steps the column is 6 and the row phase is 0. Rows 0 and 4 are
        // fully lit, and the other rows show only column 7.
        const int c = 7 - (steps - 1) / 4;
        for (int y = 0; y < 8; ++y) {
            for (int x = c + 1; x < 8; ++x)
                lit.insert({x, y});
            if (y % 4 <= (steps - 1) % 4)
                lit.insert({c, y});
            if (y % 4 == (steps - 1) % 4)
                for (int x = 0; x < c; ++x)
                    lit.insert({x, y});
        }
        return lit;
    };
    // (Once the column reaches the left edge nothing is cleared any more.)
    for (int s = 0; s < 28; ++s) {
        RunStep(32, s, f);
        ASSERT_EQ(Lit(f), expected(s + 1)) << "after step " << s;
    }
}

TEST(EffectSteps, LinesDrawBothEndpointsInEitherDirection)
{
    // The cases are shallow, steep, reversed, vertical-ish and a single point, where both ends are
    // the same pixel.
    const int lines[][4] = {{0, 0, 7, 3}, {7, 3, 0, 0}, {2, 7, 5, 0}, {3, 3, 3, 3}, {0, 7, 7, 0}};
    for (const auto& l : lines) {
        RegionFrames f(0, 8, 8, false);
        f.DrawLine(l[0], l[1], l[2], l[3], kRed);
        const auto lit = Lit(f);
        EXPECT_TRUE(lit.count({l[0], l[1]}) && lit.count({l[2], l[3]}));
        // One pixel for each step along the longer axis, so the line has no gaps and no doubled
        // pixels.
        EXPECT_EQ(int(lit.size()), std::max(std::abs(l[0] - l[2]), std::abs(l[1] - l[3])) + 1);
    }
    RegionFrames a(0, 8, 8, false), b(0, 8, 8, false);
    a.DrawLine(0, 0, 7, 3, kRed);
    b.DrawLine(7, 3, 0, 0, kRed);
    // Drawing from either end must give the same pixels.
    EXPECT_EQ(Lit(a), Lit(b));
}
