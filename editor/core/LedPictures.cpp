/*
 * Draws LED-style QImages: a grid of unlit dots, a border ring painted over it, and a region page
 * decoded from its red and green bit planes. DrawDot places every dot for zooms 1 to 3. The
 * padded-width helpers give the byte layout that the page decoder reads.
 */
#include "editor/core/LedPictures.h"

#include <algorithm>

namespace editor {

QSize GridSize(int zoom, int ledWidth, int ledHeight)
{
    // Example: zoom 3 for 10 x 4 LEDs gives 31 x 13 pixels, with one extra background line closing
    // the last row and column.
    if (zoom == 1)
        return {ledWidth, ledHeight};
    return {zoom * ledWidth + 1, zoom * ledHeight + 1};
}

void DrawDot(QImage& img, int zoom, int x, int y, QRgb color)
{
    // Writes straight into the scan line as QRgb. This holds for the 32-bit images drawn here.
    auto put = [&](int px, int py) {
        if (px >= 0 && py >= 0 && px < img.width() && py < img.height())
            reinterpret_cast<QRgb*>(img.scanLine(py))[px] = color;
    };
    switch (zoom) {
    case 1:
        put(x, y);
        break;
    case 2:
        // Even pixel rows and columns stay background, so dots show gaps between them.
        put(2 * x + 1, 2 * y + 1);
        break;
    case 3:
        put(3 * x + 1, 3 * y + 1);
        put(3 * x + 2, 3 * y + 1);
        put(3 * x + 1, 3 * y + 2);
        put(3 * x + 2, 3 * y + 2);
        break;
    default:
        break;
    }
}

QImage DrawGrid(int zoom, int ledWidth, int ledHeight)
{
    // Negative sizes become 0, and the image is at least 1 x 1; the loops below then draw nothing.
    const QSize size = GridSize(zoom, std::max(ledWidth, 0), std::max(ledHeight, 0));
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    img.fill(kLedBackground);
    const QRgb off = kLedOff.rgb();
    for (int y = 0; y < ledHeight; ++y)
        for (int x = 0; x < ledWidth; ++x)
            DrawDot(img, zoom, x, y, off);
    return img;
}

namespace {

bool PatternBit(const QByteArray& planes, int rowOffset, int position)
{
    // Bits run from the most significant down: position 10 reads bit 5 of the row's second byte.
    const auto byte = static_cast<std::uint8_t>(planes[rowOffset + position / 8]);
    return (byte >> (7 - position % 8)) & 1;
}

} // namespace

QImage DrawBorderOnGrid(int zoom, int W, int H, const BorderPattern& p)
{
    QImage img = DrawGrid(zoom, W, H);
    const int L = p.length, BW = p.width;
    if (L <= 0 || BW <= 0 || W <= 0 || H <= 0)
        return img;
    // Example: length 12 needs 2 bytes per row; width 2 on two colours needs 8 bytes in all.
    const qint64 rowBytes = (qint64(L) + 7) / 8;
    const qint64 needed = rowBytes * BW * (p.twoColor ? 2 : 1);
    if (p.planes.size() < needed)
        return img;
    auto paint = [&](int x, int y, int ring, int position) {
        // Ring d's red row starts at d rows in, and its green row after all BW red rows.
        const int red = int(ring * rowBytes);
        const int green = int((BW + ring) * rowBytes);
        const bool r = PatternBit(p.planes, red, position);
        const bool g = p.twoColor && PatternBit(p.planes, green, position);
        if (!r && !g)
            return;
        // Both bits give yellow; a dot with neither bit keeps the grid's unlit colour.
        const QColor c = r && g ? kLedYellow : (r ? kLedRed : kLedGreen);
        DrawDot(img, zoom, x, y, c.rgb());
    };
    for (int d = 0; d < BW; ++d) {
        // Example with W 5, H 3, ring 0: top x 0..3, right y 0..1 at x 4, bottom x 4..1 and left y
        // 2..1, each edge starting at the corner reached going clockwise. A ring deeper than half
        // the screen has empty loops.
        for (int k = d; k <= W - d - 2; ++k)
            paint(k, d, d, k % L);
        for (int k = d; k <= H - d - 2; ++k)
            paint(W - 1 - d, k, d, k % L);
        for (int k = d + 1; k <= W - d - 1; ++k)
            paint(k, H - 1 - d, d, (W - 1 - k) % L);
        for (int k = d + 1; k <= H - d - 1; ++k)
            paint(d, k, d, (H - 1 - k) % L);
    }
    return img;
}

std::int64_t PaddedWidth(std::int64_t x, std::int64_t w)
{
    // A negative x or a width of zero or less gives 0.
    if (x < 0 || w <= 0)
        return 0;
    // Adds the columns before x in its byte and those after the last column up to the byte end.
    // Example: x 3, w 10 gives 10 + 3 = 13, plus 3, so 16.
    std::int64_t wp = w + x % 8;
    if ((x + w) % 8 != 0)
        wp += 8 - (x + w) % 8;
    return wp;
}

std::int64_t PageSize(std::int64_t x, std::int64_t w, std::int64_t h, bool twoColor)
{
    if (h <= 0)
        return 0;
    // The padded width is a multiple of 8, so dividing by 8 is exact. Example: x 3, w 10, h 4 on
    // two colours gives 16 × 4 / 8 × 2 = 16 bytes.
    return PaddedWidth(x, w) * h / 8 * (twoColor ? 2 : 1);
}

QImage DrawPagePicture(const QByteArray& page, int zoom, int x, int w, int h, bool twoColor)
{
    // A zoom below 1 is treated as 1. DrawDot paints nothing above zoom 3, leaving only
    // background.
    const int z = std::max(zoom, 1);
    QImage img(std::max(w * z, 1), std::max(h * z, 1), QImage::Format_RGB32);
    img.fill(kLedBackground);
    const std::int64_t size = PageSize(x, w, h, twoColor);
    // A page shorter than needed draws only the background, without even unlit dots; extra bytes
    // are ignored.
    if (size <= 0 || page.size() < size)
        return img;
    const std::int64_t rowBytes = PaddedWidth(x, w) / 8;
    const std::int64_t plane = size / (twoColor ? 2 : 1);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(page.constData());
    // Each row starts at the byte boundary before x, so column j sits at bit j + x % 8. Example: x
    // 3, j 6 reads bit 6 of byte 1.
    const int shift = x % 8;
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            const int t = j + shift;
            const std::int64_t at = i * rowBytes + t / 8;
            const int bit = 7 - t % 8;
            const bool r = (bytes[at] >> bit) & 1;
            const bool g = twoColor && ((bytes[plane + at] >> bit) & 1);
            QColor c = kLedOff;
            if (r && g) c = kLedYellow;
            else if (r) c = kLedRed;
            else if (g) c = kLedGreen;
            DrawDot(img, z, j, i, c.rgb());
        }
    }
    return img;
}

} // namespace editor
