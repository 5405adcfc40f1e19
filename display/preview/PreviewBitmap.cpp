#include "display/preview/PreviewBitmap.h"

#include <algorithm>
#include <cstring>

namespace preview {
namespace {

// Past this many rectangles, composing and repainting them one by one costs
// more than the unchanged LEDs between them would.
constexpr std::size_t kManyRects = 32;
// Rows of changes this close together go into one band.
constexpr int kJoinRows = 2;

qint64 Area(const QRect& r)
{
    return qint64(r.width()) * r.height();
}

// Scattered changes give hundreds of small rectangles: those then become
// bands across all the rectangles of their rows, rows at most a few apart
// going into one band. Rectangles that fill most of their bounding rectangle
// become that one rectangle.
QRegion Merged(std::vector<QRect> rects)
{
    if (rects.size() > kManyRects) {
        std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
        std::vector<QRect> bands;
        for (const QRect& r : rects) {
            if (!bands.empty() && r.top() <= bands.back().bottom() + kJoinRows + 1)
                bands.back() |= r;
            else
                bands.push_back(r);
        }
        rects.swap(bands);
    }
    QRect bounds;
    qint64 covered = 0;
    for (const QRect& r : rects) {
        bounds |= r;
        covered += Area(r);
    }
    if (rects.size() > 1 && 4 * covered >= 3 * Area(bounds))
        return QRegion(bounds);
    QRegion area;
    for (const QRect& r : rects)
        area += r;
    return area;
}

} // namespace

QSize BitmapSize(int width, int height, int zoom)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    zoom = std::clamp(zoom, 1, 3);
    if (zoom == 1)
        return {width, height};
    return {width * zoom + 1, height * zoom + 1};
}

QRegion ChangedLeds(std::span<const std::uint8_t> red, std::span<const std::uint8_t> green,
                    std::span<const std::uint8_t> beforeRed, std::span<const std::uint8_t> beforeGreen, int width,
                    int rowBytes, int height)
{
    const QRect all(0, 0, std::max(width, 0), std::max(height, 0));
    const std::size_t size = std::size_t(std::max(rowBytes, 0)) * std::size_t(all.height());
    if (red.size() != beforeRed.size() || green.size() != beforeGreen.size() || red.size() < size ||
        green.size() < size || rowBytes <= 0)
        return QRegion(all);
    // Changed bytes this close together in a row are taken as one stretch.
    constexpr int kJoin = 4;
    // A rectangle still growing downwards: byte columns first..last from
    // row `top`.
    struct Open {
        int first, last, top;
    };
    std::vector<Open> open, next;
    std::vector<bool> continued;
    std::vector<QRect> found;
    auto close = [&](const Open& o, int bottom) {
        if (const QRect r = QRect(o.first * 8, o.top, (o.last - o.first + 1) * 8, bottom - o.top).intersected(all);
            !r.isEmpty())
            found.push_back(r);
    };
    for (int y = 0; y < all.height(); ++y) {
        const std::size_t at = std::size_t(y) * rowBytes;
        auto differs = [&](int k) {
            return red[at + k] != beforeRed[at + k] || green[at + k] != beforeGreen[at + k];
        };
        next.clear();
        continued.assign(open.size(), false);
        const bool rowChanged = !std::equal(red.begin() + at, red.begin() + at + rowBytes, beforeRed.begin() + at) ||
                                !std::equal(green.begin() + at, green.begin() + at + rowBytes, beforeGreen.begin() + at);
        for (int k = 0; rowChanged && k < rowBytes; ++k) {
            if (!differs(k))
                continue;
            const int first = k;
            int last = k;
            for (int j = k + 1; j < rowBytes && j <= last + kJoin; ++j)
                if (differs(j))
                    last = j;
            k = last;
            // A stretch continues one of the row above when each covers
            // most of both: a text whose rows differ by a byte at an end
            // stays one rectangle, while an edge one byte wide does not
            // take on the width of a stretch beside it.
            Open stretch{first, last, y};
            for (std::size_t o = 0; o < open.size(); ++o) {
                const int lo = std::min(first, open[o].first), hi = std::max(last, open[o].last);
                const int across = hi - lo + 1;
                if (!continued[o] && open[o].first <= last && first <= open[o].last &&
                    2 * (last - first + 1) > across && 2 * (open[o].last - open[o].first + 1) > across) {
                    continued[o] = true;
                    stretch = {lo, hi, open[o].top};
                    break;
                }
            }
            next.push_back(stretch);
        }
        for (std::size_t o = 0; o < open.size(); ++o)
            if (!continued[o])
                close(open[o], y);
        open.swap(next);
    }
    for (const Open& o : open)
        close(o, all.height());
    return Merged(std::move(found));
}

