// Reads LED bits out of a rendered frame stream, independently of the renderer.
#pragma once

#include <QByteArray>

#include <cstdint>

struct FrameView {
    const QByteArray& bytes;
    int fw;         // padded width
    int h;
    bool twoColor;

    int FrameBytes() const { return fw * h / 8 * (twoColor ? 2 : 1); }
    int Frames() const { return FrameBytes() ? int(bytes.size() / FrameBytes()) : 0; }
    bool Lit(int frame, int x, int y, int plane = 0) const
    {
        const int at = frame * FrameBytes() + plane * (fw * h / 8) + y * (fw / 8) + x / 8;
        return (std::uint8_t(bytes.at(at)) >> (7 - x % 8)) & 1;
    }
    // First and last lit row of a frame (-1 when dark).
    int FirstLitRow(int frame) const
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < fw; ++x)
                if (Lit(frame, x, y))
                    return y;
        return -1;
    }
    int LastLitRow(int frame) const
    {
        for (int y = h - 1; y >= 0; --y)
            for (int x = 0; x < fw; ++x)
                if (Lit(frame, x, y))
                    return y;
        return -1;
    }
    bool ColumnDark(int frame, int x) const
    {
        for (int y = 0; y < h; ++y)
            if (Lit(frame, x, y))
                return false;
        return true;
    }
    bool FrameDark(int frame) const { return FirstLitRow(frame) < 0; }
};
