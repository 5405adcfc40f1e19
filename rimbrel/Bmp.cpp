/*
 * Converts between BMP file bytes and a Pattern, with picture columns as the LEDs along the edge
 * and picture rows as the rows of the border band. ReadPatternBmp checks the signature, header
 * sizes, plane count, bit depth, compression and sides, then confirms that every pixel row lies
 * inside the given bytes before reading any pixel. A pixel lights the red or green plane when that
 * channel reaches kLitLevel. WritePatternBmp emits a fixed 54-byte header and 24-bit bottom-up
 * rows padded to four bytes, a layout ReadPatternBmp reads back.
 */
#include "rimbrel/Bmp.h"

namespace rimbrel {

namespace {

// Little-endian read of four bytes from `at`; callers make sure at + 3 is inside the span.
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16
        | std::uint32_t(b[at + 3]) << 24;
}

// The bytes promote to int before the shift, and the cast keeps the low 16 bits.
std::uint16_t Le16(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

// Least significant byte first, as BMP stores every multi-byte field.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

// Extracts an 8-bit channel through a bit mask (BI_BITFIELDS).
int Channel(std::uint32_t pixel, std::uint32_t mask)
{
    // A zero mask has no set bit, so the search below would never stop; such a channel reads as 0.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!(mask & (1u << shift)))
        ++shift;
    // Scales the masked value to 0..255 with rounding: a mask 0x7C00 gives shift 10 and max 31, so
    // v = 16 gives (4080 + 15) / 31 = 132, lit, and v = 15 gives 123, not lit. The 64-bit
    // arithmetic keeps v * 255 from overflowing for a full 32-bit mask.
    const std::uint64_t max = mask >> shift;
    const std::uint64_t v = (pixel & mask) >> shift;
    return int((v * 255u + max / 2) / max);
}

constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

}  // namespace

std::optional<Pattern> ReadPatternBmp(std::span<const std::uint8_t> file)
{
    // The 14-byte file header plus the smallest accepted info header must fit, so every
    // fixed-offset read below stays in range.
    if (file.size() < kFileHeader + 40 || file[0] != 'B' || file[1] != 'M')
        return std::nullopt;
    const std::uint32_t pixelOffset = Le32(file, 10);
    const std::uint32_t infoSize = Le32(file, 14);
    // Longer info headers are accepted, but each must lie within the file.
    if (infoSize < 40 || kFileHeader + infoSize > file.size())
        return std::nullopt;
    const std::int32_t width = std::int32_t(Le32(file, 18));
    const std::int32_t rawHeight = std::int32_t(Le32(file, 22));
    const std::uint16_t bits = Le16(file, 28);
    const std::uint32_t compression = Le32(file, 30);
    // Offset 26 is the plane count, which must be 1.
    if (Le16(file, 26) != 1 || (bits != 24 && bits != 32))
        return std::nullopt;
    // A negative height marks top-down row order; both sides are capped at kMaxPictureSide, which
    // keeps the stride and row arithmetic small.
    if (width <= 0 || width > kMaxPictureSide || rawHeight == 0 || rawHeight < -kMaxPictureSide
        || rawHeight > kMaxPictureSide)
        return std::nullopt;
    const bool topDown = rawHeight < 0;
    const int height = topDown ? -rawHeight : rawHeight;

    // Default masks for BI_RGB 32-bit pixels: the stored bytes blue, green, red, unused read
    // little-endian put red in bits 16 to 23 and green in bits 8 to 15. Blue is never read.
    std::uint32_t redMask = 0x00FF0000, greenMask = 0x0000FF00;
    if (compression == kBiBitfields && bits == 32) {
        // Masks follow a 40-byte header, or sit inside a V4/V5 header.
        const std::size_t at = kFileHeader + 40;
        // Only the red and green masks are read, and their 8 bytes must lie inside the file.
        if (at + 8 > file.size())
            return std::nullopt;
        redMask = Le32(file, at);
        greenMask = Le32(file, at + 4);
    } else if (compression != kBiRgb) {
        // Reached by any other compression, including BI_BITFIELDS with 24-bit pixels.
        return std::nullopt;
    }

    // Rows are padded to a multiple of four bytes: width 5 at 24 bits is 15 bytes, rounded up to
    // 16.
    const std::size_t stride = (std::size_t(width) * bits / 8 + 3) & ~std::size_t(3);
    // Dividing instead of multiplying stride by height cannot overflow: 40 bytes left with stride
    // 16 hold 2 full rows, so a height of 3 is refused.
    if (pixelOffset > file.size() || (file.size() - pixelOffset) / stride < std::size_t(height))
        return std::nullopt;

    Pattern p(width, height);
    for (int row = 0; row < height; ++row) {
        // A bottom-up file stores the last picture row first, so picture row `row` sits at height
        // - 1 - row; picture row 0 always becomes pattern row 0.
        const int stored = topDown ? row : height - 1 - row;
        const std::size_t line = pixelOffset + std::size_t(stored) * stride;
        for (int x = 0; x < width; ++x) {
            int r, g;
            if (bits == 24) {
                const std::size_t at = line + std::size_t(x) * 3;  // blue, green, red
                g = file[at + 1];
                r = file[at + 2];
            } else {
                const std::uint32_t px = Le32(file, line + std::size_t(x) * 4);
                r = Channel(px, redMask);
                g = Channel(px, greenMask);
            }
            // Each channel sets its own bit, so red and green both lit give Red | Green, which
            // equals Yellow.
            int led = (r >= kLitLevel ? Red : Off) | (g >= kLitLevel ? Green : Off);
            p.set(x, row, Led(led));
        }
    }
    return p;
}

std::vector<std::uint8_t> WritePatternBmp(const Pattern& pattern)
{
    // The picture is as wide as the pattern's length and as high as its border width.
    const int w = pattern.length(), h = pattern.width();
    // A length of 5 gives 15 bytes per row, padded to 16, so a 5 x 2 pattern has 32 bytes of
    // pixels.
    const std::uint32_t stride = (std::uint32_t(w) * 3 + 3) & ~3u;
    const std::uint32_t pixels = stride * std::uint32_t(h);
    std::vector<std::uint8_t> out;
    out.reserve(54 + pixels);
    out.push_back('B');
    out.push_back('M');
    // File size, then the reserved fields as one zero word, then the pixel data offset 54 (14 +
    // 40).
    Put32(out, 54 + pixels);
    Put32(out, 0);
    Put32(out, 54);
    // Info header: its size, width, a positive height so rows run bottom-up, one plane, 24 bits,
    // no compression and the pixel byte count.
    Put32(out, 40);
    Put32(out, std::uint32_t(w));
    Put32(out, std::uint32_t(h));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, kBiRgb);
    Put32(out, pixels);
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    // No palette colours used or important.
    Put32(out, 0);
    Put32(out, 0);
    // Last pattern row first, matching the positive height; ReadPatternBmp reverses this.
    for (int row = h - 1; row >= 0; --row) {
        for (int x = 0; x < w; ++x) {
            const Led led = pattern.at(x, row);
            out.push_back(0);                              // blue
            out.push_back((led & Green) ? 255 : 0);        // green
            out.push_back((led & Red) ? 255 : 0);          // red
        }
        // Zero bytes up to the stride; none when length * 3 is already a multiple of four.
        for (std::uint32_t pad = std::uint32_t(w) * 3; pad < stride; ++pad)
            out.push_back(0);
    }
    return out;
}

}  // namespace rimbrel
