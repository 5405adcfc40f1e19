/*
 * Tests region geometry in LED units using signed 64-bit values. It covers per-field clamps
 * against screen bounds, typed fields applied as one rectangle, and fitting a region back into a
 * changed screen. It also covers overlap, arrow-key moves that stop at neighbours, and the largest
 * border a screen allows. The Screen helper builds the bounds of a w x h screen with an optional
 * border on every side.
 */
#include "editor/core/RegionGeometry.h"

#include <gtest/gtest.h>

#include <vector>

using namespace editor;

namespace {
LedBounds Screen(std::int64_t w, std::int64_t h, std::int64_t border = 0)
{
    // Screen(64, 32, 2) gives the bounds 2..62 across and 2..30 down.
    return {border, border, w - border, h - border};
}
} // namespace

TEST(RegionSetters, ClampToBoundsInSignedArithmetic)
{
    struct Case {
        const char* what;
        LedRect r;
        LedBounds b;
        char field;
        std::int64_t in, out;
    } cases[] = {
        {"x past right edge", {0, 0, 64, 32}, Screen(128, 32), 'x', 200, 64},
        {"width under minimum", {0, 0, 64, 32}, Screen(128, 32), 'w', 3, 8},
        {"width past right edge", {100, 0, 20, 32}, Screen(128, 32), 'w', 500, 28},
        {"y into the border", {2, 0, 60, 20}, Screen(64, 32, 2), 'y', 0, 2},
        {"negative x", {0, 0, 16, 16}, Screen(64, 32, 2), 'x', -5, 2},
        {"negative width", {0, 0, 16, 16}, Screen(64, 32), 'w', -5, 8},
        {"negative height", {0, 0, 16, 16}, Screen(64, 32), 'h', -1, 8},
        // Wider than the space inside the border: would wrap unsigned.
        {"x of oversized region", {0, 0, 100, 16}, Screen(64, 32, 2), 'x', 10, 2},
        {"y of oversized region", {0, 0, 16, 100}, Screen(64, 32, 2), 'y', 10, 2},
        // Minimum before the far bound: may end narrower than 8.
        {"width near right bound", {60, 0, 4, 8}, Screen(64, 32), 'w', 2, 4},
        {"height below bottom bound", {0, 40, 8, 8}, Screen(64, 32), 'h', 8, 0},
    };
    // Each case calls the setter named by its field letter. Width and height stay at least 8
    // unless the far bound leaves less: x 60 on a 64-wide screen leaves 4. Results never drop
    // below the near bound or 0: a 100-wide region in bounds 2..62 has room 62 - 100 = -38 for x,
    // yet ClampX gives 2.
    for (const auto& c : cases) {
        std::int64_t got = 0;
        switch (c.field) {
        case 'x': got = ClampX(c.r, c.b, c.in); break;
        case 'y': got = ClampY(c.r, c.b, c.in); break;
        case 'w': got = ClampWidth(c.r, c.b, c.in); break;
        case 'h': got = ClampHeight(c.r, c.b, c.in); break;
        }
        EXPECT_EQ(got, c.out) << c.what;
    }
}

// Fields typed together: position and size on one axis are placed as one
// rectangle; a field alone on its axis keeps its own setter's rule.
TEST(RegionSetters, TypedFieldsApplyTogether)
{
    struct Case {
        const char* what;
        LedRect r;
        TypedRect typed;
        LedRect out;
        LedBounds b = Screen(128, 32);
    } cases[] = {
        {"position before a smaller size", {0, 0, 128, 32}, {48, 16, 16, 16}, {48, 16, 16, 16}},
        {"wider from the left edge", {48, 0, 16, 32}, {0, {}, 64, {}}, {0, 0, 64, 32}},
        {"too far for the typed width: at the edge", {0, 0, 128, 32}, {120, {}, 16, {}}, {112, 0, 16, 32}},
        {"typed size beyond the screen: the whole room", {0, 0, 16, 16}, {4, {}, 500, {}}, {0, 0, 128, 16}},
        {"inside a border, at least the minimum", {1, 1, 126, 30}, {{}, 0, {}, 4}, {1, 1, 126, 8}, Screen(128, 32, 1)},
        {"size alone keeps the position", {100, 0, 20, 32}, {{}, {}, 500, {}}, {100, 0, 28, 32}},
        {"position alone keeps the size", {0, 0, 64, 32}, {200, {}, {}, {}}, {64, 0, 64, 32}},
    };
    // Clamping a typed x of 48 against the old 128-wide region would give 0, so position and size
    // are placed as one rectangle. When both cannot fit, as with x 120 and width 16, the position
    // gives way to 112 and the width is kept.
    for (const auto& c : cases)
        EXPECT_EQ(ApplyTyped(c.r, c.typed, c.b), c.out) << c.what;
}

