/*
 * Looks up the built-in glyph bitmaps by index and font size, and paints them pixel by pixel into
 * a 32-bit image. Glyphs are clipped to the canvas edges.
 */
#include "display/dials/Glyphs.h"

#include "display/dials/GlyphData.h"

namespace dials {

std::span<const std::uint8_t> GlyphRecord(int index, int size)
{
    // The size thresholds match SizeIndex, so a glyph's set matches its cell metrics.
    if (index < 0 || index >= kGlyphCount)
        return {};
    if (size < 1)
        return kGlyphs12[index];
    if (size < 2)
        return kGlyphs16[index];
    return kGlyphs20[index];
}

void DrawGlyph(QImage& canvas, int index, int y, int x, int size, QColor colour)
{
    const auto rec = GlyphRecord(index, size);
    if (rec.size() < 3 || canvas.isNull())
        return;
    const int w = rec[0], h = rec[1], perRow = rec[2];
    // Skips a record too short for its declared rows instead of reading past it.
    if (rec.size() < std::size_t(3 + h * perRow))
        return;
    // Pixels are written straight into scanlines as QRgb, so the canvas must be 32 bits deep
    // first.
    if (canvas.depth() != 32)
        canvas = canvas.convertToFormat(QImage::Format_RGB32);
    const QRgb on = colour.rgb();
    const QRgb off = qRgb(0, 0, 0);
    for (int row = 0; row < h; ++row) {
        const int cy = y + row;
        if (cy < 0 || cy >= canvas.height())
            continue;
        auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(cy));
        const auto bits = rec.subspan(std::size_t(3 + row * perRow), std::size_t(perRow));
        for (int col = 0; col < w; ++col) {
            const int cx = x + col;
            if (cx < 0 || cx >= canvas.width())
                continue;
            // Byte col / 8 holds the pixel, bit 7 first: column 9 tests byte 1 with mask 0x40.
            const bool set = bits[std::size_t(col / 8)] & (0x80 >> (col % 8));
            line[cx] = set ? on : off;
        }
    }
}

}  // namespace dials
