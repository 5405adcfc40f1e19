// Big- and little-endian field access for wire and file layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lanpost {

// Reads the byte at `at` as the high byte: bytes 0x12, 0x34 give 0x1234. In every accessor here,
// `at` plus the field's width must lie within `b`.
inline std::uint16_t GetBE16(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

inline std::uint32_t GetBE32(std::span<const std::uint8_t> b, std::size_t at)
{
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
           std::uint32_t(b[at + 3]);
}

inline void PutBE16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v)
{
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

// Writes the highest byte first. At i = 0 the shift is 24, so 0x01020304 is written as 01 02 03
// 04.
inline void PutBE32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Writes the lowest byte first, so 0x01020304 is written as 04 03 02 01.
inline void PutLE32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace lanpost
