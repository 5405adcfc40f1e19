#include "preview/PreviewBitmap.h"

#include <algorithm>
#include <cstring>

namespace preview {

QSize BitmapSize(int width, int height, int zoom)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    zoom = std::clamp(zoom, 1, 3);
    if (zoom == 1)
        return {width, height};
    return {width * zoom + 1, height * zoom + 1};
}

std::vector<std::uint8_t> ChangedRows(std::span<const std::uint8_t> red, std::span<const std::uint8_t> green,
                                      std::span<const std::uint8_t> beforeRed,
                                      std::span<const std::uint8_t> beforeGreen, int rowBytes, int height)
{
    std::vector<std::uint8_t> rows(std::size_t(std::max(height, 0)), 1);
    if (red.size() != beforeRed.size() || green.size() != beforeGreen.size() || rowBytes <= 0)
        return rows;
    for (int y = 0; y < height; ++y) {
        const std::size_t at = std::size_t(y) * rowBytes;
        if (at + rowBytes > red.size() || at + rowBytes > green.size())
            break;
        rows[std::size_t(y)] = !std::equal(red.begin() + at, red.begin() + at + rowBytes, beforeRed.begin() + at) ||
                               !std::equal(green.begin() + at, green.begin() + at + rowBytes, beforeGreen.begin() + at);
    }
    return rows;
}

QRegion ChangedArea(std::span<const std::uint8_t> rows, int width, int height, int zoom)
{
    zoom = std::clamp(zoom, 1, 3);
    const QSize size = BitmapSize(width, height, zoom);
    QRegion area;
    for (int y = 0; y < height && y < int(rows.size()); ++y) {
        if (!rows[std::size_t(y)])
            continue;
        int end = y;
        while (end + 1 < height && end + 1 < int(rows.size()) && rows[std::size_t(end + 1)])
            ++end;
        const int top = zoom == 1 ? y : 1 + y * zoom;
        const int bottom = zoom == 1 ? end + 1 : 1 + (end + 1) * zoom;
        area += QRect(0, top, size.width(), bottom - top);
        y = end;
    }
    return area;
}

void PaintPlanes(QImage& bitmap, std::span<const std::uint8_t> red, std::span<const std::uint8_t> green, int width,
                 int height, bool twoColor, int zoom, std::span<const std::uint8_t> rows)
{
    zoom = std::clamp(zoom, 1, 3);
    const QSize size = BitmapSize(width, height, zoom);
    if (bitmap.size() != size || bitmap.format() != QImage::Format_RGB32) {
        bitmap = QImage(size, QImage::Format_RGB32);
        bitmap.fill(Qt::black);
        rows = {};
    }
    if (size.isEmpty())
        return;
    const int rowBytes = width / 8;
    const QRgb black = qRgb(0, 0, 0);
    const QRgb colours[4] = {qRgb(51, 51, 51), qRgb(255, 0, 0), twoColor ? qRgb(0, 255, 0) : qRgb(51, 51, 51),
                             twoColor ? qRgb(255, 255, 0) : qRgb(255, 0, 0)};
    const int repeat = std::max(zoom - 1, 1);
    const int grid = zoom > 1 ? 1 : 0;
    // Writes LED row y into one scan line: a byte of each plane at a time,
    // then the LEDs past the last whole byte, which show off.
    auto compose = [&](int y, QRgb* line) {
        QRgb* out = line + grid;
        const std::size_t base = std::size_t(y) * rowBytes;
        auto put = [&](QRgb c) {
            for (int i = 0; i < repeat; ++i)
                *out++ = c;
            if (grid)
                *out++ = black;
        };
        int x = 0;
        for (int k = 0; k < rowBytes; ++k, x += 8) {
            const int r = base + k < red.size() ? red[base + k] : 0;
            const int g = base + k < green.size() ? green[base + k] : 0;
            for (int shift = 7; shift >= 0; --shift)
                put(colours[((r >> shift) & 1) | (((g >> shift) & 1) << 1)]);
        }
        for (; x < width; ++x)
            put(colours[0]);
    };
    const std::size_t lineBytes = std::size_t(size.width()) * sizeof(QRgb);
    for (int r = 0; r < height; ++r) {
        if (!rows.empty() && (std::size_t(r) >= rows.size() || !rows[std::size_t(r)]))
            continue;
        const int line = zoom == 1 ? r : 1 + r * zoom;
        compose(r, reinterpret_cast<QRgb*>(bitmap.scanLine(line)));
        for (int extra = 1; extra < repeat; ++extra)
            std::memcpy(bitmap.scanLine(line + extra), bitmap.constScanLine(line), lineBytes);
    }
}

} // namespace preview
