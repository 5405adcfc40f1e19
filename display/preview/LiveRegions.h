// Time, clock, count-down and temperature regions drawn live into a region's
// shown frame from their 20-byte heads, the way the controller draws them:
// text with the preview font, clock hands as filled triangles.
#pragma once

#include "display/preview/PreviewFont.h"
#include "display/preview/RegionFrames.h"

#include <QDateTime>

#include <array>
#include <cstdint>
#include <span>

namespace preview {

// Draws the glyph's whole cell (set and clear bits) at region position
// (x, y): into the red buffer for colour 0 or 2, the green one for 1 or 2.
// Clipped to the region. Returns x + the glyph's width, or the region's width
// for a glyph cut at the right edge; x when there is no such glyph.
int DrawGlyph(RegionFrames& f, int x, int y, int colour, int code, int size);

// Decimal digits of value (0 has none), at least `minimum`.
int DigitCount(long long value, int minimum);
// Digit p of value (p = 0 the units).
int DigitAt(long long value, int p);

// Seconds since 1970-01-01 00:00 of the local date and time
// (wallclock::Seconds: the second begun).
long long LocalSeconds(const QDateTime& t);

struct TimeLine {
    int style = 255;   // 255: line off
    int colour = 0;
    int width = 0;
    int height = 0;
    int x = 0;          // offset within the block
    int y = 0;
    bool On() const { return style != 255; }
};

struct TimeLayout {
    int size = 0;
    FontMetrics m;
    TimeLine date, week, time;
    int blockW = 0;
    int blockH = 0;
    int originX = 0;    // block origin in the region
    int originY = 0;
};

// Lays the time region out from its head (display, size, space, the three
// styles and colours, replaceLocation) for a w by h region; `dayOfWeek`
// (Sunday 0) sizes a week line of full names.
TimeLayout LayoutTime(std::span<const std::uint8_t> head, int w, int h, bool twoColor, int dayOfWeek);
void DrawTime(RegionFrames& f, const TimeLayout& layout, const QDateTime& now);
// True when the layout shows the seconds (time styles 0, 2 and 4).
bool ShowsSeconds(const TimeLayout& layout);

struct ClockHand {
    int halfWidth = 0;
    int colour = 1;     // 1 red, 2 green, 3 both
    int length = 0;
};

struct ClockFace {
    int cx = 0;
    int cy = 0;
    int radius = 0;
    std::array<ClockHand, 3> hands;   // hour, minute, second
};

ClockFace ReadClockHead(std::span<const std::uint8_t> head, int w, int h, bool twoColor);
// One hand at angle a (radians clockwise from twelve o'clock).
void DrawHand(RegionFrames& f, const ClockFace& face, const ClockHand& hand, double a);
// Background from the incoming frame, then the hour, minute and second hands.
void DrawClock(RegionFrames& f, const ClockFace& face, const QTime& now);

struct CountHead {
    int unit = 0;       // bits: 8 days, 4 hours, 2 minutes, 1 seconds
    int size = 0;
    int countColor = 0;
    int unitColor = 0;
    long long target = 0;
    int posH = 0;
    int posV = 0;
    int lang = 0;
    int mode = 0;       // 0 counts down to the target, else up from it
};

CountHead ReadCountHead(std::span<const std::uint8_t> head, bool twoColor);
// The amounts of days, hours, minutes, seconds shown for `value` (0 for a
// unit not shown), by the rule the panel counts with.
std::array<long long, 4> CountAmounts(int unitBits, long long value);
int CountWidth(const CountHead& c, long long value);
long long CountValue(const CountHead& c, long long nowLocalSeconds);
void DrawCount(RegionFrames& f, const CountHead& c, long long nowLocalSeconds);
// Whole seconds from `nowLocalSeconds` until the amounts shown next change;
// `limit` when they do not change before.
int SecondsToCountChange(const CountHead& c, long long nowLocalSeconds, int limit);

struct TempHead {
    int unit = 0;       // 0 Celsius, else Fahrenheit
    int size = 0;
    int countColor = 0;
    int unitColor = 0;
    int posH = 0;
    int posV = 0;
    int correction = 0; // added to the sample value
};

TempHead ReadTempHead(std::span<const std::uint8_t> head, bool twoColor);
void DrawTemperature(RegionFrames& f, const TempHead& t);

} // namespace preview
