/*
 * Reads the byte heads of time, clock, count-down and temperature regions and draws them into the
 * region's shown frame with the preview font. Heads are read through Byte and Word, which give 0
 * past the head's end, so a short head reads as zeroes. A time region is measured once by
 * LayoutTime and then drawn by DrawTime from the stored offsets, each glyph call returning the x
 * where the next one starts. Clock, count and temperature drawing first copy the incoming frame to
 * the shown one, then draw their hands or text over it.
 */
#include "display/preview/LiveRegions.h"

#include "display/dials/ShownValues.h"
#include "document/WallClock.h"

#include <algorithm>
#include <cmath>

namespace preview {
namespace {

constexpr double kPi = 3.1415925;
// A position word of this value centres the text on that axis instead of placing it at that
// coordinate (see PlaceX and PlaceY).
constexpr int kCentred = 0xFFFF;

// Any index past the head reads as 0, so missing head bytes act as zero settings.
int Byte(std::span<const std::uint8_t> head, std::size_t i) { return i < head.size() ? head[i] : 0; }
// Big-endian: bytes 0x01, 0x2C at i and i + 1 give 300.
int Word(std::span<const std::uint8_t> head, std::size_t i) { return Byte(head, i) << 8 | Byte(head, i + 1); }

// Colour bytes: 0 red, 1 green, anything else red and green; one-colour
// screens draw everything in red.
int GlyphColour(int byte, bool twoColor)
{
    if (!twoColor)
        return 0;
    // For example byte 0 gives red, 1 gives green, and 5 gives both.
    return byte <= 1 ? byte : 2;
}

// Draws the most significant of `count` digits first, so value 7 with count 2 draws "07". Higher
// digits beyond `count` are dropped, and no sign is drawn because DigitAt works on the absolute
// value.
int Digits(RegionFrames& f, int x, int y, int colour, long long value, int count, int size)
{
    for (int p = count - 1; p >= 0; --p)
        x = DrawGlyph(f, x, y, colour, DigitAt(value, p), size);
    return x;
}

// Names take a digit width per letter; the joined ones their own width.
int WeekNameWidth(int style, int dayOfWeek, int size, const FontMetrics& m)
{
    if (dials::WeekdayNameIsRun(style))
        return dials::WeekdayRunWidth(size, dayOfWeek);
    return int(dials::WeekdayName(style, dayOfWeek).size()) * m.digit;
}

int DateWidth(int style, const FontMetrics& m)
{
    switch (style) {
    // Widths count the characters that the matching case in DrawTime draws, one digit width each,
    // or a CJK width for the year, month and day glyphs. For example, styles 0 to 2 draw 4 + 1 + 2
    // + 1 + 2 = 10 characters, and style 5 draws 8 digits and 3 CJK glyphs. These cases must
    // change together with DrawTime.
    case 0: case 1: case 2: return 10 * m.digit;
    case 3: case 4: return 11 * m.digit;
    case 5: return 8 * m.digit + 3 * m.cjk;
    case 6: return 4 * m.digit + 2 * m.cjk;
    default: return 0;
    }
}

int WeekWidth(int style, int size, const FontMetrics& m, int dayOfWeek)
{
    switch (style) {
    case 0: return 3 * m.cjk;
    case 1: case 2: case 3: case 4: return WeekNameWidth(style, dayOfWeek, size, m);
    default: return 0;
    }
}

int TimeWidth(int style, const FontMetrics& m)
{
    switch (style) {
    // Style 0 draws hh:mm:ss (8 characters) and style 1 draws hh:mm (5). Styles 2 and 4 draw six
    // digits and three unit glyphs, while styles 3 and 5 draw four digits and two unit glyphs.
    case 0: return 8 * m.digit;
    case 1: return 5 * m.digit;
    case 2: case 4: return 6 * m.digit + 3 * m.cjk;
    case 3: case 5: return 4 * m.digit + 2 * m.cjk;
    default: return 0;
    }
}

// Qt numbers Monday 1 to Sunday 7, so % 7 turns Sunday into 0 and leaves the other days as they
// are.
int DayOfWeek(const QDate& d) { return d.dayOfWeek() % 7; }   // Sunday 0

} // namespace

int DrawGlyph(RegionFrames& f, int x, int y, int colour, int code, int size)
{
    // The record holds width, height and bytes per row, then h rows of bits, with the most
    // significant bit leftmost.
    const auto rec = GlyphOf(size, code);
    if (rec.size() < 3)
        return x;
    const int w = rec[0], h = rec[1], perRow = rec[2];
    // A record shorter than its rows claim draws nothing and leaves x unchanged.
    if (rec.size() < std::size_t(3 + h * perRow))
        return x;
    const bool red = colour == 0 || colour == 2;
    const bool green = colour == 1 || colour == 2;
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            // For example, column 10 reads byte 1 of the row with mask 0x20.
            const bool on = rec[std::size_t(3 + row * perRow + col / 8)] & (0x80 >> (col % 8));
            // Clear bits are written too, so the glyph's whole cell replaces what was under it.
            // Colour 2 writes both buffers.
            if (red)
                f.SetBit(f.Red(Buf::Shown), x + col, y + row, on);
            if (green)
                f.SetBit(f.Green(Buf::Shown), x + col, y + row, on);
        }
    }
    // Capping at the region width makes the glyphs that follow start at the edge rather than
    // further off it.
    return x + w > f.W() ? f.W() : x + w;
}

