// Hand-built BMP files for the pattern-picture reader.
#pragma once

#include <cstdint>
#include <vector>

namespace bmpfix {

// Colour of one pixel; Make stores it in b, g, r order, as BMP rows do.
struct Rgb {
    std::uint8_t r, g, b;
};

enum class Layout { BottomUp, TopDown };

// Little-endian, low byte first: 0x1234 becomes 0x34 then 0x12.
inline void Put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

// A BMP of width x height pixels taken from pixel(x, y) (y = 0 the top row),
// 24 or 32 bits; with bitfields (32 bits only) the masks follow the header.
template <typename PixelFn>
std::vector<std::uint8_t> Make(int width, int height, int bits, Layout layout, PixelFn pixel,
                               bool bitfields = false)
{
    // Rows are padded to a multiple of 4 bytes: 10 pixels at 24 bits are 30 bytes, and (30 + 3) &
    // ~3 gives 32; at 32 bits they are 40 and stay 40.
    const std::uint32_t stride = (std::uint32_t(width) * std::uint32_t(bits) / 8 + 3) & ~3u;
    const std::uint32_t masks = bitfields ? 12 : 0;
    // Pixels start after the 14-byte file header and the 40-byte info header, and after the 12
    // bytes of the three masks when there are any.
    const std::uint32_t offset = 54 + masks;
    std::vector<std::uint8_t> out{'B', 'M'};
    Put32(out, offset + stride * std::uint32_t(height));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, std::uint32_t(width));
    // A negative height marks top-down rows; the cast keeps its two's-complement bits.
    Put32(out, std::uint32_t(layout == Layout::TopDown ? -height : height));
    Put16(out, 1);
    Put16(out, std::uint16_t(bits));
    // Compression 3 announces the bitfield masks, 0 plain pixels.
    Put32(out, bitfields ? 3 : 0);
    Put32(out, stride * std::uint32_t(height));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    if (bitfields) {
        Put32(out, 0x00FF0000);
        Put32(out, 0x0000FF00);
        Put32(out, 0x000000FF);
    }
    for (int i = 0; i < height; ++i) {
        // Bottom-up files store the last picture row first.
        const int y = layout == Layout::TopDown ? i : height - 1 - i;
        std::uint32_t written = 0;
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixel(x, y);
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
            written += 3;
            if (bits == 32) {
                out.push_back(0xFF);
                ++written;
            }
        }
        // Zero padding up to the stride; 24-bit rows of width 10 get 2 such bytes.
        for (; written < stride; ++written)
            out.push_back(0);
    }
    return out;
}

}  // namespace bmpfix
