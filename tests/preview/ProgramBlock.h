// Builds small program blocks by hand (80-byte program head, border data,
// 40-byte region heads and their data) so the players can be fed exactly the
// bytes a test needs, including broken ones.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace previewtest {

inline void Put16(QByteArray& b, int at, int v)
{
    b[at] = char((v >> 8) & 0xFF);
    b[at + 1] = char(v & 0xFF);
}

inline void Put32(QByteArray& b, int at, std::uint32_t v)
{
    Put16(b, at, int(v >> 16));
    Put16(b, at + 2, int(v & 0xFFFF));
}

struct RegionSpec {
    char kind = '0';
    int x = 0, y = 0, w = 8, h = 8;
    int dispEffect = 0, dispSpeed = 10;
    int clearEffect = 201, clearSpeed = 10;
    int dwell = 0;
    QByteArray data;
};

// 20-byte hypertext item head.
inline QByteArray ItemHead(int disp, int clear, int dispSpeed, int clearSpeed, int dwell, int frames, bool gif)
{
    QByteArray h(20, '\0');
    h[0] = char(disp);
    h[1] = char(clear);
    Put16(h, 2, dispSpeed);
    Put16(h, 4, clearSpeed);
    h[6] = char(dwell);
    Put16(h, 7, frames);
    h[9] = char(gif ? 1 : 0);
    return h;
}

struct ProgramSpec {
    QByteArray head = QByteArray(80, '\0');
    QByteArray border;
    std::vector<RegionSpec> regions;
    std::vector<int> tableSlots;   // table slot of each region; defaults to 0, 1, 2 ...
};

inline QByteArray BuildProgram(ProgramSpec layout)
{
    QByteArray head = layout.head;
    Put16(head, 5, int(layout.border.size()));
    head[47] = char(layout.regions.size());
    QByteArray blocks;
    std::uint32_t next = 80 + std::uint32_t(layout.border.size());
    for (std::size_t i = 0; i < layout.regions.size(); ++i) {
        const RegionSpec& r = layout.regions[i];
        const int slot = i < layout.tableSlots.size() ? layout.tableSlots[i] : int(i);
        Put32(head, 48 + 4 * slot, next);
        QByteArray rh(40, '\0');
        rh[1] = r.kind;
        Put16(rh, 2, r.x);
        Put16(rh, 4, r.y);
        Put16(rh, 6, r.w);
        Put16(rh, 8, r.h);
        rh[11] = char(r.dispEffect);
        Put16(rh, 12, r.dispSpeed);
        rh[14] = char(r.clearEffect);
        Put16(rh, 15, r.clearSpeed);
        rh[31] = char(r.dwell);
        Put32(rh, 32, std::uint32_t(r.data.size()));
        Put32(rh, 36, next + 40);
        blocks += rh + r.data;
        next += 40 + std::uint32_t(r.data.size());
    }
    return head + layout.border + blocks;
}

} // namespace previewtest