int DigitCount(long long value, int minimum)
{
    int n = 0;
    // Counts the digits of the absolute value; 0 counts none, so `minimum` decides. For example, 5
    // with minimum 2 gives 2, and 12345 with minimum 3 gives 5.
    for (long long v = value < 0 ? -value : value; v > 0; v /= 10)
        ++n;
    return std::max(n, minimum);
}

int DigitAt(long long value, int p)
{
    // A p past the value's digits yields 0, which is what pads numbers with leading zeros.
    long long v = value < 0 ? -value : value;
    for (int i = 0; i < p; ++i)
        v /= 10;
    return int(v % 10);
}

// A time for which wallclock::Seconds gives no value counts as 0.
long long LocalSeconds(const QDateTime& t) { return wallclock::Seconds(t).value_or(0); }

TimeLayout LayoutTime(std::span<const std::uint8_t> head, int w, int h, bool twoColor, int dayOfWeek)
{
    TimeLayout l;
    // Head bytes: 0 display (nonzero stacks the lines), 1 font size, 2 spacing in pixels, 3 to 5
    // styles, 6 to 8 colours, and 9 replaceLocation.
    const int display = Byte(head, 0);
    l.size = Byte(head, 1);
    const int space = Byte(head, 2);
    // A size without metrics falls back to default FontMetrics.
    l.m = MetricsOf(l.size).value_or(FontMetrics{});
    l.date.style = Byte(head, 3);
    l.week.style = Byte(head, 4);
    l.time.style = Byte(head, 5);
    l.date.colour = GlyphColour(Byte(head, 6), twoColor);
    l.week.colour = GlyphColour(Byte(head, 7), twoColor);
    l.time.colour = GlyphColour(Byte(head, 8), twoColor);
    // The date and the week change places only when both are shown.
    const bool swap = Byte(head, 9) != 0 && l.date.On() && l.week.On();

    auto measure = [&](TimeLine& line, int width) {
        line.width = line.On() ? width : 0;
        line.height = line.On() ? l.m.height : 0;
    };
    measure(l.date, DateWidth(l.date.style, l.m));
    measure(l.week, WeekWidth(l.week.style, l.size, l.m, dayOfWeek));
    measure(l.time, TimeWidth(l.time.style, l.m));

    // Lines in their order of appearance; with replaceLocation the week
    // takes the date's place and the date the week's.
    std::array<TimeLine*, 3> order = {&l.date, &l.week, &l.time};
    if (swap)
        std::swap(order[0], order[1]);
    int n = 0;
    for (auto* line : order)
        n += line->On() ? 1 : 0;

    // Stacked layout: the block is as wide as the widest line, and each line is centred in it. For
    // example, a date 60 wide and a time 40 wide, height 8 and space 2, put the time at x 10, y
    // 10, with blockH 18.
    if (display != 0) {
        for (auto* line : order) {
            if (line->On())
                l.blockW = std::max(l.blockW, line->width);
        }
        int y = 0;
        for (auto* line : order) {
            if (!line->On())
                continue;
            line->x = (l.blockW - line->width) >> 1;
            line->y = y;
            y += line->height + space;
        }
        // Removes the space added after the last line.
        l.blockH = n > 0 ? y - space : 0;
    } else {
        // Side-by-side layout: the block is as tall as the tallest line, lines are centred
        // vertically, and x advances by width plus space.
        for (auto* line : order) {
            if (line->On())
                l.blockH = std::max(l.blockH, line->height);
        }
        int x = 0;
        for (auto* line : order) {
            if (!line->On())
                continue;
            line->x = x;
            line->y = (l.blockH - line->height) >> 1;
            x += line->width + space;
        }
        l.blockW = n > 0 ? x - space : 0;
    }
    // Centres the block in the region; for example, w 64 and blockW 60 give originX 2. A block
    // wider than the region gets a negative origin.
    l.originX = (w - l.blockW) >> 1;
    l.originY = (h - l.blockH) >> 1;
    return l;
}