QRegion ChangedArea(const QRegion& leds, int width, int height, int zoom)
{
    zoom = std::clamp(zoom, 1, 3);
    const QRect bitmap(QPoint(0, 0), BitmapSize(width, height, zoom));
    QRegion area;
    for (const QRect& r : leds) {
        // At zoom 2 and 3 the LED squares and the grid lines between them.
        const QRect pixels = zoom == 1 ? r
                                       : QRect(QPoint(1 + r.left() * zoom, 1 + r.top() * zoom),
                                               QPoint((r.right() + 1) * zoom, (r.bottom() + 1) * zoom));
        area += pixels.intersected(bitmap);
    }
    return area;
}

void PaintPlanes(QImage& bitmap, std::span<const std::uint8_t> red, std::span<const std::uint8_t> green, int width,
                 int height, bool twoColor, int zoom, const QRegion* leds)
{
    zoom = std::clamp(zoom, 1, 3);
    const QSize size = BitmapSize(width, height, zoom);
    if (bitmap.size() != size || bitmap.format() != QImage::Format_RGB32) {
        bitmap = QImage(size, QImage::Format_RGB32);
        bitmap.fill(Qt::black);
        leds = nullptr;
    }
    if (size.isEmpty())
        return;
    const int rowBytes = width / 8;
    const QRgb black = qRgb(0, 0, 0);
    const QRgb colours[4] = {qRgb(51, 51, 51), qRgb(255, 0, 0), twoColor ? qRgb(0, 255, 0) : qRgb(51, 51, 51),
                             twoColor ? qRgb(255, 255, 0) : qRgb(255, 0, 0)};
    const int repeat = std::max(zoom - 1, 1);
    const int grid = zoom > 1 ? 1 : 0;
    // Writes LEDs [x0, x1) of row y into their scan line and the lines
    // that repeat it; LEDs past the last whole byte show off.
    uchar* const bits = bitmap.bits();
    const qsizetype stride = bitmap.bytesPerLine();
    auto compose = [&](int y, int x0, int x1) {
        const int line = zoom == 1 ? y : 1 + y * zoom;
        const std::ptrdiff_t offset = grid + std::ptrdiff_t(x0) * zoom;
        QRgb* const start = reinterpret_cast<QRgb*>(bits + line * stride) + offset;
        QRgb* out = start;
        auto put = [&](int c) {
            for (int i = 0; i < repeat; ++i)
                *out++ = colours[c];
            if (grid)
                *out++ = black;
        };
        const std::size_t base = std::size_t(y) * rowBytes;
        for (int x = x0; x < x1;) {
            const std::size_t k = base + std::size_t(x / 8);
            const int r = x / 8 < rowBytes && k < red.size() ? red[k] : 0;
            const int g = x / 8 < rowBytes && k < green.size() ? green[k] : 0;
            // The LEDs of this byte within [x, x1).
            const int end = std::min(x1, (x / 8 + 1) * 8);
            for (; x < end; ++x) {
                const int bit = 7 - x % 8;
                put(((r >> bit) & 1) | (((g >> bit) & 1) << 1));
            }
        }
        const std::size_t bytes = std::size_t(out - start) * sizeof(QRgb);
        for (int extra = 1; extra < repeat; ++extra)
            std::memcpy(reinterpret_cast<QRgb*>(bits + (line + extra) * stride) + offset, start, bytes);
    };
    const QRegion whole(0, 0, width, height);
    for (const QRect& r : leds ? leds->intersected(whole) : whole)
        for (int y = r.top(); y <= r.bottom(); ++y)
            compose(y, r.left(), r.right() + 1);
}

} // namespace preview
