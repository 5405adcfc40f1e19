/*
 * Clamps each axis on its own: x 900 and width 200 in an area from 0 to 1000 gives 800, and a
 * window wider than the area starts at its left.
 */
#include "ui/KeptInside.h"

#include <algorithm>

namespace ui {

QPoint KeptInside(const QRect& window, const QRect& area)
{
    const auto along = [](int pos, int size, int start, int length) {
        if (size >= length)
            return start;
        return std::clamp(pos, start, start + length - size);
    };
    return {along(window.x(), window.width(), area.x(), area.width()),
            along(window.y(), window.height(), area.y(), area.height())};
}

}  // namespace ui
