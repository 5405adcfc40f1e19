#include "preview/ScreenPlanes.h"

#include <algorithm>

namespace preview {

ScreenPlanes::ScreenPlanes(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), rowBytes_(width_ / 8),
      red_(std::size_t(rowBytes_) * height_, 0), green_(std::size_t(rowBytes_) * height_, 0)
{
}

void ScreenPlanes::CopyRegion(std::span<const std::uint8_t> srcRed, std::span<const std::uint8_t> srcGreen,
                              bool withGreen, int srcRowBytes, int bitOffset, int x, int y, int w, int h)
{
    auto bit = [&](std::span<const std::uint8_t> src, int row, int col) {
        const std::size_t k = std::size_t(row) * srcRowBytes + col / 8;
        return k < src.size() && (src[k] & (0x80 >> (col % 8)));
    };
    std::lock_guard lock(mutex_);
    PlaneBits red(red_, width_, height_, rowBytes_);
    PlaneBits green(green_, width_, height_, rowBytes_);
    for (int r = 0; r < h; ++r) {
        if (y + r < 0 || y + r >= height_)
            continue;
        for (int i = 0; i < w; ++i) {
            red.Set(x + i, y + r, bit(srcRed, r, bitOffset + i));
            if (withGreen)
                green.Set(x + i, y + r, bit(srcGreen, r, bitOffset + i));
        }
    }
}

void ScreenPlanes::Snapshot(std::vector<std::uint8_t>& red, std::vector<std::uint8_t>& green) const
{
    std::lock_guard lock(mutex_);
    red = red_;
    green = green_;
}

} // namespace preview
