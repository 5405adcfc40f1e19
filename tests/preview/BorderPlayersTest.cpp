#include "tests/preview/ProgramBlock.h"

#include "display/preview/BorderPlayers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace preview;
using namespace previewtest;
using std::chrono::milliseconds;

namespace {

BorderParams Classic(int style, int colour, int direction, int speed, int w = 32, int h = 16)
{
    BorderParams p;
    p.kind = kBorderClassic;
    p.classicStyle = std::uint8_t(style);
    p.classicColor = std::uint8_t(colour);
    p.classicDirection = std::uint8_t(direction);
    p.classicSpeed = speed;
    p.screenW = w;
    p.screenH = h;
    p.twoColor = 1;
    return p;
}

struct Picture {
    std::vector<std::uint8_t> red, green;
    bool operator==(const Picture&) const = default;
};

Picture Take(const ScreenPlanes& planes)
{
    Picture p;
    planes.Snapshot(p.red, p.green);
    return p;
}

// Ring bits of the picture, in ring order.
std::vector<bool> Ring(const ClassicBorder& b, ScreenPlanes& planes, bool green)
{
    std::vector<bool> bits;
    planes.Modify([&](PlaneBits& r, PlaneBits& g) {
        for (int p = 0; p < b.RingLength(); ++p) {
            int x = 0, y = 0;
            b.RingLed(p, x, y);
            bits.push_back(green ? g.Get(x, y) : r.Get(x, y));
        }
    });
    return bits;
}

} // namespace

TEST(ProgramHead, BorderFieldsAndRegionSlots)
{
    ProgramSpec layout;
    layout.head[0] = 2;
    layout.head[1] = 3;
    layout.head[2] = 8;
    layout.head[3] = 1;
    layout.head[4] = 9;
    layout.head[19] = 201;
    layout.head[23] = 2;
    layout.border = QByteArray(6, char(0xA5));
    RegionSpec r;
    r.data = QByteArray(8, char(1));
    layout.regions = {r, r};
    layout.tableSlots = {0, 2};
    PreviewParams params;
    params.width = 32;
    params.height = 16;
    params.program = BuildProgram(layout);
    const BorderParams b = ReadProgramHead(params);
    EXPECT_EQ(b.kind, kBorderMagic);
    EXPECT_EQ(b.width, 3);
    EXPECT_EQ(b.patternLength, 8);
    EXPECT_EQ(b.magicEffect, 1);
    EXPECT_EQ(b.magicSpeed, 9);
    EXPECT_EQ(b.dataSize, 6);
    EXPECT_EQ(b.pattern, QByteArray(6, char(0xA5)));
    EXPECT_EQ(b.classicColor, 0);   // one-colour screen
    EXPECT_EQ(GetRegionOffset(params, 0), 80u + 6u);
    EXPECT_EQ(GetRegionOffset(params, 1), 0u);
    EXPECT_EQ(GetRegionOffset(params, 2), 80u + 6u + 48u);
    EXPECT_EQ(GetRegionOffset(params, 8), 0u);
    params.twoColor = 1;
    EXPECT_EQ(ReadProgramHead(params).classicColor, 2);
    params.program.truncate(60);
    EXPECT_EQ(ReadProgramHead(params).kind, kBorderNone);
    EXPECT_EQ(GetRegionOffset(params, 0), 0u);
}

TEST(ClassicBorder, DelaysAndPatterns)
{
    ScreenPlanes planes(32, 16);
    struct Case { int style, speed; milliseconds delay; std::uint8_t pattern; };
    const Case cases[] = {
        {0, 0, milliseconds(250), 0xFF}, {1, 2, milliseconds(350), 0xAA}, {2, 0, milliseconds(250), 0xCC},
        {9, 4, milliseconds(450), 0xAA}, {12, 1, milliseconds(300), 0xCC}, {14, 4, milliseconds(5), 0xFF},
        {18, 0, milliseconds(1), 0xFF},  {19, 4, milliseconds(100), 0x00},
    };
    for (const Case& c : cases) {
        ClassicBorder b(Classic(c.style, 0, 0, c.speed), planes);
        EXPECT_EQ(b.StepDelay(), c.delay) << "style " << c.style;
        EXPECT_EQ(b.PatternByte(), c.pattern) << "style " << c.style;
    }
}

TEST(ClassicBorder, RandomStyleIsDrawnOnce)
{
    ScreenPlanes planes(32, 16);
    std::set<int> styles;
    for (std::uint32_t seed = 0; seed < 200; ++seed) {
        ClassicBorder b(Classic(200, 0, 0, 0), planes, seed);
        EXPECT_LE(b.Style(), 18);
        const int style = b.Style();
        b.Period();
        b.Period();
        EXPECT_EQ(b.Style(), style);
        styles.insert(style);
    }
    EXPECT_EQ(styles.size(), 19u);
}

