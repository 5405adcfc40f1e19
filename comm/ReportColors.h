// Report colours as colour numbers laid out 0x00BBGGRR.
#pragma once

#include <cstdint>

using TColor = std::uint32_t;

inline constexpr TColor clReportGreen = 0x008000;   // success
inline constexpr TColor clReportRed = 0x0000FF;     // failure
inline constexpr TColor clReportOrange = 0x0066FF;  // transfer finished, firmware head info

inline constexpr int ColorRed(TColor c) { return int(c & 0xFF); }
inline constexpr int ColorGreen(TColor c) { return int((c >> 8) & 0xFF); }
inline constexpr int ColorBlue(TColor c) { return int((c >> 16) & 0xFF); }
