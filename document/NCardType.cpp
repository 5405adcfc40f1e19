/*
 * Builds the controller model table once from a compact list of rows, deriving each model's name,
 * picture file name and range texts from its row. FindCardType searches the table linearly by id.
 * ScreenSizeAllowed and ReadBackHeadUsable build on that search to vet screen sizes, and
 * LargestScreen scans the raw rows for the largest width and height.
 */
#include "document/NCardType.h"

#include <algorithm>
#include <array>

namespace {

struct Row {
    // These fields fill the same-named fields of NCARDTYPE; ids skip 9, so an id is not a table
    // index.
    std::uint32_t id, maxPixels, maxWidth, maxHeight, maxRegions;
    std::uint8_t commFlags, fontSizeCount;
};

constexpr std::array<Row, 17> kRows{{
    {0, 40960, 1280, 64, 3, 1, 2},
    {1, 131072, 2048, 128, 5, 3, 3},
    {2, 65536, 2048, 128, 5, 3, 3},
    {3, 65536, 1536, 128, 5, 4, 3},
    {4, 131072, 2048, 256, 5, 3, 3},
    {5, 65536, 1536, 64, 5, 3, 3},
    {6, 16384, 512, 32, 2, 1, 2},
    {7, 131072, 2048, 128, 5, 1, 3},
    {8, 131072, 2048, 256, 5, 1, 3},
    {10, 32768, 1024, 32, 3, 1, 3},
    {11, 49152, 1536, 64, 3, 1, 3},
    {12, 49152, 1536, 64, 5, 3, 3},
    {13, 163840, 2048, 128, 5, 3, 3},
    {14, 131072, 2048, 128, 5, 6, 3},
    {15, 262144, 3072, 256, 5, 3, 3},
    {16, 409600, 3072, 512, 5, 3, 3},
    {17, 32768, 1024, 32, 5, 3, 3},
}};

// Range texts follow one rule: the height, an asterisk, and the pixels per
// row (halved for two colours).
QString RangeText(const Row& r, std::uint32_t colours)
{
    // Integer division: a row of 40960 pixels and height 64 gives "64*640" for one colour and
    // "64*320" for two.
    return QStringLiteral("%1*%2").arg(r.maxHeight).arg(r.maxPixels / r.maxHeight / colours);
}

std::array<NCARDTYPE, kRows.size()> BuildTable()
{
    std::array<NCARDTYPE, kRows.size()> table;
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        const Row& r = kRows[i];
        // The id is zero-padded to two digits: id 6 gives name "LC-06" and picture "lc06.png".
        const QString code = QStringLiteral("%1").arg(r.id, 2, 10, QLatin1Char('0'));
        table[i] = NCARDTYPE{QStringLiteral("LC-") + code, r.id, r.maxPixels, RangeText(r, 1), RangeText(r, 2),
                             r.maxWidth, r.maxHeight, r.maxRegions, r.commFlags, r.fontSizeCount,
                             QStringLiteral("lc") + code + QStringLiteral(".png")};
    }
    return table;
}

} // namespace

std::span<const NCARDTYPE> CardTable()
{
    // Built once, on the first call; the span and any pointer from FindCardType stay valid for the
    // rest of the program.
    static const std::array<NCARDTYPE, kRows.size()> table = BuildTable();
    return table;
}

const NCARDTYPE* FindCardType(std::uint32_t id)
{
    for (const NCARDTYPE& row : CardTable())
        if (row.id == id)
            return &row;
    return nullptr;
}

ScreenExtent LargestScreen()
{
    // Each dimension is maximised on its own, so the result can pair one model's width with
    // another's height.
    ScreenExtent largest;
    for (const Row& r : kRows) {
        largest.width = std::max(largest.width, r.maxWidth);
        largest.height = std::max(largest.height, r.maxHeight);
    }
    return largest;
}

bool ScreenSizeAllowed(std::uint32_t id, std::uint32_t width, std::uint32_t height)
{
    const NCARDTYPE* row = FindCardType(id);
    // An unknown model is refused, and each size must lie in 1..max inclusive.
    return row && width > 0 && height > 0 && width <= row->maxWidth && height <= row->maxHeight;
}

bool ReadBackHeadUsable(std::span<const std::uint8_t> data)
{
    if (data.size() != 200 || data[0] != 'H' || data[1] != 'S')
        return false;
    // Two bytes are read big-endian: 0x06 then 0x00 gives 1536.
    const auto word = [&](std::size_t i) { return std::uint32_t(data[i] << 8 | data[i + 1]); };
    // A model of no row has no limits, and a size of 0 squashes every region.
    return ScreenSizeAllowed(data[2], word(18), word(20));
}
