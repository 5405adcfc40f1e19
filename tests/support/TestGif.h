// GIF files written by the tests themselves (Qt reads GIF but cannot write it).
#pragma once

#include <QByteArray>

#include <algorithm>
#include <cstdint>

namespace testsupport {

// A GIF89a of `frames` images, w x h, two-colour table (black, red); image f
// lights its column f only, keeping the earlier images in place. LZW codes
// stay 3 bits wide: a clear code before every pixel.
inline QByteArray MovingDotGif(int w, int h, int frames)
{
    QByteArray g("GIF89a");
    auto le16 = [&g](int v) { g.append(char(v & 0xFF)).append(char(v >> 8)); };
    le16(w);
    le16(h);
    g.append(char(0x81)).append(char(0)).append(char(0));   // global table of 4 entries
    g.append(QByteArray("\0\0\0\xFF\0\0\0\0\0\0\0\0", 12));
    for (int f = 0; f < frames; ++f) {
        g.append(QByteArray("\x21\xF9\x04\x05\x0A\x00\x00\x00", 8));   // keep in place, index 0 transparent
        g.append(char(0x2C));
        le16(0);
        le16(0);
        le16(w);
        le16(h);
        g.append(char(0)).append(char(2));
        QByteArray lzw;
        std::uint32_t acc = 0;
        int bits = 0;
        auto code = [&](int c) {
            acc |= std::uint32_t(c) << bits;
            for (bits += 3; bits >= 8; bits -= 8, acc >>= 8)
                lzw.append(char(acc & 0xFF));
        };
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                code(4);
                code(x == f ? 1 : 0);
            }
        }
        code(5);
        if (bits > 0)
            lzw.append(char(acc & 0xFF));
        for (qsizetype i = 0; i < lzw.size(); i += 255) {
            const qsizetype n = std::min<qsizetype>(255, lzw.size() - i);
            g.append(char(n)).append(lzw.mid(i, n));
        }
        g.append(char(0));
    }
    g.append(char(0x3B));
    return g;
}

// A GIF89a of `frames` one-pixel images on a canvas of w x h: image f lights
// the pixel (f mod w, 0) and keeps the earlier images in place. A small file
// whose every image a reader decodes at the size of the whole canvas.
inline QByteArray DotsOnLargeCanvas(int w, int h, int frames)
{
    QByteArray g("GIF89a");
    auto le16 = [&g](int v) { g.append(char(v & 0xFF)).append(char(v >> 8)); };
    le16(w);
    le16(h);
    g.append(char(0x81)).append(char(0)).append(char(0));   // global table of 4 entries
    g.append(QByteArray("\0\0\0\xFF\0\0\0\0\0\0\0\0", 12));
    for (int f = 0; f < frames; ++f) {
        g.append(QByteArray("\x21\xF9\x04\x04\x0A\x00\x00\x00", 8));   // keep in place
        g.append(char(0x2C));
        le16(f % w);
        le16(0);
        le16(1);
        le16(1);
        g.append(char(0)).append(char(2));
        // Clear (4), index 1, end (5) in 3-bit codes: 100 001 101, low bits first.
        g.append(char(2)).append(char(0x4C)).append(char(0x01));
        g.append(char(0));
    }
    g.append(char(0x3B));
    return g;
}

}  // namespace testsupport