void DrawTime(RegionFrames& f, const TimeLayout& l, const QDateTime& now)
{
    const QDate date = now.date();
    const QTime time = now.time();
    const int size = l.size;
    const int dow = DayOfWeek(date);
    if (l.date.On()) {
        int x = l.originX + l.date.x;
        const int y = l.originY + l.date.y;
        const int c = l.date.colour;
        // Both lambdas advance the shared x, so each piece of the line starts where the previous
        // one ended.
        auto num = [&](long long v, int n) { x = Digits(f, x, y, c, v, n, size); };
        auto glyph = [&](int code) { x = DrawGlyph(f, x, y, c, code, size); };
        switch (l.date.style) {
        case 0: num(date.year(), 4); glyph(kGlyphSlash); num(date.month(), 2); glyph(kGlyphSlash); num(date.day(), 2); break;
        case 1: num(date.month(), 2); glyph(kGlyphSlash); num(date.day(), 2); glyph(kGlyphSlash); num(date.year(), 4); break;
        case 2: num(date.day(), 2); glyph(kGlyphSlash); num(date.month(), 2); glyph(kGlyphSlash); num(date.year(), 4); break;
        case 3:
            // Month abbreviations are consecutive glyph codes, with month 1 at kGlyphMonthAbbrev
            // itself.
            glyph(kGlyphMonthAbbrev + date.month() - 1); glyph(kGlyphSpace); num(date.day(), 2);
            glyph(kGlyphComma); num(date.year(), 4);
            break;
        case 4:
            num(date.day(), 2); glyph(kGlyphSpace); glyph(kGlyphMonthAbbrev + date.month() - 1);
            glyph(kGlyphComma); num(date.year(), 4);
            break;
        case 5:
            num(date.year(), 4); glyph(kGlyphYear); num(date.month(), 2); glyph(kGlyphMonth);
            num(date.day(), 2); glyph(kGlyphDay);
            break;
        case 6: num(date.month(), 2); glyph(kGlyphMonth); num(date.day(), 2); glyph(kGlyphDay); break;
        default: break;
        }
    }
    if (l.week.On()) {
        int x = l.originX + l.week.x;
        const int y = l.originY + l.week.y;
        const int c = l.week.colour;
        switch (l.week.style) {
        case 0:
            // Style 0 draws two week glyphs followed by the day's glyph, found from kGlyphSunday
            // by the Sunday-0 day number.
            x = DrawGlyph(f, x, y, c, kGlyphWeek1, size);
            x = DrawGlyph(f, x, y, c, kGlyphWeek2, size);
            DrawGlyph(f, x, y, c, kGlyphSunday + dow, size);
            break;
        case 1: DrawGlyph(f, x, y, c, kGlyphWeekdayAbbrev + dow, size); break;
        case 2: DrawGlyph(f, x, y, c, kGlyphWeekdayName + dow, size); break;
        case 3: DrawGlyph(f, x, y, c, kGlyphWeekdayTurkish + dow, size); break;
        case 4: DrawGlyph(f, x, y, c, kGlyphWeekdayPersian + dow, size); break;
        default: break;
        }
    }
    if (l.time.On()) {
        int x = l.originX + l.time.x;
        const int y = l.originY + l.time.y;
        const int c = l.time.colour;
        auto num = [&](long long v) { x = Digits(f, x, y, c, v, 2, size); };
        auto glyph = [&](int code) { x = DrawGlyph(f, x, y, c, code, size); };
        // Styles 4 and 5 use the traditional hour glyph and styles 2 and 3 the other; of these,
        // only 2 and 4 go on to seconds.
        const int hourWord = l.time.style >= 4 ? kGlyphHourTraditional : kGlyphHour;
        switch (l.time.style) {
        case 0: num(time.hour()); glyph(kGlyphColon); num(time.minute()); glyph(kGlyphColon); num(time.second()); break;
        case 1: num(time.hour()); glyph(kGlyphColon); num(time.minute()); break;
        case 2: case 4:
            num(time.hour()); glyph(hourWord); num(time.minute()); glyph(kGlyphMinute);
            num(time.second()); glyph(kGlyphSecond);
            break;
        case 3: case 5: num(time.hour()); glyph(hourWord); num(time.minute()); glyph(kGlyphMinute); break;
        default: break;
        }
    }
}

