/*
 * Keeps one region's pixels in two buffers, shown and incoming, each with a red and a green bit
 * plane. Each row is rowBytes_ bytes long, and the region's left edge sits bitOffset_ bits into
 * the first byte, so the bits line up with the screen's bytes. Pixel access goes through GetBit
 * and SetBit, which ignore points outside the region. The drawing routines write only the shown
 * planes, except that a line drawn in kReveal routes its points through Reveal. Blend-based copies
 * and clears change only the region's own bits in each byte, while the incoming planes are cleared
 * whole.
 */
#include "display/preview/RegionFrames.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace preview {

// Negative x still gives an offset from 0 to 7: x = −3 gives ((−3 % 8) + 8) % 8 = 5.
RegionFrames::RegionFrames(int x, int w, int h, bool twoColor)
    : w_(std::max(w, 0)), h_(std::max(h, 0)), bitOffset_(((x % 8) + 8) % 8), twoColor_(twoColor)
{
    // With width 10 and offset 5, a row needs (10 + 5 + 7) / 8 = 2 bytes.
    rowBytes_ = (w_ + bitOffset_ + 7) / 8;
    const std::size_t n = std::size_t(rowBytes_) * h_;
    shownR_.assign(n, 0);
    shownG_.assign(n, 0);
    inR_.assign(n, 0);
    inG_.assign(n, 0);
}

bool RegionFrames::GetBit(std::span<const std::uint8_t> plane, int x, int y) const
{
    if (!Inside(x, y))
        return false;
    const int p = bitOffset_ + x;
    return plane[std::size_t(y) * rowBytes_ + p / 8] & (0x80 >> (p % 8));
}

void RegionFrames::SetBit(std::span<std::uint8_t> plane, int x, int y, bool on)
{
    if (!Inside(x, y))
        return;
    const int p = bitOffset_ + x;
    std::uint8_t& b = plane[std::size_t(y) * rowBytes_ + p / 8];
    const auto mask = std::uint8_t(0x80 >> (p % 8));
    b = on ? std::uint8_t(b | mask) : std::uint8_t(b & ~mask);
}

int RegionFrames::GetPixel(Buf b, int x, int y) const
{
    // A single-colour region ignores the green plane when reading.
    int c = GetBit(Red(b), x, y) ? kRed : kOff;
    if (twoColor_ && GetBit(Green(b), x, y))
        c |= kGreen;
    return c;
}

void RegionFrames::SetPixel(int x, int y, int colour)
{
    // Green is written even for a single-colour region; GetPixel never reads it there.
    SetBit(shownR_, x, y, colour & kRed);
    SetBit(shownG_, x, y, colour & kGreen);
}

void RegionFrames::RevealRow(int y)
{
    for (int x = 0; x < w_; ++x)
        Reveal(x, y);
}

void RegionFrames::RevealColumn(int x)
{
    for (int y = 0; y < h_; ++y)
        Reveal(x, y);
}

