// Turns the screen planes into the preview picture: one pixel per LED at
// zoom 1; at zoom 2 and 3 a black grid line along the left and top edges and
// after every LED, each LED a square of zoom - 1 pixels.
#pragma once

#include <QImage>
#include <QRegion>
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
//
// With `rows` (one entry a LED row), only the rows whose entry is not 0 are
// composed, the others keep what the bitmap shows; a bitmap that had to be
// made anew is composed whole.
void PaintPlanes(QImage& bitmap, std::span<const std::uint8_t> red, std::span<const std::uint8_t> green, int width,
                 int height, bool twoColor, int zoom, std::span<const std::uint8_t> rows = {});

// The LED rows (rows of `rowBytes` bytes) in which two copies of the planes
// differ: 1 for a changed row, 0 for an equal one. A copy of another size
// differs in every row.
std::vector<std::uint8_t> ChangedRows(std::span<const std::uint8_t> red, std::span<const std::uint8_t> green,
                                      std::span<const std::uint8_t> beforeRed,
                                      std::span<const std::uint8_t> beforeGreen, int rowBytes, int height);

// The pixel rows of the bitmap that show the changed LED rows.
QRegion ChangedArea(std::span<const std::uint8_t> rows, int width, int height, int zoom);

} // namespace preview
