#include "tests/preview/ProgramBlock.h"

#include "display/preview/BorderPlayers.h"
#include "display/preview/Effects.h"
#include "display/preview/RegionPlayer.h"

#include <gtest/gtest.h>

#include <QRect>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

using namespace preview;
using namespace previewtest;
using std::chrono::milliseconds;

namespace {

// Frames of an 8 x 8 one-colour region: frame i has every byte i + 1, so the
// first byte of a loaded frame names it.
QByteArray MarkedFrames(int count, int frameBytes = 8)
{
    QByteArray b;
    for (int i = 0; i < count; ++i)
        b += QByteArray(frameBytes, char(i + 1));
    return b;
}

struct Play {
    PreviewParams params;
    ScreenPlanes planes;
    RegionPlayer player;

    Play(const RegionSpec& r, int screenW = 32, int screenH = 16, bool twoColor = false, std::uint32_t seed = 1)
        : params(MakeParams(r, screenW, screenH, twoColor)), planes(screenW, screenH),
          player(params, 80, planes, SystemClock(), seed)
    {
        player.Start();
    }

    static PreviewParams MakeParams(const RegionSpec& r, int w, int h, bool twoColor)
    {
        ProgramSpec layout;
        layout.regions = {r};
        PreviewParams p;
        p.twoColor = twoColor ? 1 : 0;
        p.width = std::uint32_t(w);
        p.height = std::uint32_t(h);
        p.program = BuildProgram(layout);
        return p;
    }

    int Incoming() const { return player.Frames().Red(Buf::Incoming)[0]; }
    int Shown() const { return player.Frames().Red(Buf::Shown)[0]; }
};

} // namespace

TEST(RegionPlayer, TextPagesShowDwellAndRepeat)
{
    RegionSpec r;
    r.dispEffect = 0;
    r.dispSpeed = 30;
    r.dwell = 2;
    r.data = MarkedFrames(2);
    Play run(r);
    std::vector<int> shown;
    for (int pass = 0; pass < 5; ++pass) {
        EXPECT_EQ(run.player.Pass(), milliseconds(30 + 2000));
        shown.push_back(run.Shown());
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 1, 2, 1}));
}

TEST(RegionPlayer, DisplayStepsThenDwellThenClearSteps)
{
    RegionSpec r;
    r.dispEffect = 5;      // 8 steps on an 8-wide region
    r.dispSpeed = 20;
    r.clearEffect = 7;     // 8 steps on an 8-high region
    r.clearSpeed = 40;
    r.dwell = 3;
    r.data = QByteArray(8, char(0xFF));
    Play run(r);
    std::vector<milliseconds> pauses;
    for (int pass = 0; pass < 16; ++pass)
        pauses.push_back(run.player.Pass());
    std::vector<milliseconds> expected(7, milliseconds(20));
    expected.push_back(milliseconds(20 + 3000));
    expected.insert(expected.end(), 8, milliseconds(40));
    EXPECT_EQ(pauses, expected);
    // The clear effect took the page away; the planes say so too.
    EXPECT_EQ(run.Shown(), 0);
    run.planes.Modify([](PlaneBits& red, PlaneBits&) {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_FALSE(red.Get(x, y));
    });
}

TEST(RegionPlayer, ZeroSpeedInTheRegionHeadPausesOneMillisecond)
{
    RegionSpec r;
    r.dispEffect = 0;
    r.dispSpeed = 0;
    r.data = MarkedFrames(1);
    Play run(r);
    EXPECT_EQ(run.player.Pass(), milliseconds(1));
}

// Moves to the right and downwards bring the strip in from the left or top:
// they start at the last frame and go backwards, wrapping to the last again.
TEST(RegionPlayer, ReverseMovesStartAtTheLastFrameAndWrap)
{
    for (int code : {203, 205}) {
        RegionSpec r;
        r.dispEffect = code;
        r.clearEffect = 7;   // a continuous move plays without clear effect
        r.data = MarkedFrames(3);
        Play run(r);
        std::vector<int> loaded;
        for (int page = 0; page < 5; ++page) {
            run.player.Pass();
            loaded.push_back(run.Incoming());
            for (int s = 1; s < 8; ++s)
                run.player.Pass();
        }
        EXPECT_EQ(loaded, (std::vector<int>{3, 2, 1, 3, 2})) << code;
        EXPECT_EQ(run.player.ClearEffect(), kEffectNone) << code;
    }
}