TEST(RegionSetters, FitToScreenPullsInOnlyTheEdgesOutside)
{
    struct Case {
        const char* what;
        LedRect in;
        LedBounds b;
        LedRect out;
    } cases[] = {
        {"too tall inside a border", {2, 2, 60, 40}, Screen(64, 32, 2), {2, 2, 60, 28}},
        {"sticking out right keeps its place", {100, 0, 40, 32}, Screen(128, 32), {100, 0, 28, 32}},
        {"border on: left and top edges move in", {0, 0, 26, 32}, Screen(128, 32, 1), {1, 1, 25, 30}},
        {"border on: a middle tile keeps its columns", {26, 0, 26, 32}, Screen(128, 32, 1), {26, 1, 26, 30}},
        {"wider than the screen on both sides", {50, 0, 200, 32}, Screen(128, 32, 1), {50, 1, 77, 30}},
        {"already inside", {8, 4, 16, 8}, Screen(64, 32, 2), {8, 4, 16, 8}},
        // Narrower than the minimum once cut: keeps 8 and moves inwards.
        {"narrow strip at the right edge", {124, 0, 10, 32}, Screen(128, 32), {120, 0, 8, 32}},
        {"wholly beyond a shrunk screen", {78, 0, 25, 32}, Screen(64, 32), {56, 0, 8, 32}},
        {"wholly below", {0, 40, 16, 16}, Screen(64, 32), {0, 24, 16, 8}},
        // A region already smaller than the minimum does not grow.
        {"small region under a new border", {0, 0, 5, 5}, Screen(64, 32, 1), {1, 1, 5, 5}},
        {"border wider than half the screen", {0, 0, 16, 16}, Screen(16, 16, 10), {10, 10, 0, 0}},
    };
    // Only edges outside the bounds move. With a 1-LED border, {0, 0, 26, 32} gets its left edge
    // moved to 1 while its right edge stays at 26, so the width becomes 25. A cut piece narrower
    // than 8 is widened back to 8 towards the inside, so x 124 becomes 120. A border wider than
    // half the screen leaves size 0.
    for (const auto& c : cases)
        EXPECT_EQ(FitToScreen(c.in, c.b), c.out) << c.what;
}

TEST(RegionOverlap, TrueIntersection)
{
    struct Case {
        const char* what;
        LedRect a, b;
        bool overlap;
    } cases[] = {
        {"side by side", {0, 0, 10, 10}, {10, 0, 10, 10}, false},
        {"one LED shared", {0, 0, 10, 10}, {9, 9, 10, 10}, true},
        {"cross: neither holds a corner of the other", {10, 0, 4, 32}, {0, 10, 64, 4}, true},
        {"one inside the other", {0, 0, 64, 32}, {8, 8, 8, 8}, true},
        {"stacked", {0, 0, 64, 16}, {0, 16, 64, 16}, false},
        {"empty region", {5, 5, 0, 10}, {0, 0, 64, 32}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RectsIntersect(c.a, c.b), c.overlap) << c.what;
        EXPECT_EQ(RectsIntersect(c.b, c.a), c.overlap) << c.what << " (swapped)";
        const std::vector<LedRect> rs{c.a, {100, 100, 1, 1}, c.b};
        // The far 1 x 1 region sits between the pair, so AnyOverlap must find an overlapping pair
        // that is not next to each other in the list.
        EXPECT_EQ(AnyOverlap(rs), c.overlap) << c.what;
    }
}