TEST(ClassicBorder, RingRunsClockwiseFromTheTopLeft)
{
    ScreenPlanes planes(32, 16);
    ClassicBorder b(Classic(0, 0, 0, 0), planes);
    EXPECT_EQ(b.RingLength(), 2 * 32 + 2 * 16 - 4);
    struct Case { int p, x, y; };
    const Case cases[] = {{0, 0, 0}, {31, 31, 0}, {32, 31, 1}, {45, 31, 14}, {46, 31, 15},
                          {77, 0, 15}, {78, 0, 14}, {91, 0, 1}};
    for (const Case& c : cases) {
        int x = -1, y = -1;
        b.RingLed(c.p, x, y);
        EXPECT_EQ(x, c.x) << c.p;
        EXPECT_EQ(y, c.y) << c.p;
    }
}

TEST(ClassicBorder, StylesPlayOverPeriods)
{
    // Dotted frame: static.
    {
        ScreenPlanes planes(32, 16);
        ClassicBorder b(Classic(1, 0, 0, 0), planes);
        b.Period();
        const Picture first = Take(planes);
        b.Period();
        EXPECT_EQ(Take(planes), first);
        const auto ring = Ring(b, planes, false);
        for (int p = 0; p < b.RingLength(); ++p)
            EXPECT_EQ(ring[std::size_t(p)], p % 2 == 0) << p;
    }
    // Blink: the pattern, then all on and all off in turn.
    {
        ScreenPlanes planes(32, 16);
        ClassicBorder b(Classic(4, 0, 0, 0), planes);
        std::vector<int> lit;
        for (int k = 0; k < 4; ++k) {
            b.Period();
            const auto ring = Ring(b, planes, false);
            lit.push_back(int(std::count(ring.begin(), ring.end(), true)));
        }
        EXPECT_EQ(lit, (std::vector<int>{46, 92, 0, 92}));
    }
    // Run: a half ring moves one LED a period; direction 0 is clockwise.
    for (int direction : {0, 1}) {
        ScreenPlanes planes(32, 16);
        ClassicBorder b(Classic(13, 0, direction, 0), planes);
        b.Period();
        const auto before = Ring(b, planes, false);
        b.Period();
        const auto after = Ring(b, planes, false);
        const int L = b.RingLength();
        for (int p = 0; p < L; ++p) {
            const int from = direction == 0 ? (p + L - 1) % L : (p + 1) % L;
            EXPECT_EQ(after[std::size_t(p)], before[std::size_t(from)]) << "direction " << direction << " bit " << p;
        }
    }
    // Counter-run in two colours: red and green go opposite ways.
    {
        ScreenPlanes planes(32, 16);
        ClassicBorder b(Classic(16, 2, 1, 0), planes);
        b.Period();
        const auto red0 = Ring(b, planes, false);
        const auto green0 = Ring(b, planes, true);
        b.Period();
        const auto red1 = Ring(b, planes, false);
        const auto green1 = Ring(b, planes, true);
        const int L = b.RingLength();
        for (int p = 0; p < L; ++p) {
            EXPECT_EQ(red1[std::size_t(p)], red0[std::size_t((p + 1) % L)]);
            EXPECT_EQ(green1[std::size_t(p)], green0[std::size_t((p + L - 1) % L)]);
        }
    }
}

// A border stepping every millisecond runs several steps a turn: the
// planes then show what the same steps one a turn would have left, and the
// pause is the steps' own, so the border keeps its pace with fewer wakes.
TEST(ClassicBorder, StepsTakenTogetherLeaveWhatTheyLeaveOneByOne)
{
    struct Case {
        int style, colour, direction, speed;
        milliseconds atLeast, pause;
    };
    const Case cases[] = {
        {13, 0, 0, 0, milliseconds(5), milliseconds(5)},    // 1 ms steps: five a turn
        {16, 2, 1, 2, milliseconds(5), milliseconds(6)},    // 3 ms steps: two a turn
        {15, 1, 0, 9, milliseconds(5), milliseconds(10)},   // 10 ms steps: one a turn
        {4, 0, 0, 0, milliseconds(5), milliseconds(250)},   // blinking: one a turn
    };
    for (const Case& c : cases) {
        ScreenPlanes together(64, 32), oneByOne(64, 32);
        ClassicBorder a(Classic(c.style, c.colour, c.direction, c.speed, 64, 32), together);
        ClassicBorder b(Classic(c.style, c.colour, c.direction, c.speed, 64, 32), oneByOne);
        const int steps = int(c.pause / b.StepDelay());
        for (int turn = 0; turn < 3; ++turn) {
            EXPECT_EQ(a.Periods(c.atLeast), c.pause) << "style " << c.style;
            for (int k = 0; k < steps; ++k)
                b.Period();
        }
        // The planes show the state before a turn's last step; one more
        // turn of each writes the state all the steps left.
        a.Periods(c.atLeast);
        b.Period();
        EXPECT_EQ(Take(together), Take(oneByOne)) << "style " << c.style;
    }
}

