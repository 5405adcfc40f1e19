// The small font the preview draws live regions with, standing in for the
// controller's built-in one: three sizes (0, 1, 2), each with a digit width,
// a CJK width and a height. A glyph record is width, height, bytes per row,
// then the rows (top first, bit 7 of a row's first byte the leftmost LED).
//
// Codes: 0-9 digits, 10 minus, 11 slash, 12 colon, 13 comma, 14 space;
// 15-17 year/month/day, 18-19 week, 20-22 hour/minute/second, 23-29 the
// weekdays Sunday to Saturday, 30 traditional hour, 31 day (count unit),
// 32/33 degree Celsius/Fahrenheit (all CJK wide); 80-91 month abbreviations,
// 92-98 weekday abbreviations, 99-102 "Day" "Hour" "Min" "Sec"; 160-166 the
// weekday names in full (English words are a digit width per letter), 167-173
// the Turkish names (the same), 174-180 the Persian names (each one joined
// run at its own width).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace preview {

struct FontMetrics {
    int digit = 0;
    int cjk = 0;
    int height = 0;
};

inline constexpr int kGlyphMinus = 10;
inline constexpr int kGlyphSlash = 11;
inline constexpr int kGlyphColon = 12;
inline constexpr int kGlyphComma = 13;
inline constexpr int kGlyphSpace = 14;
inline constexpr int kGlyphYear = 15;
inline constexpr int kGlyphMonth = 16;
inline constexpr int kGlyphDay = 17;
inline constexpr int kGlyphWeek1 = 18;
inline constexpr int kGlyphWeek2 = 19;
inline constexpr int kGlyphHour = 20;
inline constexpr int kGlyphMinute = 21;
inline constexpr int kGlyphSecond = 22;
inline constexpr int kGlyphSunday = 23;
inline constexpr int kGlyphHourTraditional = 30;
inline constexpr int kGlyphDays = 31;
inline constexpr int kGlyphCelsius = 32;
inline constexpr int kGlyphFahrenheit = 33;
inline constexpr int kGlyphMonthAbbrev = 80;    // + month - 1
inline constexpr int kGlyphWeekdayAbbrev = 92;  // + day of week, Sunday 0
inline constexpr int kGlyphDayWord = 99;
inline constexpr int kGlyphHourWord = 100;
inline constexpr int kGlyphMinWord = 101;
inline constexpr int kGlyphSecWord = 102;
inline constexpr int kGlyphWeekdayName = 160;   // + day of week, Sunday 0
inline constexpr int kGlyphWeekdayTurkish = 167;
inline constexpr int kGlyphWeekdayPersian = 174;

// Metrics of size 0 (6, 12, 12), 1 (9, 17, 16), 2 (11, 21, 20); none else.
std::optional<FontMetrics> MetricsOf(int size);

// The glyph record of a size and code; empty for an unknown size or code.
// The table is built on first use (thread-safe); call it once on the GUI
// thread before a run starts to keep font work off the players.
std::span<const std::uint8_t> GlyphOf(int size, int code);

} // namespace preview
