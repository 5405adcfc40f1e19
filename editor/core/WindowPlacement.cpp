/*
 * Places a new window on a diagonal cascade inside the visible area, stepping only along the sides
 * where it fits and reusing steps once all are occupied.
 */
#include "editor/core/WindowPlacement.h"

#include <algorithm>

namespace editor {

QPoint CascadePosition(QSize window, QSize area, const std::vector<QPoint>& taken, int step)
{
    step = std::max(step, 1);
    const int roomX = area.width() - window.width(), roomY = area.height() - window.height();
    const bool fitsX = roomX >= 0, fitsY = roomY >= 0;
    // The last step of the cascade that keeps the window inside.
    int last = 0;
    // If only one side fits, that side's room alone limits the steps. If neither fits, last stays
    // 0 and only (0, 0) is offered.
    if (fitsX || fitsY)
        last = std::min(fitsX ? roomX / step : roomY / step, fitsY ? roomY / step : roomX / step);
    const auto at = [&](int k) { return QPoint(fitsX ? k * step : 0, fitsY ? k * step : 0); };
    for (int k = 0; k <= last; ++k)
        if (std::find(taken.begin(), taken.end(), at(k)) == taken.end())
            return at(k);
    // Every step is taken, so steps cycle by window count: last 2 and 7 taken give 7 % 3 = 1.
    return at(int(taken.size() % std::size_t(last + 1)));
}

} // namespace editor
