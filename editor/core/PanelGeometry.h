// Pixel arithmetic of a region panel: which edge or corner a mouse-down
// grabs, the cursor shown over each zone, and the new panel rectangle while
// dragging, kept inside the program border and snapped to the zoom.
#pragma once

#include "editor/core/RegionGeometry.h"

namespace editor {

// -1 no drag; 0 body (move); 1 left, 2 top, 3 right, 4 bottom edge;
// 5 top-left, 6 top-right, 7 bottom-left, 8 bottom-right corner.
enum HitZone : int {
    kHitNone = -1,
    kHitBody = 0,
    kHitLeft = 1,
    kHitTop = 2,
    kHitRight = 3,
    kHitBottom = 4,
    kHitTopLeft = 5,
    kHitTopRight = 6,
    kHitBottomLeft = 7,
    kHitBottomRight = 8,
};

inline constexpr int kPanelMargin = 3;

// Zone grabbed by a mouse-down at (x, y) in a panel of w x h pixels.
int HitZoneAt(int x, int y, int w, int h, int margin = kPanelMargin);

enum class PanelCursor { Unchanged, SizeAll, SizeWE, SizeNS, SizeNWSE, SizeNESW };
// Cursor while hovering at (x, y); the boundary x == margin changes nothing.
PanelCursor CursorAt(int x, int y, int w, int h, int margin = kPanelMargin);

// Panel rectangle in canvas pixels.
struct PixelRect {
    std::int64_t left = 0, top = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The largest a widget's position or size may be (Qt's QWIDGETSIZE_MAX).
inline constexpr std::int64_t kMaxPanelPixels = (std::int64_t(1) << 24) - 1;

// `leds` LEDs at zoom z in canvas pixels, held within 0..kMaxPanelPixels:
// a project may place a region anywhere a 32-bit number reaches, which at
// any zoom lies far beyond what an int holds.
int PanelPixels(std::int64_t leds, int z);

// A region's rectangle at zoom z in canvas pixels, each value as PanelPixels.
PixelRect PanelRect(const LedRect& r, int z);

// New rectangle for a drag in `zone` started at `start`, the mouse having
// moved by (dx, dy) pixels; bounds in LEDs, z the zoom. Zones outside 0..8
// return `start` unchanged.
PixelRect DragRect(int zone, const PixelRect& start, std::int64_t dx, std::int64_t dy,
                   const LedBounds& b, int z);

} // namespace editor