TEST(RegionPlayer, EffectWithoutStepsShowsNothingAndSkipsTheDwell)
{
    for (int code : {201, 40, 77}) {
        RegionSpec r;
        r.dispEffect = code;
        r.dwell = 9;
        r.data = MarkedFrames(2);
        Play run(r);
        EXPECT_EQ(run.player.Pass(), milliseconds(0)) << code;
        EXPECT_EQ(run.Shown(), 0) << code;
    }
}

TEST(RegionPlayer, RandomEffectsDrawANewPairForEveryPage)
{
    RegionSpec r;
    r.dispEffect = 200;
    r.clearEffect = 200;
    r.data = MarkedFrames(2);
    Play run(r, 32, 16, false, 12345);
    std::set<int> disp, clear;
    for (int pass = 0; pass < 4000; ++pass) {
        run.player.Pass();
        disp.insert(run.player.DisplayEffect());
        clear.insert(run.player.ClearEffect());
    }
    EXPECT_GT(disp.size(), 5u);
    EXPECT_GT(clear.size(), 5u);
    EXPECT_LE(*disp.rbegin(), kLastDisplayEffect);
    EXPECT_LE(*clear.rbegin(), kLastClearEffect);
}

TEST(RegionPlayer, HypertextItemsPlayInTurnAndRepeat)
{
    RegionSpec r;
    r.kind = '1';
    // Item 1: one page, horizontal move: its clear effect is dropped.
    // Item 2: a three-frame animation at 100 ms: shown frame by frame.
    // Item 3: no frames at all: shows nothing and leads to the first item.
    r.data = ItemHead(202, 7, 5, 5, 1, 1, false) + QByteArray(8, char(1)) +
             ItemHead(3, 7, 100, 5, 9, 3, true) + QByteArray(8, char(2)) + QByteArray(8, char(3)) +
             QByteArray(8, char(4)) + ItemHead(0, 201, 5, 5, 0, 0, false);
    Play run(r);
    // Item 1: eight move steps, the last with its dwell of 1 s, no clear.
    for (int s = 0; s < 7; ++s)
        EXPECT_EQ(run.player.Pass(), milliseconds(5));
    EXPECT_EQ(run.player.Pass(), milliseconds(5 + 1000));
    EXPECT_EQ(run.Shown(), 1);
    EXPECT_EQ(run.player.ClearEffect(), kEffectNone);
    // Item 2: each frame appears at once and stays 100 ms, no dwell.
    for (int frame = 2; frame <= 4; ++frame) {
        EXPECT_EQ(run.player.Pass(), milliseconds(100));
        EXPECT_EQ(run.Shown(), frame);
    }
    // Item 3 is passed over; then item 1 again.
    EXPECT_EQ(run.player.Pass(), milliseconds(0));
    EXPECT_EQ(run.player.Pass(), milliseconds(5));
    EXPECT_EQ(run.Incoming(), 1);
    EXPECT_FALSE(run.player.Ended());
}

TEST(RegionPlayer, ItemSpeedZeroAddsNoPause)
{
    RegionSpec r;
    r.kind = '1';
    r.data = ItemHead(0, 201, 0, 0, 0, 1, false) + QByteArray(8, char(1));
    Play run(r);
    EXPECT_EQ(run.player.Pass(), milliseconds(0));
    EXPECT_EQ(run.Shown(), 1);
}

TEST(RegionPlayer, CopiesOnlyItsOwnLedsIntoThePlanes)
{
    RegionSpec r;
    r.x = 3;   // padded width 16: two bytes a row
    r.y = 2;
    r.w = 8;
    r.h = 8;
    r.data = QByteArray(16, char(0xFF));
    PreviewParams params = Play::MakeParams(r, 32, 16, false);
    ScreenPlanes planes(32, 16);
    planes.Modify([](PlaneBits& red, PlaneBits&) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                red.Set(x, y, (x + y) % 3 == 0);
    });
    RegionPlayer player(params, 80, planes);
    player.Start();
    player.Pass();
    planes.Modify([](PlaneBits& red, PlaneBits&) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                const bool inside = x >= 3 && x < 11 && y >= 2 && y < 10;
                EXPECT_EQ(red.Get(x, y), inside || (x + y) % 3 == 0) << x << "," << y;
            }
    });
}

TEST(RegionPlayer, TwoColourFramesFillBothPlanes)
{
    RegionSpec r;
    r.data = QByteArray(8, char(0x80)) + QByteArray(8, char(0x01));
    Play run(r, 32, 16, true);
    run.player.Pass();
    run.planes.Modify([](PlaneBits& red, PlaneBits& green) {
        EXPECT_TRUE(red.Get(0, 0));
        EXPECT_FALSE(green.Get(0, 0));
        EXPECT_TRUE(green.Get(7, 7));
        EXPECT_FALSE(red.Get(7, 7));
    });
}