bool ShowsSeconds(const TimeLayout& l)
{
    // These must be the styles whose DrawTime case draws seconds.
    return l.time.style == 0 || l.time.style == 2 || l.time.style == 4;
}

ClockFace ReadClockHead(std::span<const std::uint8_t> head, int w, int h, bool twoColor)
{
    ClockFace face;
    // Head: word 0 is the radius, then a half-width and colour byte pair at bytes 2 to 7 for the
    // hour, minute and second hands in turn.
    face.radius = Word(head, 0);
    // With an even size the centre is the left or upper of the two middle pixels; both 64 and 63
    // give 31.
    face.cx = w % 2 == 0 ? w / 2 - 1 : w / 2;
    face.cy = h % 2 == 0 ? h / 2 - 1 : h / 2;
    static constexpr int percent[] = {60, 75, 90};
    for (std::size_t i = 0; i < 3; ++i) {
        ClockHand& hand = face.hands[i];
        hand.halfWidth = Byte(head, 2 + 2 * i);
        // The + 1 turns GlyphColour's 0, 1, 2 into ClockHand's 1 red, 2 green, 3 both.
        hand.colour = GlyphColour(Byte(head, 3 + 2 * i), twoColor) + 1;
        const int scaled = face.radius * percent[i];
        // Lengths are 60, 75 and 90 percent of the radius, rounded half up. For example, radius 30
        // gives 18, 23 (from 22.5) and 27.
        hand.length = scaled / 100 + (scaled % 100 >= 50 ? 1 : 0);
    }
    return face;
}

