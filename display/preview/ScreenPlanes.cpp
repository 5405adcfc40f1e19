/*
 * Holds the screen's red and green planes behind one mutex. CopyRegion writes a region buffer's
 * bits into them, a byte at a time when the buffer's bytes lie over whole screen bytes and
 * otherwise bit by bit through PlaneBits. Any write that changes at least one LED raises the
 * change count. Snapshot copies the planes out together with that count.
 */
#include "display/preview/ScreenPlanes.h"

#include <algorithm>
#include <cstring>

namespace preview {

// Negative sizes become 0, and the row length drops any partial byte: a width of 100 gives 12
// bytes, so columns 96 to 99 are never stored.
ScreenPlanes::ScreenPlanes(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), rowBytes_(width_ / 8),
      red_(std::size_t(rowBytes_) * height_, 0), green_(std::size_t(rowBytes_) * height_, 0)
{
}

void ScreenPlanes::CopyRegion(std::span<const std::uint8_t> srcRed, std::span<const std::uint8_t> srcGreen,
                              bool withGreen, int srcRowBytes, int bitOffset, int x, int y, int w, int h)
{
    // Bits past the end of the source read as off.
    auto bit = [&](std::span<const std::uint8_t> src, int row, int col) {
        const std::size_t k = std::size_t(row) * srcRowBytes + col / 8;
        return k < src.size() && (src[k] & (0x80 >> (col % 8)));
    };
    // With x 19 and bitOffset 3, the base is 16, a multiple of 8, so the aligned path is taken.
    if (w > 0 && (x - bitOffset) >= 0 && (x - bitOffset) % 8 == 0) {
        // The usual case: the buffer's bytes lie over whole screen bytes.
        CopyAlignedRegion(srcRed, srcGreen, withGreen, srcRowBytes, bitOffset, x, y, w, h);
        return;
    }
    std::lock_guard lock(mutex_);
    bool changed = false;
    PlaneBits red(red_, width_, height_, rowBytes_, &changed);
    PlaneBits green(green_, width_, height_, rowBytes_, &changed);
    // Rows outside the screen are skipped here; PlaneBits drops columns outside it.
    for (int r = 0; r < h; ++r) {
        if (y + r < 0 || y + r >= height_)
            continue;
        for (int i = 0; i < w; ++i) {
            red.Set(x + i, y + r, bit(srcRed, r, bitOffset + i));
            if (withGreen)
                green.Set(x + i, y + r, bit(srcGreen, r, bitOffset + i));
        }
    }
    if (changed)
        changes_.fetch_add(1, std::memory_order_release);
}

void ScreenPlanes::CopyAlignedRegion(std::span<const std::uint8_t> srcRed, std::span<const std::uint8_t> srcGreen,
                                     bool withGreen, int srcRowBytes, int bitOffset, int x, int y, int w, int h)
{
    // Buffer bit c lies over screen column base + c; bits [lo, hi) are the
    // region's within the screen's whole bytes.
    const int base = x - bitOffset;
    const int lo = bitOffset;
    // hi is clipped to the stored columns: 8 row bytes, base 56, bitOffset 3 and w 10 give min(13,
    // 8) = 8.
    const int hi = std::min(bitOffset + w, rowBytes_ * 8 - base);
    if (hi <= lo)
        return;
    const int firstByte = lo / 8, lastByte = (hi - 1) / 8;
    // With lo 3, byte 0 gets 0xFF >> 3 = 0x1F; with hi 13, byte 1 gets 0xFF << 3 = 0xF8.
    auto mask = [&](int k) {
        std::uint8_t m = 0xFF;
        if (k * 8 < lo)
            m = std::uint8_t(m & (0xFF >> (lo - k * 8)));
        if (k * 8 + 8 > hi)
            m = std::uint8_t(m & (0xFF << (k * 8 + 8 - hi)));
        return m;
    };
    std::lock_guard lock(mutex_);
    bool changed = false;
    auto copyPlane = [&](std::vector<std::uint8_t>& plane, std::span<const std::uint8_t> src, int r) {
        // base is a multiple of 8 and not negative, as the caller checked, so base / 8 is an exact
        // byte column.
        std::uint8_t* dst = plane.data() + std::size_t(y + r) * rowBytes_ + base / 8;
        const std::size_t srcRow = std::size_t(r) * srcRowBytes;
        auto blend = [&](int k, std::uint8_t m) {
            const std::size_t i = srcRow + std::size_t(k);
            const std::uint8_t in = i < src.size() ? src[i] : 0;
            const auto out = std::uint8_t((dst[k] & ~m) | (in & m));
            changed = changed || out != dst[k];
            dst[k] = out;
        };
        // The first and last bytes may hold LEDs beside the region; the
        // bytes between are the region's whole.
        int k0 = firstByte, k1 = lastByte;
        // Partial edge bytes are blended, so LEDs beside the region keep their bits.
        if (mask(k0) != 0xFF)
            blend(k0++, mask(firstByte));
        // When the region fits in one partial byte, k0 has already moved past it and nothing is
        // done twice.
        if (k1 >= k0 && mask(k1) != 0xFF)
            blend(k1--, mask(lastByte));
        if (k1 < k0)
            return;
        const std::size_t n = std::size_t(k1 - k0 + 1);
        // The bulk copy runs only when the whole run lies inside the source; otherwise bytes past
        // its end are written as off.
        if (srcRow + std::size_t(k1) < src.size()) {
            const std::uint8_t* in = src.data() + srcRow + k0;
            // Comparing first keeps an unchanged row from raising the change count.
            if (std::memcmp(dst + k0, in, n) != 0) {
                std::memcpy(dst + k0, in, n);
                changed = true;
            }
        } else {
            for (int k = k0; k <= k1; ++k)
                blend(k, 0xFF);
        }
    };
    for (int r = 0; r < h; ++r) {
        if (y + r < 0 || y + r >= height_)
            continue;
        copyPlane(red_, srcRed, r);
        if (withGreen)
            copyPlane(green_, srcGreen, r);
    }
    if (changed)
        changes_.fetch_add(1, std::memory_order_release);
}

std::uint64_t ScreenPlanes::Snapshot(std::vector<std::uint8_t>& red, std::vector<std::uint8_t>& green) const
{
    std::lock_guard lock(mutex_);
    red = red_;
    green = green_;
    // The count is read under the same lock as the copy, so it matches the bits returned.
    return changes_.load(std::memory_order_relaxed);
}

} // namespace preview
