// Geometry rules of regions on a screen, in LEDs: the clamping setters, the
// fitting after a border or size change, overlap and the arrow-button moves.
// Everything is computed in signed 64-bit arithmetic so that a region larger
// than the space inside the border, or a negative value from an edit, never
// wraps around.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace editor {

// Left/top bound = border width; right/bottom bound = screen size - border
// width (the largest right and bottom edge a region may reach).
struct LedBounds {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
};

struct LedRect {
    std::int64_t x = 0, y = 0, w = 0, h = 0;
    bool operator==(const LedRect&) const = default;
};

inline constexpr std::int64_t kMinRegionSize = 8;

// Clamped setters: the value to store for X, Y, W or H.
std::int64_t ClampX(const LedRect& r, const LedBounds& b, std::int64_t x);
std::int64_t ClampY(const LedRect& r, const LedBounds& b, std::int64_t y);
std::int64_t ClampWidth(const LedRect& r, const LedBounds& b, std::int64_t w);
std::int64_t ClampHeight(const LedRect& r, const LedBounds& b, std::int64_t h);

// The four geometry fields as typed; a field left alone is empty.
struct TypedRect {
    std::optional<std::int64_t> x, y, w, h;
};

// The rectangle to store when the typed fields are applied together. On an
// axis where both position and size were typed, the size is clamped first
// and the position then placed so that the region fits: a position typed
// before a smaller size is kept. A field typed alone on its axis is clamped
// as its own setter clamps it (ClampX ... ClampHeight).
LedRect ApplyTyped(const LedRect& r, const TypedRect& typed, const LedBounds& b);

// Brings a region inside the bounds after the border or the screen size
// changed: each edge that lies outside is pulled in to the bound and the
// region otherwise stays where it is, so regions side by side stay apart.
// A region that would become narrower or lower than the minimum size (or
// than it already was) keeps that size and moves inwards instead.
LedRect FitToScreen(LedRect r, const LedBounds& b);

// True rectangle intersection; empty rectangles meet nothing.
bool RectsIntersect(const LedRect& a, const LedRect& b);
bool AnyOverlap(std::span<const LedRect> rects);

enum class MoveDir { Left, Right, Up, Down };

// Target position (X for left/right, Y for up/down) of an arrow move of
// rects[current]: it stops at the nearest neighbour with a positive gap that
// shares rows (left/right) or columns (up/down), else goes to the bound.
// Returns false when nothing should change.
bool ArrowMoveTarget(std::span<const LedRect> rects, std::size_t current, const LedBounds& b,
                     MoveDir dir, std::int64_t& target);

// The widest border a screen allows: (min(width, height) - 8) / 2, at most 16.
int MaxBorderWidth(std::int64_t screenWidth, std::int64_t screenHeight);

} // namespace editor
