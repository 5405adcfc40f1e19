// Pictures that imitate LED dots: the screen window's grid, the program
// border ring drawn on it, and a region's rendered page decoded from its bit
// planes. Pure QImage work, no widgets.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

#include <cstdint>

namespace editor {

inline const QColor kLedBackground(34, 34, 34);
inline const QColor kLedOff(68, 68, 68);
inline const QColor kLedRed(255, 0, 0);
inline const QColor kLedGreen(0, 255, 0);
inline const QColor kLedYellow(255, 255, 0);

// Grid picture size for a W x H screen: W x H at zoom 1, z W + 1 by z H + 1
// at zoom 2 and 3.
QSize GridSize(int zoom, int ledWidth, int ledHeight);

// Paints the dot of LED (x, y): zoom 1 one pixel, zoom 2 the pixel
// (2x + 1, 2y + 1), zoom 3 a 2 x 2 block from (3x + 1, 3y + 1); other zooms
// paint nothing. Dots outside the image are skipped.
void DrawDot(QImage& img, int zoom, int x, int y, QRgb color);

// The plain grid: background with an unlit dot for every LED.
QImage DrawGrid(int zoom, int ledWidth, int ledHeight);

// A border pattern: rows of ceil(length / 8) bytes, `width` red rows then
// (when twoColor) `width` green rows. Row d is the ring d LEDs in from the
// edge; along each edge the pattern repeats with period `length`.
struct BorderPattern {
    QByteArray planes;
    int length = 0;
    int width = 0;
    bool twoColor = false;
};

// Grid with the border ring painted along the four edges, clockwise, each
// corner LED belonging to exactly one edge. A pattern of length 0 or width 0,
// or planes shorter than the rows it needs, paints no ring.
QImage DrawBorderOnGrid(int zoom, int ledWidth, int ledHeight, const BorderPattern& pattern);

// Padded width of a region frame: the whole bytes of the screen row that
// columns x to x + w - 1 touch.
std::int64_t PaddedWidth(std::int64_t x, std::int64_t w);
// Bytes of one rendered page of a region: padded width x h / 8, doubled on
// two-colour screens.
std::int64_t PageSize(std::int64_t x, std::int64_t w, std::int64_t h, bool twoColor);

// Decodes page bytes (exactly PageSize bytes) into a picture of w z by h z
// pixels: background, then a dot per LED coloured by its red and green bits.
QImage DrawPagePicture(const QByteArray& page, int zoom, int x, int w, int h, bool twoColor);

} // namespace editor
