/*
 * Checks the built-in glyph records and DrawGlyph, which paints them. A record from
 * GlyphRecord(index, size) starts with three header bytes: cell width, cell height and bytes per
 * row. Cell-height rows of bits follow, most significant bit first. DrawGlyph paints every pixel
 * of the cell, clips it at the canvas edges and ignores unknown indices.
 */
#include "display/dials/Glyphs.h"

#include "tests/display/dials/DialTestSupport.h"

#include <set>
#include <vector>

namespace {

using dialtest::Lit;

struct GlyphSet {
    int size;
    int cell;
    int perRow;
    std::size_t record;
};

// Record length is 3 header bytes plus cell rows times bytes per row: 3 + 12*2 = 27, 3 + 16*2 =
// 35, 3 + 20*3 = 63.
const GlyphSet kSets[] = {{0, 12, 2, 27}, {1, 16, 2, 35}, {2, 20, 3, 63}};

TEST(GlyphTable, RecordsHaveTheirCellShapeInkAndNoStrayBits)
{
    for (const GlyphSet& s : kSets) {
        std::set<std::vector<std::uint8_t>> distinct;
        // Walks every index the table answers, from 0 up to three past GlyphSaturday.
        for (int i = 0; i < dials::GlyphSaturday + 4; ++i) {
            const auto rec = dials::GlyphRecord(i, s.size);
            ASSERT_EQ(rec.size(), s.record) << s.size << "/" << i;
            EXPECT_EQ(rec[0], s.cell);
            EXPECT_EQ(rec[1], s.cell);
            EXPECT_EQ(rec[2], s.perRow);
            bool ink = false;
            for (int row = 0; row < s.cell; ++row) {
                for (int b = 0; b < s.perRow; ++b) {
                    const std::uint8_t byte = rec[std::size_t(3 + row * s.perRow + b)];
                    ink = ink || byte;
                    // Bits right of the cell stay clear.
                    const int usable = std::min(8, s.cell - 8 * b);
                    EXPECT_EQ(byte & (0xFF >> usable), 0) << s.size << "/" << i << " row " << row;
                }
            }
            EXPECT_TRUE(ink) << s.size << "/" << i;
            distinct.insert(std::vector<std::uint8_t>(rec.begin(), rec.end()));
        }
        // 19 glyphs, of which "day of the month" and "Sunday" are one character.
        EXPECT_EQ(distinct.size(), 18u) << s.size;
        const auto day = dials::GlyphRecord(dials::GlyphDay, s.size);
        const auto sunday = dials::GlyphRecord(dials::GlyphSunday, s.size);
        EXPECT_TRUE(std::equal(day.begin(), day.end(), sunday.begin(), sunday.end()));
    }
}

TEST(GlyphTable, SizeSelectionAndUnknownIndices)
{
    const struct {
        int size;
        std::size_t record;
    } cases[] = {{-4, 27}, {0, 27}, {1, 35}, {2, 63}, {9, 63}};
    for (const auto& c : cases)
        EXPECT_EQ(dials::GlyphRecord(0, c.size).size(), c.record) << c.size;
    EXPECT_TRUE(dials::GlyphRecord(-1, 0).empty());
    // The valid indices end at 18, so 19, like -1, yields an empty record.
    EXPECT_TRUE(dials::GlyphRecord(19, 0).empty());
}

TEST(DrawGlyph, PaintsTheWholeCellAndClipsAtTheEdges)
{
    const QColor green(0, 255, 0);
    const auto rec = dials::GlyphRecord(dials::GlyphCelsius, 1);
    // At size 1 a row is 2 bytes, so bit x of row y sits in byte 3 + y*2 + x/8 under mask 0x80 >>
    // (x%8).
    auto bit = [&](int x, int y) { return (rec[std::size_t(3 + y * 2 + x / 8)] & (0x80 >> (x % 8))) != 0; };

    // Over a white canvas: clear bits become black, set bits green.
    QImage canvas(40, 30, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    // The third argument is the row and the fourth the column: the cell covers columns 7..22 and
    // rows 5..20, as the loop below reads it.
    dials::DrawGlyph(canvas, dials::GlyphCelsius, 5, 7, 1, green);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(canvas.pixel(7 + x, 5 + y), bit(x, y) ? green.rgb() : qRgb(0, 0, 0)) << x << "," << y;
    EXPECT_EQ(canvas.pixel(6, 5), qRgb(255, 255, 255));
    // Column 6 lies just left of the cell and column 23 just right of it (7 + 16), so both stay
    // white.
    EXPECT_EQ(canvas.pixel(23, 5), qRgb(255, 255, 255));

    // Partly outside: the visible part is the glyph shifted, nothing else.
    QImage small(10, 10, QImage::Format_RGB32);
    small.fill(Qt::white);
    // Drawn at row -3, column -4, canvas pixel (x, y) shows glyph bit (x+4, y+3).
    dials::DrawGlyph(small, dials::GlyphCelsius, -3, -4, 1, green);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(Lit(small, x, y) && small.pixel(x, y) != qRgb(255, 255, 255), bit(x + 4, y + 3));

    QImage untouched = small;
    // Index 42 has no record, so the canvas must come back unchanged.
    dials::DrawGlyph(small, 42, 0, 0, 1, green);
    EXPECT_EQ(small, untouched);
}

}  // namespace