void RegionFrames::DrawLine(int x1, int y1, int x2, int y2, int colour)
{
    auto plot = [&](int x, int y) {
        if (colour == kReveal)
            Reveal(x, y);
        else
            SetPixel(x, y, colour);
    };
    const int dx = std::abs(x1 - x2);
    const int dy = std::abs(y1 - y2);
    // Bresenham along the longer axis, with endpoints swapped so the loop always ascends. For
    // (0,0) to (4,2), err starts at 0 and the points are (0,0), (1,1), (2,1), (3,2), (4,2).
    if (dx >= dy) {
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int ystep = y2 > y1 ? 1 : -1;
        int err = 2 * dy - dx;
        for (int x = x1, y = y1; x <= x2; ++x) {
            plot(x, y);
            if (err >= 0) {
                y += ystep;
                err -= 2 * dx;
            }
            err += 2 * dy;
        }
    } else {
        if (y1 > y2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int xstep = x2 > x1 ? 1 : -1;
        int err = 2 * dx - dy;
        for (int y = y1, x = x1; y <= y2; ++y) {
            plot(x, y);
            if (err >= 0) {
                x += xstep;
                err -= 2 * dy;
            }
            err += 2 * dx;
        }
    }
}

void RegionFrames::FillDisc(int cx, int cy, int r, int colour)
{
    if (r < 0)
        return;
    // Spans are cut to the region first, so a disc far larger than the
    // region costs no more than the region.
    auto span = [&](int x, int ya, int yb) {
        if (x < 0 || x >= w_)
            return;
        for (int y = std::max(ya, 0); y <= std::min(yb, h_ - 1); ++y)
            SetPixel(x, y, colour);
    };
    // Midpoint circle: each step fills four vertical spans mirrored across both axes and the
    // diagonal, so the disc needs no separate fill pass.
    int x = 0;
    int y = r;
    int d = 1 - r;
    while (x <= y) {
        span(cx + x, cy - y, cy + y);
        span(cx - x, cy - y, cy + y);
        span(cx + y, cy - x, cy + x);
        span(cx - y, cy - x, cy + x);
        if (d < 0) {
            d += 2 * x + 3;
        } else {
            d += 2 * (x - y) + 5;
            --y;
        }
        ++x;
    }
}

void RegionFrames::FillTriangle(int x1, int y1, int x2, int y2, int x3, int y3, int colour)
{
    struct P { int x, y; };
    P p[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
    // After sorting by y, p[0]–p[2] is the long edge spanning every row, and the other side
    // switches from edge p[0]–p[1] to edge p[1]–p[2] at p[1].y.
    std::sort(std::begin(p), std::end(p), [](P a, P b) { return a.y < b.y; });
    const int minX = std::min({x1, x2, x3});
    const int maxX = std::max({x1, x2, x3});
    // x on the edge a-b at row y, in 1/128 LED, rounded to the nearest LED.
    auto edgeX = [](P a, P b, int y) {
        if (b.y == a.y)
            return a.x;
        // For a = (0,0), b = (3,4) and y = 2: fx = 2 × 3 × 128 / 4 = 192, and (192 + 64) >> 7 = 2,
        // so 1.5 rounds up.
        const long long fx = (long long)a.x * 128 + (long long)(y - a.y) * (b.x - a.x) * 128 / (b.y - a.y);
        return int((fx + 64) >> 7);
    };
    // Rows and columns outside the region are skipped without being walked.
    for (int y = std::max(p[0].y, 0); y <= std::min(p[2].y, h_ - 1); ++y) {
        int xa = edgeX(p[0], p[2], y);
        int xb = y < p[1].y ? edgeX(p[0], p[1], y) : edgeX(p[1], p[2], y);
        if (xa > xb)
            std::swap(xa, xb);
        // The span is first held to the triangle's own x range, so rounding cannot reach past a
        // vertex, then cut to the region.
        xa = std::max(std::clamp(xa, minX, maxX), 0);
        xb = std::min(std::clamp(xb, minX, maxX), w_ - 1);
        for (int x = xa; x <= xb; ++x)
            SetPixel(x, y, colour);
    }
    // The outline is drawn with DrawLine, so edge pixels match those of a line and thin slivers
    // still show.
    DrawLine(x1, y1, x2, y2, colour);
    DrawLine(x2, y2, x3, y3, colour);
    DrawLine(x3, y3, x1, y1, colour);
}

// Region bits of a buffer row, byte by byte.
std::uint8_t RegionFrames::RowMask(int byteIndex) const
{
    // With offset 5 and width 10, byte 0 gives 0x07 and byte 1 gives 0xFE.
    const int first = byteIndex * 8;
    std::uint8_t m = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const int p = first + bit;
        if (p >= bitOffset_ && p < bitOffset_ + w_)
            m = std::uint8_t(m | (0x80 >> bit));
    }
    return m;
}

void RegionFrames::ShiftRow(int y, int dir)
{
    if (y < 0 || y >= h_ || w_ < 2)
        return;
    // Buffer bits [lo, hi] change: all region bits but the entering one.
    const int lo = dir < 0 ? bitOffset_ : bitOffset_ + 1;
    const int hi = dir < 0 ? bitOffset_ + w_ - 2 : bitOffset_ + w_ - 1;
    auto mask = [&](int k) {
        std::uint8_t m = 0xFF;
        // Clears the bits left of lo in byte k; the next test clears those right of hi.
        if (k * 8 < lo)
            m = std::uint8_t(m & (0xFF >> (lo - k * 8)));
        if (k * 8 + 7 > hi)
            m = std::uint8_t(m & (0xFF << (k * 8 + 7 - hi)));
        return m;
    };
    const int kLo = lo / 8, kHi = hi / 8;
    for (auto* plane : {&shownR_, &shownG_}) {
        std::uint8_t* row = plane->data() + std::size_t(y) * rowBytes_;
        if (dir < 0) {
            // Bit p takes bit p + 1: bytes in ascending order, each reading
            // its right neighbour before that is changed.
            for (int k = kLo; k <= kHi; ++k) {
                // Past the row's end the incoming bit counts as 0; the mask drops it anyway.
                const int next = k + 1 < rowBytes_ ? row[k + 1] : 0;
                const auto shifted = std::uint8_t(row[k] << 1 | next >> 7);
                const std::uint8_t m = mask(k);
                row[k] = std::uint8_t((row[k] & ~m) | (shifted & m));
            }
        } else {
            // Descending order here, so each byte reads its left neighbour before that neighbour
            // is shifted.
            for (int k = kHi; k >= kLo; --k) {
                const int prev = k > 0 ? row[k - 1] : 0;
                const auto shifted = std::uint8_t(row[k] >> 1 | prev << 7);
                const std::uint8_t m = mask(k);
                row[k] = std::uint8_t((row[k] & ~m) | (shifted & m));
            }
        }
    }
}

void RegionFrames::Blend(std::vector<std::uint8_t>& dst, const std::vector<std::uint8_t>* src)
{
    for (int k = 0; k < rowBytes_; ++k) {
        const std::uint8_t m = RowMask(k);
        for (int y = 0; y < h_; ++y) {
            const std::size_t i = std::size_t(y) * rowBytes_ + k;
            // A null source clears the region's bits; bits that belong to neighbours keep their
            // values.
            dst[i] = std::uint8_t((dst[i] & ~m) | (src ? ((*src)[i] & m) : 0));
        }
    }
}

void RegionFrames::CopyIncomingToShown()
{
    Blend(shownR_, &inR_);
    Blend(shownG_, &inG_);
}

void RegionFrames::ClearShown()
{
    Blend(shownR_, nullptr);
    Blend(shownG_, nullptr);
}

void RegionFrames::ClearIncoming()
{
    // Unlike ClearShown, this zeroes whole rows, including bits outside the region.
    std::fill(inR_.begin(), inR_.end(), 0);
    std::fill(inG_.begin(), inG_.end(), 0);
}

void RegionFrames::CopyRow(Buf from, int fromRow, int toRow)
{
    // A row outside the region on either side makes the call do nothing.
    if (fromRow < 0 || fromRow >= h_ || toRow < 0 || toRow >= h_)
        return;
    const auto srcR = Red(from);
    const auto srcG = Green(from);
    for (int x = 0; x < w_; ++x) {
        SetBit(shownR_, x, toRow, GetBit(srcR, x, fromRow));
        SetBit(shownG_, x, toRow, GetBit(srcG, x, fromRow));
    }
}

void RegionFrames::SetRowOff(int y)
{
    for (int x = 0; x < w_; ++x)
        SetPixel(x, y, kOff);
}

} // namespace preview