void DrawHand(RegionFrames& f, const ClockFace& face, const ClockHand& hand, double a)
{
    // Adding 1.5 pi points angle 0 straight up on a y-down screen, so a growing angle turns
    // clockwise. The + 0.5 rounds the tip to the nearest pixel for positive coordinates.
    const int tipX = int(face.cx + std::cos(1.5 * kPi + a) * hand.length + 0.5);
    const int tipY = int(face.cy + std::sin(1.5 * kPi + a) * hand.length + 0.5);
    // A half-width of 0 draws the hand as a single line.
    if (hand.halfWidth <= 0) {
        f.DrawLine(face.cx, face.cy, tipX, tipY, hand.colour);
        return;
    }
    const int w = hand.halfWidth;
    // The base corners lie at half-width from the centre, perpendicular to the hand on either side
    // (pi + a and 2 pi + a against 1.5 pi + a). The disc then rounds off the hub.
    const int b1x = int(face.cx + std::cos(kPi + a) * w);
    const int b1y = int(face.cy + std::sin(kPi + a) * w);
    const int b2x = int(face.cx + std::cos(2 * kPi + a) * w);
    const int b2y = int(face.cy + std::sin(2 * kPi + a) * w);
    f.FillTriangle(tipX, tipY, b1x, b1y, b2x, b2y, hand.colour);
    f.FillDisc(face.cx, face.cy, w, hand.colour);
}

void DrawClock(RegionFrames& f, const ClockFace& face, const QTime& now)
{
    // Copying first erases the hands of the previous second.
    f.CopyIncomingToShown();
    // The hour angle uses only the whole hour, so the hand jumps by pi / 6 each hour. Hour 15
    // lands where hour 3 does.
    DrawHand(f, face, face.hands[0], now.hour() * kPi / 6);
    DrawHand(f, face, face.hands[1], now.minute() * kPi / 30);
    DrawHand(f, face, face.hands[2], now.second() * kPi / 30);
}

CountHead ReadCountHead(std::span<const std::uint8_t> head, bool twoColor)
{
    CountHead c;
    c.unit = Byte(head, 0);
    c.size = Byte(head, 1);
    c.countColor = GlyphColour(Byte(head, 2), twoColor);
    c.unitColor = GlyphColour(Byte(head, 3), twoColor);
    // Bytes 4 to 7 form a 32-bit big-endian target; going through uint32 keeps it non-negative.
    c.target = (long long)(std::uint32_t(Word(head, 4)) << 16 | std::uint32_t(Word(head, 6)));
    c.posH = Word(head, 8);
    c.posV = Word(head, 10);
    c.lang = Byte(head, 12);
    c.mode = Byte(head, 13);
    return c;
}

std::array<long long, 4> CountAmounts(int unitBits, long long value)
{
    // A negative value is clamped to 0 before the unsigned conversion.
    const auto amounts = dials::CountAmounts(unitBits, std::uint64_t(std::max(value, 0LL)));
    return {amounts[0], amounts[1], amounts[2], amounts[3]};
}

namespace {

struct CountUnit {
    int minDigits;
    int glyph;
    int width;
};

CountUnit UnitOf(std::size_t u, const CountHead& c, const FontMetrics& m)
{
    // lang 2 selects English unit words, lang 1 the traditional hour glyph, and any other value
    // the CJK unit glyphs.
    const bool english = c.lang == 2;
    switch (u) {
    // Days are padded to at least three digits and the other units to two. `width` is the unit
    // glyph's width, used for measuring.
    case 0: return {3, english ? kGlyphDayWord : kGlyphDays, english ? 3 * m.digit : m.cjk};
    case 1:
        if (english)
            return {2, kGlyphHourWord, 4 * m.digit};
        return {2, c.lang == 1 ? kGlyphHourTraditional : kGlyphHour, m.cjk};
    case 2: return {2, english ? kGlyphMinWord : kGlyphMinute, english ? 3 * m.digit : m.cjk};
    default: return {2, english ? kGlyphSecWord : kGlyphSecond, english ? 3 * m.digit : m.cjk};
    }
}

// Integer halving truncates toward zero, so odd leftover widths lean left.
int PlaceX(int pos, int w, int textWidth) { return pos == kCentred ? (w - textWidth) / 2 : pos; }
int PlaceY(int pos, int h, const FontMetrics& m) { return pos == kCentred ? h / 2 - m.height / 2 : pos; }

} // namespace

long long CountValue(const CountHead& c, long long now)
{
    return (long long)(dials::CountedSeconds(c.mode != 0, c.target, now));
}

