// Times of day as the documents keep them: whole seconds since midnight.
#pragma once

#include <QTime>

#include <cstdint>

namespace frames {

// A picker's time as seconds of the day (fraction dropped), 0..86399.
inline std::uint32_t SecondsOfDay(QTime time)
{
    return time.isValid() ? std::uint32_t(time.msecsSinceStartOfDay() / 1000) % 86400u : 0u;
}

// Stored seconds as a time of day; whole days beyond the first are dropped.
inline QTime TimeOfDay(std::uint32_t seconds) { return QTime(0, 0).addSecs(int(seconds % 86400u)); }

}  // namespace frames
