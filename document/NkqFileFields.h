// The screen's settings and its Ethernet record, in the order the `screen`
// and `ethernet` elements carry them.
//
// Handled by hand instead:
//   path, dir, fileName  where the screen is opened or saved; not stored
//   imageId              drawn fresh for each document; not stored, copied
//   programs             the `program` elements (NkqProgramFields.h)
//   ethernet             the `ethernet` element, a table of its own below
#pragma once

#include "document/FieldTable.h"
#include "document/NkqFile.h"

#include <array>

namespace fields {

inline constexpr std::array kScreenFields{
    LowByte("preview", &NkqFile::preview, 3),
    Unsigned("type", &NkqFile::type, 11),
    Unsigned("ghosting", &NkqFile::ghosting, 50),
    Unsigned("frequency", &NkqFile::frequency, 0),
    Unsigned("optimize", &NkqFile::optimize, 3),
    Unsigned("width", &NkqFile::width, 128),
    Unsigned("height", &NkqFile::height, 32),
    Unsigned("scanMode", &NkqFile::scanMode, 5),
    Unsigned("startTime", &NkqFile::startTime, 21600),
    Unsigned("stopTime", &NkqFile::stopTime, 79200),
    // Whether each brightness step is used survives "use the defaults".
    Flag("lumiUse0", &NkqFile::lumiUse0, false).KeptOnReset(),
    Flag("lumiUse1", &NkqFile::lumiUse1, false).KeptOnReset(),
    Flag("lumiUse2", &NkqFile::lumiUse2, false).KeptOnReset(),
    Unsigned("lumiTime0", &NkqFile::lumiTime0, 0),
    Unsigned("lumiTime1", &NkqFile::lumiTime1, 0),
    Unsigned("lumiTime2", &NkqFile::lumiTime2, 0),
    LowByte("lumiMode", &NkqFile::lumiMode, 0),
    LowByte("lumiDef", &NkqFile::lumiDef, 49),
    LowByte("lumiValue0", &NkqFile::lumiValue0, 49),
    LowByte("lumiValue1", &NkqFile::lumiValue1, 49),
    LowByte("lumiValue2", &NkqFile::lumiValue2, 49),
    Flag("use138", &NkqFile::use138, true),
    FlagByte("color", &NkqFile::color, false), // two colours
    Flag("dataPola", &NkqFile::dataPola, false),
    Flag("dataMirror", &NkqFile::dataMirror, false),
    Flag("OEPola", &NkqFile::OEPola, true),
    Flag("useTiming", &NkqFile::useTiming, false),
    Bits("btnSetting", &NkqFile::btnSetting, 0),
    Bits("clkdelay", &NkqFile::clkdelay, 0),
    Bits("strdelay", &NkqFile::strdelay, 0),
};

inline constexpr std::array kEthernetFields{
    Signed("mode", &NETHERNETTYPE::mode, 0), // 0 UDP broadcast, 1 TCP to hostAddr
    Text("routerAddr", &NETHERNETTYPE::routerAddr, "192.168.0.1"),
    Text("netMark", &NETHERNETTYPE::netMark, "255.255.255.0"),
    Text("hostAddr", &NETHERNETTYPE::hostAddr, "192.168.0.200"),
};

} // namespace fields
