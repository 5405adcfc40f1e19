// Where a screen window goes in the main window's work area: inside the part
// that can be seen, so that its title bar and close button show, cascading
// from the top left past the windows already there.
#pragma once

#include <QPoint>
#include <QSize>

#include <vector>

namespace editor {

// The top left of a new window of `window` size in a visible area of `area`
// size: the first step of the cascade (0, 0), (step, step), ... at which it
// fits and no other window's top left lies (`taken`). When every step that
// fits is taken, the steps are used again in turn. Along a side the window
// does not fit, it starts at 0 (the area then scrolls to the rest).
QPoint CascadePosition(QSize window, QSize area, const std::vector<QPoint>& taken, int step);

} // namespace editor
