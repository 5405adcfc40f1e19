#include "display/dials/ShownValues.h"

#include <algorithm>

namespace dials {

namespace {

constexpr std::array<int, 4> kUnitBits{8, 4, 2, 1};
constexpr std::array<std::uint64_t, 4> kUnitSeconds{86400, 3600, 60, 1};

const std::array<const char*, 7> kWeekShort{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const std::array<const char*, 7> kWeekLong{"Sunday", "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
// Turkish day names; Friday and Saturday fill the 4 and 9 cells reserved for them.
const std::array<const char*, 7> kWeekTurkish{"Pazar", "Pazartesi", "Sali", "Carsamba",
                                              "Persembe", "Cuma", "Cumartesi"};
const std::array<const char16_t*, 7> kWeekPersian{
    u"\u06CC\u06A9\u0634\u0646\u0628\u0647",                  // Sunday
    u"\u062F\u0648\u0634\u0646\u0628\u0647",                  // Monday
    u"\u0633\u0647 \u0634\u0646\u0628\u0647",                 // Tuesday
    u"\u0686\u0647\u0627\u0631\u0634\u0646\u0628\u0647",      // Wednesday
    u"\u067E\u0646\u062C \u0634\u0646\u0628\u0647",           // Thursday
    u"\u062C\u0645\u0639\u0647",                              // Friday
    u"\u0634\u0646\u0628\u0647",                              // Saturday
};
// Widths of the Persian names in LEDs, Sunday to Saturday, by size.
constexpr int kPersianWidths[3][7] = {{18, 19, 22, 27, 23, 16, 12},
                                      {26, 27, 33, 39, 34, 22, 18},
                                      {33, 34, 42, 48, 43, 26, 23}};

}  // namespace

std::uint64_t CountedSeconds(bool countUp, std::int64_t target, std::int64_t now)
{
    const std::int64_t span = countUp ? now - target : target - now;
    return span > 0 ? std::uint64_t(span) : 0;
}

std::array<std::uint32_t, 4> CountAmounts(int unitBits, std::uint64_t seconds)
{
    std::array<std::uint32_t, 4> amounts{};
    std::uint64_t smallest = 0;
    for (std::size_t u = 0; u < 4; ++u)
        if (unitBits & kUnitBits[u])
            smallest = kUnitSeconds[u];
    if (smallest == 0)
        return amounts;
    // 64 bits: rounding up the top of the 32-bit range does not wrap.
    const std::uint64_t v = (seconds + smallest - 1) / smallest * smallest;
    std::uint64_t larger = 0;   // seconds of the next larger shown unit; 0: none yet
    for (std::size_t u = 0; u < 4; ++u) {
        if (!(unitBits & kUnitBits[u]))
            continue;
        amounts[u] = std::uint32_t((larger ? v % larger : v) / kUnitSeconds[u]);
        larger = kUnitSeconds[u];
    }
    return amounts;
}

QString WeekdayName(int weekStyle, int dayOfWeek)
{
    const auto day = std::size_t(std::clamp(dayOfWeek, 0, 6));
    switch (weekStyle) {
    case 1: return QLatin1String(kWeekShort[day]);
    case 2: return QLatin1String(kWeekLong[day]);
    case 3: return QLatin1String(kWeekTurkish[day]);
    case 4: return QString::fromUtf16(kWeekPersian[day]);
    default: return {};
    }
}

bool WeekdayNameIsRun(int weekStyle)
{
    return weekStyle == 4;
}

int WeekdayRunWidth(int sizeIndex, int dayOfWeek)
{
    return kPersianWidths[std::clamp(sizeIndex, 0, 2)][std::clamp(dayOfWeek, 0, 6)];
}

int SampleTemperature(bool fahrenheit, int correction)
{
    // The region head carries the correction as sign and magnitude in one
    // byte, so the controller never applies more than 127 either way.
    return (fahrenheit ? 61 : 16) + std::clamp(correction, -127, 127);
}

}  // namespace dials