int SecondsToCountChange(const CountHead& c, long long now, int limit)
{
    // The amounts change only on whole seconds; which second depends on the
    // target and on the smallest unit shown, so look ahead second by second.
    const auto shown = CountAmounts(c.unit, CountValue(c, now));
    // Each candidate second is recomputed from scratch; a limit of 1 or less skips the loop.
    for (int k = 1; k < limit; ++k)
        if (CountAmounts(c.unit, CountValue(c, now + k)) != shown)
            return k;
    // Never less than 1, so callers always wait at least a second.
    return std::max(limit, 1);
}

int CountWidth(const CountHead& c, long long value)
{
    const auto m = MetricsOf(c.size).value_or(FontMetrics{});
    const auto amounts = CountAmounts(c.unit, value);
    // Bits 8, 4, 2, 1 map to indices 0 to 3: days, hours, minutes, seconds.
    static constexpr int bits[] = {8, 4, 2, 1};
    int width = 0;
    bool any = false;
    for (std::size_t u = 0; u < 4; ++u) {
        if (!(c.unit & bits[u]))
            continue;
        const CountUnit unit = UnitOf(u, c, m);
        width += DigitCount(amounts[u], unit.minDigits) * m.digit + m.digit / 2 + unit.width + m.digit / 2;
        any = true;
    }
    return any ? width - m.digit / 2 : 0;
}

void DrawCount(RegionFrames& f, const CountHead& c, long long now)
{
    f.CopyIncomingToShown();
    const auto m = MetricsOf(c.size).value_or(FontMetrics{});
    const long long value = CountValue(c, now);
    const auto amounts = CountAmounts(c.unit, value);
    int x = PlaceX(c.posH, f.W(), CountWidth(c, value));
    const int y = PlaceY(c.posV, f.H(), m);
    static constexpr int bits[] = {8, 4, 2, 1};
    bool first = true;
    for (std::size_t u = 0; u < 4; ++u) {
        if (!(c.unit & bits[u]))
            continue;
        const CountUnit unit = UnitOf(u, c, m);
        // The gap goes before every unit except the first, matching CountWidth's arithmetic.
        if (!first)
            x += m.digit / 2;
        first = false;
        x = Digits(f, x, y, c.countColor, amounts[u], DigitCount(amounts[u], unit.minDigits), c.size);
        x += m.digit / 2;
        x = DrawGlyph(f, x, y, c.unitColor, unit.glyph, c.size);
    }
}

TempHead ReadTempHead(std::span<const std::uint8_t> head, bool twoColor)
{
    TempHead t;
    t.unit = Byte(head, 0);
    t.size = Byte(head, 1);
    t.countColor = GlyphColour(Byte(head, 2), twoColor);
    t.unitColor = GlyphColour(Byte(head, 3), twoColor);
    t.posH = Word(head, 4);
    t.posV = Word(head, 6);
    // For example, 0x85 gives −5 and 0x05 gives 5.
    const int correction = Byte(head, 8);   // sign and magnitude
    t.correction = correction & 0x80 ? -(correction & 0x7F) : correction;
    return t;
}

void DrawTemperature(RegionFrames& f, const TempHead& t)
{
    f.CopyIncomingToShown();
    const auto m = MetricsOf(t.size).value_or(FontMetrics{});
    const int value = dials::SampleTemperature(t.unit != 0, t.correction);
    // Centring assumes two digits and one unit glyph, so a minus sign or a third digit extends to
    // the right.
    int x = PlaceX(t.posH, f.W(), 2 * m.digit + m.cjk);
    const int y = PlaceY(t.posV, f.H(), m);
    if (value < 0)
        x = DrawGlyph(f, x, y, t.countColor, kGlyphMinus, t.size);
    // Digits draws the absolute value; the sign comes from the minus glyph above, so −3 shows as
    // "-03".
    x = Digits(f, x, y, t.countColor, value, DigitCount(value, 2), t.size);
    DrawGlyph(f, x, y, t.unitColor, t.unit == 0 ? kGlyphCelsius : kGlyphFahrenheit, t.size);
}

} // namespace preview
