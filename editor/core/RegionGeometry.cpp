#include "editor/core/RegionGeometry.h"

#include <algorithm>

namespace editor {

std::int64_t ClampX(const LedRect& r, const LedBounds& b, std::int64_t x)
{
    if (x + r.w > b.right)
        x = b.right - r.w;
    return std::max(x, b.left);
}

std::int64_t ClampY(const LedRect& r, const LedBounds& b, std::int64_t y)
{
    if (y + r.h > b.bottom)
        y = b.bottom - r.h;
    return std::max(y, b.top);
}

// The minimum size comes before the far bound, so a region starting close to
// the bound may end up narrower than the minimum, but never negative.
std::int64_t ClampWidth(const LedRect& r, const LedBounds& b, std::int64_t w)
{
    w = std::max(w, kMinRegionSize);
    if (r.x + w > b.right)
        w = b.right - r.x;
    return std::max<std::int64_t>(w, 0);
}

std::int64_t ClampHeight(const LedRect& r, const LedBounds& b, std::int64_t h)
{
    h = std::max(h, kMinRegionSize);
    if (r.y + h > b.bottom)
        h = b.bottom - r.y;
    return std::max<std::int64_t>(h, 0);
}

namespace {
// One axis of ApplyTyped with the position typed: the size within the
// minimum and the room between the bounds, then the position inside them.
void PlaceAxis(std::int64_t& pos, std::int64_t& len, std::int64_t lo, std::int64_t hi)
{
    const std::int64_t room = std::max<std::int64_t>(hi - lo, 0);
    len = std::min(std::max(len, kMinRegionSize), room);
    pos = std::max(std::min(pos, hi - len), lo);
}
} // namespace

LedRect ApplyTyped(const LedRect& r, const TypedRect& typed, const LedBounds& b)
{
    LedRect out = r;
    if (typed.x && typed.w) {
        out.x = *typed.x;
        out.w = *typed.w;
        PlaceAxis(out.x, out.w, b.left, b.right);
    } else if (typed.x) {
        out.x = ClampX(r, b, *typed.x);
    } else if (typed.w) {
        out.w = ClampWidth(r, b, *typed.w);
    }
    if (typed.y && typed.h) {
        out.y = *typed.y;
        out.h = *typed.h;
        PlaceAxis(out.y, out.h, b.top, b.bottom);
    } else if (typed.y) {
        out.y = ClampY(r, b, *typed.y);
    } else if (typed.h) {
        out.h = ClampHeight(r, b, *typed.h);
    }
    return out;
}

namespace {
// One axis of FitToScreen: the edges that cross [lo, hi] are pulled in to it
// and the rest stays where it is. Only a region that would come out shorter
// than the minimum (or than it was) keeps that size and moves inwards.
void FitAxis(std::int64_t& pos, std::int64_t& len, std::int64_t lo, std::int64_t hi)
{
    const std::int64_t span = hi - lo;
    if (span <= 0) {
        pos = lo;
        len = 0;
        return;
    }
    len = std::max<std::int64_t>(len, 0);
    const std::int64_t start = std::max(pos, lo);
    const std::int64_t end = std::min(pos + len, hi);
    if (start == pos && end == pos + len)
        return;
    const std::int64_t need = std::min({kMinRegionSize, span, len});
    if (end - start >= need) {
        pos = start;
        len = end - start;
        return;
    }
    len = need;
    pos = std::min(start, hi - need);
}
} // namespace

LedRect FitToScreen(LedRect r, const LedBounds& b)
{
    FitAxis(r.x, r.w, b.left, b.right);
    FitAxis(r.y, r.h, b.top, b.bottom);
    return r;
}

bool RectsIntersect(const LedRect& a, const LedRect& b)
{
    if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0)
        return false;
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool AnyOverlap(std::span<const LedRect> rects)
{
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j)
            if (RectsIntersect(rects[i], rects[j]))
                return true;
    return false;
}

namespace {
bool SpansMeet(std::int64_t a0, std::int64_t alen, std::int64_t b0, std::int64_t blen)
{
    return alen > 0 && blen > 0 && a0 < b0 + blen && b0 < a0 + alen;
}
} // namespace

bool ArrowMoveTarget(std::span<const LedRect> rects, std::size_t current, const LedBounds& b,
                     MoveDir dir, std::int64_t& target)
{
    if (current >= rects.size())
        return false;
    const LedRect& c = rects[current];
    const bool horizontal = dir == MoveDir::Left || dir == MoveDir::Right;
    std::int64_t best = 268435455;
    bool found = false;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (i == current)
            continue;
        const LedRect& p = rects[i];
        const bool meets = horizontal ? SpansMeet(p.y, p.h, c.y, c.h) : SpansMeet(p.x, p.w, c.x, c.w);
        if (!meets)
            continue;
        std::int64_t gap = 0;
        switch (dir) {
        case MoveDir::Left: gap = c.x - (p.x + p.w); break;
        case MoveDir::Right: gap = p.x - (c.x + c.w); break;
        case MoveDir::Up: gap = c.y - (p.y + p.h); break;
        case MoveDir::Down: gap = p.y - (c.y + c.h); break;
        }
        // A neighbour that touches or overlaps is no stop.
        if (gap > 0 && gap < best) {
            best = gap;
            found = true;
        }
    }
    switch (dir) {
    case MoveDir::Left:
        if (found) { target = c.x - best; return true; }
        target = b.left;
        return c.x != b.left;
    case MoveDir::Right:
        if (found) { target = c.x + best; return true; }
        target = b.right;
        return true;
    case MoveDir::Up:
        if (found) { target = c.y - best; return true; }
        target = b.top;
        return c.y != b.top;
    case MoveDir::Down:
        if (found) { target = c.y + best; return true; }
        target = b.bottom;
        return true;
    }
    return false;
}

int MaxBorderWidth(std::int64_t screenWidth, std::int64_t screenHeight)
{
    const std::int64_t m = std::min(screenWidth, screenHeight);
    const std::int64_t w = (m - 8) >> 1;
    return w >= 16 ? 16 : int(w);
}

} // namespace editor
