// Request data of the controller settings that travel in both protocols with
// the same layout: the brightness schedule (command 2) and the daily on/off
// schedule (command 3), plus the time-of-day conversions their pickers need.
#pragma once

#include <QString>
#include <QTime>

#include <array>
#include <cstdint>
#include <span>

namespace control {

inline constexpr std::uint32_t kSecondsPerDay = 86400;
inline constexpr int kMaxLevel = 49;  // brightness levels 0..49, 49 = full

// A picker's time of day in whole seconds since midnight, modulo one day.
// Counted in integers: a fraction of a day multiplied back by 86400 in floating
// point can land a hair below the whole second and lose it when truncated.
std::uint32_t SecondsOfDay(const QTime& time);
// The time of day that `seconds` since midnight stands for (modulo one day).
QTime TimeOfDay(std::uint32_t seconds);

// Bits 23-16, 15-8, 7-0 of `value`.
void Put24BE(std::span<std::uint8_t, 3> out, std::uint32_t value);

// A brightness level as shown: (level + 1) x 2 followed by "%".
QString LevelText(int level);

enum BrightnessMode : std::uint8_t { LumiDefault = 0, LumiAutomatic = 1, LumiCustom = 2 };

struct BrightnessSchedule {
    std::uint8_t mode = LumiDefault;
    std::uint8_t defLevel = kMaxLevel;
    std::array<bool, 3> use{};
    std::array<std::uint8_t, 3> level{};
    std::array<std::uint32_t, 3> time{};  // seconds since midnight

    static constexpr std::size_t kSize = 17;
    std::array<std::uint8_t, kSize> Bytes() const;
};

struct OnOffSchedule {
    std::uint32_t start = 21600;  // power on, seconds since midnight
    std::uint32_t stop = 79200;   // power off
    bool use = false;

    static constexpr std::size_t kSize = 7;
    std::array<std::uint8_t, kSize> Bytes() const;
};

// Screen test codes: seven patterns and the code that ends the test.
inline constexpr std::array<std::uint16_t, 8> kTestCodes{0, 1, 2, 3, 4, 5, 6, 255};
inline constexpr std::uint16_t kQuitTestCode = 255;

} // namespace control
