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

void PaintPlanes(QImage& bitmap, std::span<const std::uint8_t> red, std::span<const std::uint8_t> green, int width,
                 int height, bool twoColor, int zoom)
{
    zoom = std::clamp(zoom, 1, 3);
    const QSize size = BitmapSize(width, height, zoom);
    if (bitmap.size() != size || bitmap.format() != QImage::Format_RGB32) {
        bitmap = QImage(size, QImage::Format_RGB32);
        bitmap.fill(Qt::black);
    }
    if (size.isEmpty())
        return;
    const int rowBytes = width / 8;
    const QRgb black = qRgb(0, 0, 0);
    std::vector<QRgb> row(std::size_t(size.width()), black);
    const QRgb colours[4] = {qRgb(51, 51, 51), qRgb(255, 0, 0), twoColor ? qRgb(0, 255, 0) : qRgb(51, 51, 51),
                             twoColor ? qRgb(255, 255, 0) : qRgb(255, 0, 0)};
    const int repeat = std::max(zoom - 1, 1);
    auto compose = [&](int y) {
        QRgb* out = row.data() + (zoom == 1 ? 0 : 1);
        const std::size_t base = std::size_t(y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            int bits = 0;   // LEDs past the last whole byte of a row have none: off
            if (x / 8 < rowBytes && base + x / 8 < red.size()) {
                const int shift = 7 - x % 8;
                bits = (red[base + x / 8] >> shift) & 1;
                if (base + x / 8 < green.size())
                    bits |= ((green[base + x / 8] >> shift) & 1) << 1;
            }
            const QRgb c = colours[bits];
            for (int i = 0; i < repeat; ++i)
                *out++ = c;
            if (zoom > 1)
                *out++ = black;   // grid pixel
        }
    };
    const std::size_t lineBytes = row.size() * sizeof(QRgb);
    if (zoom == 1) {
        for (int r = 0; r < height; ++r) {
            compose(r);
            std::memcpy(bitmap.scanLine(r), row.data(), lineBytes);
        }
    } else if (zoom == 2) {
        for (int r = 1; r < size.height(); r += 2) {
            compose(r / 2);
            std::memcpy(bitmap.scanLine(r), row.data(), lineBytes);
        }
    } else {
        for (int r = 1; r + 1 < size.height(); r += 3) {
            compose(r / 3);
            std::memcpy(bitmap.scanLine(r), row.data(), lineBytes);
            std::memcpy(bitmap.scanLine(r + 1), row.data(), lineBytes);
        }
    }
}

} // namespace preview
