// A program's settings, in the order the `program` element carries them.
//
// Handled by hand instead:
//   file         the screen that owns the program
//   regions      the `region` elements (NkqRegionFields.h)
//   magicBorder  the `magic_border` element, base64
//   borderData   compiled by the display compiler; not stored, copied
#pragma once

#include "document/FieldTable.h"
#include "document/NkqProgram.h"

#include <array>

namespace fields {

inline constexpr std::array kProgramFields{
    Text("name", &NkqProgram::name),
    SignedByte("playMode", &NkqProgram::playMode, 0),
    Unsigned("fixedTime", &NkqProgram::fixedTime, 600),
    Unsigned("playWeek", &NkqProgram::playWeek, 255),
    SignedBits("BorderMode", &NkqProgram::BorderMode, 0),
    Byte("BorderWidth", &NkqProgram::BorderWidth, 0),
    Byte("classic_effect", &NkqProgram::classic_effect, 200),
    Byte("classic_color", &NkqProgram::classic_color, 0),
    Byte("classic_speed", &NkqProgram::classic_speed, 4),
    Byte("classic_direction", &NkqProgram::classic_direction, 0),
    Byte("magic_mode", &NkqProgram::magic_mode, 0),
    Byte("magic_length", &NkqProgram::magic_length, 0),
    Byte("magic_purity_id", &NkqProgram::magic_purity_id, 0),
    Byte("magic_purity_color", &NkqProgram::magic_purity_color, 1),
    Byte("magic_motley_id", &NkqProgram::magic_motley_id, 0),
    Byte("magic_speed", &NkqProgram::magic_speed, 9),
    Byte("magic_effect", &NkqProgram::magic_effect, 0),
    Unsigned("useSpecifiedTime", &NkqProgram::useSpecifiedTime, 0),
    Unsigned("timeStart", &NkqProgram::timeStart, 0),
    Unsigned("timeEnd", &NkqProgram::timeEnd, 86399),
};

} // namespace fields
