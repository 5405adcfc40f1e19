/*
 * Checks a head read back from a controller and, only when it is usable, copies fields at fixed
 * byte offsets into the screen's settings; a refused head changes nothing.
 */
#include "editor/app/ReadBack.h"

#include "document/NCardType.h"
#include "document/NkqFile.h"

#include <cstdint>

bool ApplyReadBackHead(NkqFile& file, const QByteArray& data)
{
    if (!ReadBackHeadUsable(std::span(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                      std::size_t(data.size()))))
        return false;
    const auto byte = [&](int i) { return std::uint8_t(data[i]); };
    // Two bytes, high byte first: bytes 0x01 and 0x40 give 320.
    const auto word = [&](int i) { return std::uint32_t(byte(i) << 8 | byte(i + 1)); };
    file.type = byte(2);
    // Any non-zero colour byte is stored as 1.
    file.color = byte(22) != 0 ? 1 : 0;
    file.SetHeight(word(20));
    file.SetWidth(word(18));
    file.optimize = byte(6);
    file.dataPola = byte(23) != 0;
    file.dataMirror = byte(26) != 0;
    file.OEPola = byte(24) != 0;
    file.scanMode = byte(25);
    file.use138 = byte(4) != 0;
    file.ghosting = byte(3);
    file.frequency = byte(5);
    file.clkdelay = byte(8);
    file.strdelay = byte(9);
    file.btnSetting = byte(7);
    return true;
}
