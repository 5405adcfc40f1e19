// Keeping a window on the part of a surface that can be seen: a desktop for
// a top-level window, a work area's visible part for a window inside it.
#pragma once

#include <QPoint>
#include <QRect>

namespace ui {

// The top left that keeps `window` inside `area`, moving it as little as
// possible; along a side it does not fit, it starts at the area's start.
QPoint KeptInside(const QRect& window, const QRect& area);

}  // namespace ui
