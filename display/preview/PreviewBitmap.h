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
// With `leds` (an area in LED units), only those LEDs are composed, the
// others keep what the bitmap shows; a bitmap that had to be made anew is
// composed whole.
void PaintPlanes(QImage& bitmap, std::span<const std::uint8_t> red, std::span<const std::uint8_t> green, int width,
                 int height, bool twoColor, int zoom, const QRegion* leds = nullptr);

// The LEDs in which two copies of the planes (rows of `rowBytes` bytes)
// differ, as rectangles of whole bytes across, clipped to width x height. A
// copy of another size differs everywhere. Bytes a few apart in a row, and
// stretches of successive rows that mostly overlap, make one rectangle:
// composing a few unchanged LEDs costs less than many small pieces. Changes
// scattered all over give bands of rows, or one rectangle round them all.
QRegion ChangedLeds(std::span<const std::uint8_t> red, std::span<const std::uint8_t> green,
                    std::span<const std::uint8_t> beforeRed, std::span<const std::uint8_t> beforeGreen, int width,
                    int rowBytes, int height);

// The bitmap pixels that show an area of LEDs.
QRegion ChangedArea(const QRegion& leds, int width, int height, int zoom);

} // namespace preview
