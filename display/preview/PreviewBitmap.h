// Turns the screen planes into the preview picture: one pixel per LED at
// zoom 1; at zoom 2 and 3 a black grid line along the left and top edges and
// after every LED, each LED a square of zoom - 1 pixels.
#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <span>
#include <vector>

namespace preview {

QSize BitmapSize(int width, int height, int zoom);

// Rebuilds `bitmap` (Format_RGB32, BitmapSize) from the planes; grid lines
// stay black. LED colours: red (255, 0, 0), green (0, 255, 0) and both
// (255, 255, 0) on two-colour screens, off (51, 51, 51); a green bit on a
// one-colour screen is not shown.
void PaintPlanes(QImage& bitmap, std::span<const std::uint8_t> red, std::span<const std::uint8_t> green, int width,
                 int height, bool twoColor, int zoom);

} // namespace preview
