// Big-endian stores into fixed byte heads. A value wider than its field
// contributes its low bytes.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

namespace be {

// Writes the low `width` bytes of v at head[offset], most significant first.
inline void Put(std::span<std::uint8_t> head, std::size_t offset, std::size_t width, std::uint32_t v)
{
    assert(width >= 1 && width <= 4 && offset + width <= head.size());
    for (std::size_t i = 0; i < width; ++i)
        head[offset + i] = std::uint8_t(v >> (8 * (width - 1 - i)));
}
inline void Put8(std::span<std::uint8_t> h, std::size_t o, std::uint32_t v) { Put(h, o, 1, v); }
inline void Put16(std::span<std::uint8_t> h, std::size_t o, std::uint32_t v) { Put(h, o, 2, v); }
inline void Put24(std::span<std::uint8_t> h, std::size_t o, std::uint32_t v) { Put(h, o, 3, v); }
inline void Put32(std::span<std::uint8_t> h, std::size_t o, std::uint32_t v) { Put(h, o, 4, v); }

inline std::uint32_t Get(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t width)
{
    assert(width >= 1 && width <= 4 && offset + width <= bytes.size());
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < width; ++i)
        v = v << 8 | bytes[offset + i];
    return v;
}

} // namespace be
