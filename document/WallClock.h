// The controller's clock counts seconds from 1970-01-01 00:00 on the wall
// clock of its place, with no time zone. One rule turns a moment into those
// seconds for every path that sets or shows the clock: the serial and
// Ethernet clock setting, the USB clock file, the count-down of the image and
// of the preview. The second is the one begun, as clocks show it: 18:10:51.999
// is 18:10:51, never 18:10:52.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstdint>
#include <optional>

namespace wallclock {

// Seconds from 1970-01-01 00:00 to `date` `time` (both wall-clock readings),
// rounded down to the second begun; nullopt for an invalid date or time.
std::optional<std::int64_t> Seconds(const QDate& date, const QTime& time);

// The same for the wall clock `t` shows in its own time zone (the caller
// passes the local time: QDateTime::currentDateTime(), or a clock that
// stands for the controller's zone).
std::optional<std::int64_t> Seconds(const QDateTime& t);

// Seconds(t) held within the clock's unsigned 32 bits; 0 for an invalid time.
std::uint32_t Seconds32(const QDateTime& t);

} // namespace wallclock