TEST(ClassicBorder, OneColourScreenPlaysInRed)
{
    ProgramSpec layout;
    layout.head[0] = 1;
    layout.head[19] = 0;
    layout.head[23] = 2;   // red and green
    PreviewParams params;
    params.width = 32;
    params.height = 16;
    params.program = BuildProgram(layout);
    ScreenPlanes planes(32, 16);
    ClassicBorder b(ReadProgramHead(params), planes);
    b.Period();
    const Picture pic = Take(planes);
    EXPECT_EQ(pic.red[0], 0xFF);
    for (std::uint8_t g : pic.green)
        EXPECT_EQ(g, 0);
}

TEST(ClassicBorder, LeavesTheInsideAlone)
{
    ScreenPlanes planes(32, 16);
    planes.Modify([](PlaneBits& red, PlaneBits&) { red.Set(1, 1, true); red.Set(30, 14, true); });
    ClassicBorder b(Classic(0, 0, 0, 0), planes);
    b.Period();
    planes.Modify([](PlaneBits& red, PlaneBits&) {
        EXPECT_TRUE(red.Get(1, 1));
        EXPECT_TRUE(red.Get(30, 14));
        EXPECT_FALSE(red.Get(2, 2));
        EXPECT_TRUE(red.Get(0, 8));
        EXPECT_TRUE(red.Get(31, 8));
    });
}

namespace {

BorderParams Magic(int effect, int band, int length, int speed, QByteArray pattern, bool twoColor = false)
{
    BorderParams p;
    p.kind = kBorderMagic;
    p.width = std::uint8_t(band);
    p.patternLength = std::uint8_t(length);
    p.magicEffect = std::uint8_t(effect);
    p.magicSpeed = std::uint8_t(speed);
    p.pattern = std::move(pattern);
    p.dataSize = std::uint16_t(p.pattern.size());
    p.screenW = 40;
    p.screenH = 24;
    p.twoColor = twoColor ? 1 : 0;
    return p;
}

} // namespace

TEST(MagicBorder, RunningPatternReturnsAfterItsLength)
{
    // Two rows of an 8-LED pattern (red), and two green rows on two colours.
    const QByteArray pattern = QByteArray("\xC8\x31\x0F\xA0", 4);
    for (int effect : {0, 1}) {
        for (bool twoColor : {false, true}) {
            ScreenPlanes planes(40, 24);
            MagicBorder b(Magic(effect, 2, 8, 9, pattern, twoColor), planes);
            EXPECT_EQ(b.Period(), milliseconds(55));
            const Picture start = Take(planes);
            b.Period();
            EXPECT_NE(Take(planes), start) << "effect " << effect;
            for (int k = 1; k < 8; ++k)
                b.Period();
            EXPECT_EQ(Take(planes), start) << "effect " << effect << " two colours " << twoColor;
        }
    }
}

// The first period runs as soon as the pattern is drawn: after n periods a
// running pattern has moved n times, a blink has counted n periods.
TEST(MagicBorder, FirstPeriodFollowsTheDrawingAtOnce)
{
    const QByteArray pattern = QByteArray("\xC8\x31", 2);
    struct Case {
        int effect;
        int periods;
        bool showsPattern;   // else the band is off
    };
    for (const Case& c : {Case{0, 8, true}, Case{0, 1, false}, Case{1, 8, true}, Case{2, 1, false},
                          Case{2, 5, true}}) {
        ScreenPlanes drawn(40, 24);
        MagicBorder(Magic(c.effect, 2, 8, 0, pattern), drawn).DrawPattern();
        ScreenPlanes planes(40, 24);
        MagicBorder b(Magic(c.effect, 2, 8, 0, pattern), planes);
        for (int k = 0; k < c.periods; ++k)
            b.Period();
        const Picture picture = Take(planes);
        if (c.showsPattern) {
            EXPECT_EQ(picture, Take(drawn)) << "effect " << c.effect << " after " << c.periods;
        } else {
            EXPECT_NE(picture, Take(drawn)) << "effect " << c.effect << " after " << c.periods;
            if (c.effect == 2) {
                EXPECT_EQ(picture, Take(ScreenPlanes(40, 24))) << "blink off after " << c.periods;
            }
        }
    }
}