// Broken blocks end the region's play quietly; the region keeps what it had.
TEST(RegionPlayer, ShortOrImpossibleBlocksEndThePlay)
{
    struct Case { const char* what; RegionSpec region; bool endsAtOnce; };
    RegionSpec partial;
    partial.data = QByteArray(8, char(1)) + QByteArray(5, char(2));
    RegionSpec empty;
    RegionSpec outside;
    outside.x = 30;
    outside.data = QByteArray(16, char(1));
    RegionSpec noHead;
    noHead.kind = '1';
    noHead.data = QByteArray(7, char(1));
    RegionSpec shortItem;
    shortItem.kind = '1';
    shortItem.data = ItemHead(0, 201, 5, 5, 0, 2, false) + QByteArray(8, char(1));
    RegionSpec clockNoBackground;
    clockNoBackground.kind = '3';
    clockNoBackground.data = QByteArray(20, '\0');
    RegionSpec unknownKind;
    unknownKind.kind = '9';
    unknownKind.data = QByteArray(8, char(1));
    const Case cases[] = {
        {"text with a partial second frame", partial, false},
        {"text without frames", empty, false},
        {"region beyond the screen's right edge", outside, true},
        {"hypertext shorter than an item head", noHead, false},
        {"hypertext item with fewer frames than its head says", shortItem, false},
        {"clock without a background frame", clockNoBackground, true},
        {"unknown kind", unknownKind, true},
    };
    for (const Case& c : cases) {
        Play run(c.region);
        if (c.endsAtOnce) {
            EXPECT_TRUE(run.player.Ended()) << c.what;
        }
        for (int pass = 0; pass < 10 && !run.player.Ended(); ++pass)
            run.player.Pass();
        EXPECT_TRUE(run.player.Ended()) << c.what;
        EXPECT_EQ(run.player.Pass(), milliseconds(0)) << c.what;
    }
    // A block cut inside its own head: no region at all.
    PreviewParams params;
    params.width = 32;
    params.height = 16;
    params.program = QByteArray(100, '\0');
    ScreenPlanes planes(32, 16);
    RegionPlayer player(params, 80, planes);
    EXPECT_TRUE(player.Ended());
}

// Whatever bytes a program block holds, the players only read inside it and
// never write outside their region or the screen.
TEST(RegionPlayer, ArbitraryBlocksStayWithinBounds)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        QByteArray program(int(80 + rng() % 600), '\0');
        for (auto& c : program)
            c = char(rng());
        // Point some slots at real offsets inside the block, keep regions small.
        for (int slot = 0; slot < 8; ++slot) {
            const std::uint32_t offset = rng() % 3 == 0 ? 0 : std::uint32_t(rng() % std::uint32_t(program.size() + 50));
            Put32(program, 48 + 4 * slot, offset);
            if (offset + 40 <= std::uint32_t(program.size())) {
                program[int(offset) + 1] = char('0' + rng() % 6);
                Put16(program, int(offset) + 2, int(rng() % 40));
                Put16(program, int(offset) + 4, int(rng() % 20));
                Put16(program, int(offset) + 6, int(rng() % 40));
                Put16(program, int(offset) + 8, int(rng() % 20));
            }
        }
        PreviewParams params;
        params.twoColor = std::uint8_t(rng() % 2);
        params.width = 40;
        params.height = 20;
        params.program = program;
        ScreenPlanes planes(40, 20);
        std::vector<QRect> played;
        for (int slot = 0; slot < 8; ++slot) {
            if (const auto offset = GetRegionOffset(params, slot)) {
                RegionPlayer player(params, offset, planes);
                player.Start();
                if (!player.Ended())
                    played.emplace_back(player.X(), player.Y(), player.Frames().W(), player.Frames().H());
                for (int pass = 0; pass < 40 && !player.Ended(); ++pass)
                    player.Pass();
            }
        }
        // A lit LED belongs to a region that played, and that region lies
        // on the screen.
        planes.Modify([&](PlaneBits& red, PlaneBits& green) {
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 40; ++x)
                    if (red.Get(x, y) || green.Get(x, y)) {
                        EXPECT_TRUE(std::any_of(played.begin(), played.end(),
                                                [&](const QRect& r) { return r.contains(x, y); }))
                            << "round " << round << " LED " << x << "," << y;
                    }
        });
        for (const QRect& r : played)
            EXPECT_TRUE(QRect(0, 0, 40, 20).contains(r)) << "round " << round;
    }
}
