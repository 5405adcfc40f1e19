// What a live region shows, decided once for every drawer: the panel (the
// editor's region pictures) and the preview player (which reads the region
// heads the compiler writes: units, week style, correction) take the counted
// amounts, the day name and the sample temperature from here, so they never
// disagree.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace dials {

// Amounts of days, hours, minutes and seconds shown for a span of `seconds`
// with the units of `unitBits` (8 days, 4 hours, 2 minutes, 1 seconds); 0 for
// a unit not shown. The smallest shown unit is rounded up over the whole span
// and a rounded-up unit that reaches its limit carries into the larger ones
// ("1 Hour 00 Min", never "0 Hour 60 Min"). The largest shown unit takes
// everything above it (hours alone count the days in).
std::array<std::uint32_t, 4> CountAmounts(int unitBits, std::uint64_t seconds);

// The span a count region counts at wall-clock second `now`: down to
// `target`, or up from it when `countUp`; 0 once the target is passed (down)
// or not yet reached (up).
std::uint64_t CountedSeconds(bool countUp, std::int64_t target, std::int64_t now);

// The day name of a week style for a day (Sunday 0): 1 English short, 2
// English, 3 Turkish, 4 Persian; empty for style 0 (built-in glyphs) and
// unknown styles.
QString WeekdayName(int weekStyle, int dayOfWeek);
// True for the styles whose name is one joined run of letters drawn to its
// own width (Persian); the others take one cell per letter.
bool WeekdayNameIsRun(int weekStyle);
// Width in LEDs of a joined day name at a font size index (0, 1, 2).
int WeekdayRunWidth(int sizeIndex, int dayOfWeek);

// The sample a temperature region shows in place of a reading: 16 °C or
// 61 °F, with the region's correction added (at most 127 either way, all the
// region head can carry).
int SampleTemperature(bool fahrenheit, int correction);

}  // namespace dials
