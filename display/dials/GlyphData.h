// The 19 built-in glyphs of the time, count-down and temperature regions at
// their three cell sizes. Each record is: width, height, bytes per row, then
// height rows; bit 7 of a row's first byte is the leftmost pixel. Generated
// by tools/make_glyphs.py.
#pragma once

#include <cstdint>

inline constexpr int kGlyphCount = 19;

extern const std::uint8_t kGlyphs12[kGlyphCount][27];
extern const std::uint8_t kGlyphs16[kGlyphCount][35];
extern const std::uint8_t kGlyphs20[kGlyphCount][63];
