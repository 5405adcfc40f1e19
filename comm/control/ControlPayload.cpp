/*
 * Converts picker times to seconds of the day and back, and lays out the brightness and on/off
 * schedules as fixed byte records with 24-bit big-endian times.
 */
#include "comm/control/ControlPayload.h"

namespace control {

std::uint32_t SecondsOfDay(const QTime& time)
{
    if (!time.isValid())
        return 0;
    // Milliseconds are truncated, so 13:30:15.900 gives 48615. An invalid time gives 0.
    return std::uint32_t(time.msecsSinceStartOfDay() / 1000) % kSecondsPerDay;
}

QTime TimeOfDay(std::uint32_t seconds)
{
    // For example, 90000 seconds wraps to 3600, which is 01:00.
    return QTime(0, 0).addSecs(int(seconds % kSecondsPerDay));
}

void Put24BE(std::span<std::uint8_t, 3> out, std::uint32_t value)
{
    // Bits above 23 are dropped. For example, 0x01234567 is written as 23 45 67.
    out[0] = std::uint8_t(value >> 16);
    out[1] = std::uint8_t(value >> 8);
    out[2] = std::uint8_t(value);
}

QString LevelText(int level)
{
    // Level 0 shows "2%" and level 49 shows "100%".
    return QString::number((level + 1) * 2) + QLatin1Char('%');
}

std::array<std::uint8_t, BrightnessSchedule::kSize> BrightnessSchedule::Bytes() const
{
    // The 17-byte layout is: mode, default level, three use flags at bytes 2-4, three levels at
    // bytes 5-7, then three 3-byte times from byte 8.
    std::array<std::uint8_t, kSize> b{};
    b[0] = mode;
    b[1] = defLevel;
    for (std::size_t i = 0; i < 3; ++i) {
        b[2 + i] = use[i] ? 1 : 0;
        b[5 + i] = level[i];
        Put24BE(std::span<std::uint8_t, 3>(b.data() + 8 + 3 * i, 3), time[i]);
    }
    return b;
}

std::array<std::uint8_t, OnOffSchedule::kSize> OnOffSchedule::Bytes() const
{
    // The 7-byte layout is: start at bytes 0-2, stop at bytes 3-5, then the use flag.
    std::array<std::uint8_t, kSize> b{};
    Put24BE(std::span<std::uint8_t, 3>(b.data(), 3), start);
    Put24BE(std::span<std::uint8_t, 3>(b.data() + 3, 3), stop);
    b[6] = use ? 1 : 0;
    return b;
}

} // namespace control
