/*
 * Turns wall-clock dates and times into seconds since 1970-01-01 by plain day arithmetic, with no
 * time zone, then holds the result within 32 bits.
 */
#include "document/WallClock.h"

#include <algorithm>

namespace wallclock {

std::optional<std::int64_t> Seconds(const QDate& date, const QTime& time)
{
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Example: 1969-12-31 23:59:58.500 is -1500 ms, which floors to -2.
    const std::int64_t ms = QDate(1970, 1, 1).daysTo(date) * 86400000 + time.msecsSinceStartOfDay();
    // Floor, before 1970 as after.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

std::optional<std::int64_t> Seconds(const QDateTime& t)
{
    if (!t.isValid())
        return std::nullopt;
    return Seconds(t.date(), t.time());
}

std::uint32_t Seconds32(const QDateTime& t)
{
    const std::int64_t s = Seconds(t).value_or(0);
    // A time before 1970 becomes 0; a time beyond 4294967295 stops there.
    return std::uint32_t(std::clamp<std::int64_t>(s, 0, 0xFFFFFFFFll));
}

} // namespace wallclock
