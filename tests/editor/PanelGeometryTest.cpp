/*
 * Exercises mouse handling on a panel. HitZoneAt sorts a point of a 40 x 24 pixel panel into body,
 * edge or corner. CursorAt picks the cursor for a point. DragRect applies a drag made in one zone
 * to a pixel rectangle, snapping to the zoom and staying within LED bounds.
 */
#include "editor/core/PanelGeometry.h"

#include <gtest/gtest.h>

using namespace editor;

TEST(PanelHitZones, ZonesOfA40By24Panel)
{
    // x 3 still counts as the left edge while x 4 is body; on the right, 37 is an edge and 36 is
    // body. A point inside both an x band and a y band is a corner, as (3, 3) shows.
    struct Case { int x, y, zone; } cases[] = {
        {20, 12, kHitBody},
        {3, 12, kHitLeft},   // exactly the margin: still the edge
        {4, 12, kHitBody},   // one further in: a move
        {0, 12, kHitLeft},
        {37, 12, kHitRight},
        {36, 12, kHitBody},
        {20, 3, kHitTop},
        {20, 21, kHitBottom},
        {2, 2, kHitTopLeft},
        {3, 3, kHitTopLeft},
        {39, 0, kHitTopRight},
        {0, 23, kHitBottomLeft},
        {38, 22, kHitBottomRight},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HitZoneAt(c.x, c.y, 40, 24), c.zone) << c.x << "," << c.y;
}

TEST(PanelHitZones, CursorsLeaveTheMarginLineAlone)
{
    EXPECT_EQ(CursorAt(20, 12, 40, 24), PanelCursor::SizeAll);
    EXPECT_EQ(CursorAt(1, 12, 40, 24), PanelCursor::SizeWE);
    EXPECT_EQ(CursorAt(39, 12, 40, 24), PanelCursor::SizeWE);
    EXPECT_EQ(CursorAt(20, 1, 40, 24), PanelCursor::SizeNS);
    EXPECT_EQ(CursorAt(1, 1, 40, 24), PanelCursor::SizeNWSE);
    EXPECT_EQ(CursorAt(39, 23, 40, 24), PanelCursor::SizeNWSE);
    EXPECT_EQ(CursorAt(1, 23, 40, 24), PanelCursor::SizeNESW);
    EXPECT_EQ(CursorAt(39, 1, 40, 24), PanelCursor::SizeNESW);
    // x 3 is in the left hit zone, yet the cursor is left unchanged there, while x 1 gets the
    // horizontal resize cursor.
    EXPECT_EQ(CursorAt(3, 12, 40, 24), PanelCursor::Unchanged);
}

TEST(PanelDrag, PerZoneAndZoom)
{
    // Screen 64 x 32 LEDs, border 2: bounds 2..62, 2..30.
    const LedBounds b{2, 2, 62, 30};
    // Pixel limits are the LED bounds times the zoom. At zoom 2, bounds 2..62 become pixels
    // 4..124, so the farthest move lands at x 124 - 32 = 92 and y 60 - 16 = 44. Positions snap
    // down to a multiple of the zoom: 25 becomes 24, and 34 at zoom 3 becomes 33. An edge drag
    // keeps the opposite edge fixed and the size at least 8 LEDs, which is 16 pixels at zoom 2, so
    // the left edge dragged 100 to the right stops at 60 - 16 = 44.
    struct Case {
        const char* what;
        int zone, z;
        PixelRect start;
        int dx, dy;
        PixelRect want;
    } cases[] = {
        {"move at zoom 2 snaps to even pixels", kHitBody, 2, {20, 20, 32, 16}, 5, 0, {24, 20, 32, 16}},
        {"move at zoom 3 snaps down", kHitBody, 3, {30, 30, 30, 30}, 4, -2, {33, 27, 30, 30}},
        {"move stops at left bound", kHitBody, 1, {10, 10, 16, 8}, -50, 0, {2, 10, 16, 8}},
        {"move stops at right bound", kHitBody, 2, {20, 20, 32, 16}, 500, 500, {92, 44, 32, 16}},
        {"left edge stops at 8 LEDs, right edge fixed", kHitLeft, 2, {20, 20, 40, 16}, 100, 0, {44, 20, 16, 16}},
        {"left edge past bound", kHitLeft, 1, {10, 5, 20, 8}, -30, 0, {2, 5, 28, 8}},
        {"left edge odd pixel at zoom 2", kHitLeft, 2, {20, 20, 40, 16}, -3, 0, {16, 20, 44, 16}},
        {"right edge past bound", kHitRight, 1, {10, 5, 20, 8}, 100, 0, {10, 5, 52, 8}},
        {"right edge under minimum", kHitRight, 3, {30, 30, 60, 30}, -100, 0, {30, 30, 24, 30}},
        {"right edge snaps down at zoom 3", kHitRight, 3, {30, 30, 60, 30}, 4, 0, {30, 30, 63, 30}},
        {"top edge", kHitTop, 1, {10, 10, 20, 10}, 0, -20, {10, 2, 20, 18}},
        {"bottom edge past bound", kHitBottom, 2, {20, 20, 40, 16}, 0, 100, {20, 20, 40, 40}},
        {"top-left corner", kHitTopLeft, 1, {10, 10, 20, 10}, -3, -4, {7, 6, 23, 14}},
        {"bottom-right corner", kHitBottomRight, 1, {10, 10, 20, 10}, 5, 6, {10, 10, 25, 16}},
        {"top-right corner", kHitTopRight, 1, {10, 10, 20, 10}, 5, 1, {10, 11, 25, 9}},
        {"bottom-left corner", kHitBottomLeft, 1, {10, 10, 20, 10}, 1, 1, {11, 10, 19, 11}},
        {"no drag", kHitNone, 2, {20, 20, 32, 16}, 5, 5, {20, 20, 32, 16}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DragRect(c.zone, c.start, c.dx, c.dy, b, c.z), c.want) << c.what;
}