TEST(RegionMoves, StopAtNeighbourThenTravelOn)
{
    const LedBounds b = Screen(128, 32, 1);
    // Regions in one row: [1..20], gap 5, [26..45], gap 0, c at [46..65].
    std::vector<LedRect> rs{{1, 4, 20, 8}, {26, 4, 20, 8}, {46, 2, 10, 8}, {90, 20, 8, 8}};
    // Region 0 ends at 21, leaving a gap of 5 before region 1 at 26. Region 2 starts at 46, right
    // where region 1 ends.
    std::int64_t target = 0;

    // Moving left stops with region 1's left edge against region 0's right edge at 21.
    ASSERT_TRUE(ArrowMoveTarget(rs, 1, b, MoveDir::Left, target));
    EXPECT_EQ(target, 21) << "touches the left neighbour";
    rs[1].x = 21;
    // Touching neighbour is no stop: goes to the border.
    ASSERT_TRUE(ArrowMoveTarget(rs, 1, b, MoveDir::Left, target));
    EXPECT_EQ(target, 1);

    // The touching region at 46 skips region 1 (gap 0 after the move) ...
    rs[1].x = 26;
    ASSERT_TRUE(ArrowMoveTarget(rs, 2, b, MoveDir::Left, target));
    // Region 2 touches region 1 (26 + 20 = 46), so that neighbour is passed and the stop is region
    // 0's edge at 21.
    EXPECT_EQ(target, 21) << "travels on to the next positive gap (region 0)";

    // Region 3 shares no rows with region 2: right move goes to the bound.
    ASSERT_TRUE(ArrowMoveTarget(rs, 2, b, MoveDir::Right, target));
    EXPECT_EQ(target, 127);
    // Up and down: nothing above or below in the same columns.
    ASSERT_TRUE(ArrowMoveTarget(rs, 2, b, MoveDir::Up, target));
    EXPECT_EQ(target, 1);
    ASSERT_TRUE(ArrowMoveTarget(rs, 3, b, MoveDir::Down, target));
    EXPECT_EQ(target, 31);

    // At the left bound without neighbours nothing changes.
    EXPECT_FALSE(ArrowMoveTarget(rs, 0, b, MoveDir::Left, target));
    // An index past the list also gives false.
    EXPECT_FALSE(ArrowMoveTarget(rs, 7, b, MoveDir::Left, target));
}

TEST(RegionMoves, VerticalNeighbourBySharedColumns)
{
    const LedBounds b = Screen(64, 64);
    const std::vector<LedRect> rs{{10, 0, 8, 8}, {0, 30, 64, 8}, {40, 50, 8, 8}};
    std::int64_t target = 0;
    ASSERT_TRUE(ArrowMoveTarget(rs, 1, b, MoveDir::Up, target));
    EXPECT_EQ(target, 8);
    ASSERT_TRUE(ArrowMoveTarget(rs, 1, b, MoveDir::Down, target));
    // Region 1 spans all 64 columns, so it shares columns with both others. Up stops at region 0's
    // bottom, 8. Down gives 42, which is region 2's top of 50 minus region 1's height of 8.
    EXPECT_EQ(target, 42 - 0) << "bottom edge 38 stops 12 LEDs lower, under region 2's top";
}

TEST(BorderLimit, SmallerSideMinusEightHalvedAtMostSixteen)
{
    struct Case { int w, h, max; } cases[] = {
        {32, 16, 4}, {64, 64, 16}, {16, 16, 4}, {40, 200, 16}, {128, 32, 12}, {8, 8, 0},
    };
    // 128 x 32 gives (32 - 8) / 2 = 12, 64 x 64 gives 28 capped to 16, and 8 x 8 gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(MaxBorderWidth(c.w, c.h), c.max) << c.w << "x" << c.h;
}
