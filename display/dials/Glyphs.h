// The controller's built-in glyphs (year, month, day, week, hour, minute,
// second, weekday names, the count-down day and the temperature units).
#pragma once

#include <QColor>
#include <QImage>

#include <cstdint>
#include <span>

namespace dials {

enum GlyphIndex : int {
    GlyphYear = 0,
    GlyphMonth = 1,
    GlyphDay = 2,
    GlyphWeek1 = 3,
    GlyphWeek2 = 4,
    GlyphHour = 5,
    GlyphMinute = 6,
    GlyphSecond = 7,
    GlyphHourTraditional = 8,
    GlyphSunday = 9,       // 8 + day of the week, Sunday = 1
    GlyphSaturday = 15,
    GlyphDays = 16,
    GlyphCelsius = 17,
    GlyphFahrenheit = 18,
};

// The record of a glyph at a size (width, height, bytes per row, rows); empty
// for an index outside 0..18. Sizes below 1 take the 12-pixel set, below 2
// the 16-pixel set, any other the 20-pixel set.
std::span<const std::uint8_t> GlyphRecord(int index, int size);

// Paints the glyph's whole cell with its top-left corner at (x, y): set bits
// in colour, clear bits black. Pixels outside the canvas are skipped; an
// unknown index draws nothing.
void DrawGlyph(QImage& canvas, int index, int y, int x, int size, QColor colour);

}  // namespace dials