TEST(MagicBorder, PatternFollowsTheSidesClockwise)
{
    // One row, length 4: LEDs 0 and 1 of every four lit.
    ScreenPlanes planes(40, 24);
    MagicBorder b(Magic(0, 1, 4, 0, QByteArray(1, char(0xC0))), planes);
    b.DrawPattern();
    planes.Modify([](PlaneBits& red, PlaneBits&) {
        EXPECT_TRUE(red.Get(0, 0));
        EXPECT_TRUE(red.Get(1, 0));
        EXPECT_FALSE(red.Get(2, 0));
        EXPECT_TRUE(red.Get(39, 0));      // right side starts at its top: t = 0
        EXPECT_TRUE(red.Get(39, 1));
        EXPECT_FALSE(red.Get(39, 2));
        EXPECT_TRUE(red.Get(39, 23));     // bottom side starts at the right
        EXPECT_TRUE(red.Get(0, 23));      // left side starts at the bottom
        EXPECT_FALSE(red.Get(1, 1));      // inside the band: untouched
    });
}

TEST(MagicBorder, BlinkIsFourPeriodsOnFourOff)
{
    ScreenPlanes planes(40, 24);
    MagicBorder b(Magic(2, 1, 8, 0, QByteArray(1, char(0xFF))), planes);
    std::vector<bool> on;
    for (int k = 0; k < 17; ++k) {
        b.Period();
        planes.Modify([&](PlaneBits& red, PlaneBits&) { on.push_back(red.Get(3, 0)); });
    }
    // Drawn at the start and v counts from 7: the first period clears it
    // (8), then it is drawn at 12, cleared at 16 ...
    EXPECT_EQ(on, (std::vector<bool>{false, false, false, false, true, true, true, true, false,
                                     false, false, false, true, true, true, true, false}));
}

// Pattern rows that the data lacks show nothing: no pattern length, rows 1
// and 2 of a three-row band with data for part of row 0 only, a band wider
// than the screen without data.
TEST(MagicBorder, MissingPatternDataDrawsNothing)
{
    struct Case {
        BorderParams params;
        int litDepth;   // LEDs lit only this close to the edge; 0 none at all
    };
    for (const Case& c : {Case{Magic(0, 2, 0, 0, QByteArray(4, char(0xFF))), 0},
                          Case{Magic(1, 3, 16, 0, QByteArray(1, char(0xFF))), 1},
                          Case{Magic(0, 200, 8, 0, QByteArray()), 0}}) {
        ScreenPlanes planes(40, 24);
        MagicBorder b(c.params, planes);
        int lit = 0;
        for (int k = 0; k < 5; ++k) {
            b.Period();
            planes.Modify([&](PlaneBits& red, PlaneBits& green) {
                for (int y = 0; y < 24; ++y)
                    for (int x = 0; x < 40; ++x) {
                        EXPECT_FALSE(green.Get(x, y));
                        if (!red.Get(x, y))
                            continue;
                        ++lit;
                        const int depth = std::min({x, y, 39 - x, 23 - y});
                        EXPECT_LT(depth, c.litDepth) << "LED " << x << "," << y << " period " << k;
                    }
            });
        }
        if (c.litDepth > 0) {
            EXPECT_GT(lit, 0) << "the data there is shows";
        }
    }
}

TEST(BorderPlayers, ArbitraryHeadsStayWithinBounds)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        ProgramSpec layout;
        for (auto& c : layout.head)
            c = char(rng());
        layout.border = QByteArray(int(rng() % 64), '\0');
        for (auto& c : layout.border)
            c = char(rng());
        PreviewParams params;
        params.twoColor = std::uint8_t(rng() % 2);
        params.width = 8 + rng() % 40;
        params.height = 1 + rng() % 24;
        params.program = BuildProgram(layout);
        const BorderParams b = ReadProgramHead(params);
        ScreenPlanes planes(int(params.width), int(params.height));
        ClassicBorder classic(b, planes, rng());
        MagicBorder magic(b, planes);
        for (int k = 0; k < 12; ++k) {
            classic.Period();
            magic.Period();
        }
        // Only the classic ring and the magic band may have lit up.
        const int band = std::max<int>(1, b.width);
        planes.Modify([&](PlaneBits& red, PlaneBits& green) {
            for (int y = 0; y < planes.Height(); ++y)
                for (int x = 0; x < planes.Width(); ++x)
                    if (red.Get(x, y) || green.Get(x, y)) {
                        const int depth = std::min({x, y, planes.Width() - 1 - x, planes.Height() - 1 - y});
                        EXPECT_LT(depth, band) << "round " << round << " LED " << x << "," << y;
                    }
        });
    }
}
