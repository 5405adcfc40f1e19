#include "editor/core/PanelGeometry.h"

#include <algorithm>

namespace editor {

// A point exactly on the margin counts as the edge. A later test overrides an earlier one, so
// corners beat edges. Example: w 100, h 50, m 4: (2, 2) is top-left, (2, 20) left, (50, 48)
// bottom.
int HitZoneAt(int x, int y, int w, int h, int m)
{
    // Rows tested in the order 0, 1, 3, 2, 4, 5, 6, 7, 8; a later match wins.
    const bool midY = m < y && y < h - m;
    const bool midX = m < x && x < w - m;
    int zone = kHitNone;
    if (midX && midY) zone = kHitBody;
    if (x <= m && midY) zone = kHitLeft;
    if (x >= w - m && midY) zone = kHitRight;
    if (y <= m && midX) zone = kHitTop;
    if (y >= h - m && midX) zone = kHitBottom;
    if (x <= m && y <= m) zone = kHitTopLeft;
    if (x >= w - m && y <= m) zone = kHitTopRight;
    if (x <= m && y >= h - m) zone = kHitBottomLeft;
    if (x >= w - m && y >= h - m) zone = kHitBottomRight;
    return zone;
}

// Uses strict comparisons, so a point exactly on a margin line (x == m) keeps the cursor
// unchanged. A later test overrides an earlier one, so the diagonal cursors win in corners.
PanelCursor CursorAt(int x, int y, int w, int h, int m)
{
    PanelCursor c = PanelCursor::Unchanged;
    const bool midY = m < y && y < h - m;
    const bool midX = m < x && x < w - m;
    if (midX && midY) c = PanelCursor::SizeAll;
    if ((x < m || x > w - m) && midY) c = PanelCursor::SizeWE;
    if ((y < m || y > h - m) && midX) c = PanelCursor::SizeNS;
    if ((x < m && y < m) || (x > w - m && y > h - m)) c = PanelCursor::SizeNWSE;
    if ((x < m && y > h - m) || (y < m && x > w - m)) c = PanelCursor::SizeNESW;
    return c;
}

namespace {

// Moving the body along one axis: bounded by [lo, hi] in pixels, snapped down
// to the zoom.
std::int64_t MoveAxis(std::int64_t p0, std::int64_t size0, std::int64_t d, std::int64_t lo,
                      std::int64_t hi, int z)
{
    // Clamped to [lo, hi - size]; when the size exceeds hi - lo, the upper clamp wins. Then
    // snapped down: p0 10, d 5, z 2 gives 14.
    std::int64_t p = p0 + d;
    if (p < lo) p = lo;
    if (p + size0 > hi) p = hi - size0;
    return p - p % z;
}

// Dragging the near edge (left or top): the far edge stays where it was.
void DragNearEdge(std::int64_t p0, std::int64_t size0, std::int64_t d, std::int64_t lo, int z,
                  std::int64_t& pos, std::int64_t& size)
{
    pos = p0 + d;
    size = size0 - d;
    // Past the limit the overshoot is cut from the size, so the far edge stays put.
    if (pos < lo) {
        size -= lo - pos;
        pos = lo;
    }
    // The minimum is 8 LEDs. The position moves back so that the far edge stays.
    if (size < 8 * z) {
        pos -= 8 * z - size;
        size = 8 * z;
    }
    // Example: z 3, position 10, size 29 becomes 9 and 30, keeping the far edge at 39.
    if (pos % z != 0) {
        pos -= pos % z;
        size += z - size % z;
    }
}

// Dragging the far edge (right or bottom).
std::int64_t DragFarEdge(std::int64_t p0, std::int64_t size0, std::int64_t d, std::int64_t hi,
                         int z)
{
    std::int64_t size = size0 + d;
    // The minimum size is applied before the bound, so the bound wins. The result is then snapped
    // down to the zoom.
    if (size < 8 * z) size = 8 * z;
    if (p0 + size > hi) size = hi - p0;
    return size - size % z;
}

} // namespace

PixelRect DragRect(int zone, const PixelRect& s, std::int64_t dx, std::int64_t dy,
                   const LedBounds& b, int z)
{
    if (z < 1)
        z = 1;
    PixelRect r = s;
    // The LED bounds are converted to pixels at the current zoom.
    const std::int64_t L = b.left * z, T = b.top * z, R = b.right * z, B = b.bottom * z;
    // Corner zones set two flags, so a corner drag changes both axes.
    const bool left = zone == kHitLeft || zone == kHitTopLeft || zone == kHitBottomLeft;
    const bool right = zone == kHitRight || zone == kHitTopRight || zone == kHitBottomRight;
    const bool top = zone == kHitTop || zone == kHitTopLeft || zone == kHitTopRight;
    const bool bottom = zone == kHitBottom || zone == kHitBottomLeft || zone == kHitBottomRight;
    // Moving the body changes only the position; the size is unchanged.
    if (zone == kHitBody) {
        r.left = MoveAxis(s.left, s.width, dx, L, R, z);
        r.top = MoveAxis(s.top, s.height, dy, T, B, z);
        return r;
    }
    if (left)
        DragNearEdge(s.left, s.width, dx, L, z, r.left, r.width);
    if (right)
        r.width = DragFarEdge(s.left, s.width, dx, R, z);
    if (top)
        DragNearEdge(s.top, s.height, dy, T, z, r.top, r.height);
    if (bottom)
        r.height = DragFarEdge(s.top, s.height, dy, B, z);
    return r;
}

int PanelPixels(std::int64_t leds, int z)
{
    // Both factors stay below 2^33, so the product cannot overflow.
    const std::int64_t l = std::clamp<std::int64_t>(leds, 0, std::int64_t(1) << 32);
    const std::int64_t zoom = std::clamp<std::int64_t>(z, 1, 1 << 16);
    // Negative LED counts give 0, the zoom is held to 1..65536, and the product is capped at
    // kMaxPanelPixels. Example: 100 LEDs at zoom 3 give 300.
    return int(std::min(l * zoom, kMaxPanelPixels));
}

PixelRect PanelRect(const LedRect& r, int z)
{
    // Each field is converted on its own, so negative positions also become 0.
    return {PanelPixels(r.x, z), PanelPixels(r.y, z), PanelPixels(r.w, z), PanelPixels(r.h, z)};
}

} // namespace editor
