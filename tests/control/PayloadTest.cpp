// Request data of the brightness and on/off schedules, and the time-of-day
// conversions of their pickers.
#include "comm/control/ControlPayload.h"

#include <gtest/gtest.h>

#include <vector>

using namespace control;

namespace {

// Copies the fixed-size result of Bytes() into a vector so it compares with, and prints like, the
// expected bytes.
template <std::size_t N>
std::vector<std::uint8_t> V(const std::array<std::uint8_t, N>& a)
{
    return {a.begin(), a.end()};
}

// Seconds since midnight, computed by the code's own conversion; for example, At(6, 0) is 21600.
std::uint32_t At(int h, int m, int s = 0)
{
    return SecondsOfDay(QTime(h, m, s));
}

} // namespace

// Each schedule is seventeen bytes: the mode (Default 0, Automatic 1, Custom 2 in these cases),
// the level, three use flags as 0 or 1, three step levels, then three times of three bytes each,
// most significant first. For example, 12:00 is 43200, sent as 0x00 0xA8 0xC0.
TEST(ControlPayload, BrightnessScheduleBytes)
{
    struct Case {
        const char* name;
        BrightnessSchedule schedule;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"default mode, steps unused but carried",
         {LumiDefault, 49, {false, false, false}, {10, 20, 30}, {At(6, 0), At(12, 0), At(18, 0)}},
         {0x00, 0x31, 0x00, 0x00, 0x00, 0x0A, 0x14, 0x1E, 0x00, 0x54, 0x60, 0x00, 0xA8, 0xC0, 0x00, 0xFD, 0x20}},
        {"custom mode with the middle step off",
         {LumiCustom, 0, {true, false, true}, {49, 1, 0}, {0, At(23, 59, 59), At(0, 0, 1)}},
         {0x02, 0x00, 0x01, 0x00, 0x01, 0x31, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x51, 0x7F, 0x00, 0x00, 0x01}},
        {"automatic mode still carries the bars and pickers",
         {LumiAutomatic, 7, {true, true, true}, {3, 4, 5}, {At(1, 0), At(2, 0), At(3, 0)}},
         {0x01, 0x07, 0x01, 0x01, 0x01, 0x03, 0x04, 0x05, 0x00, 0x0E, 0x10, 0x00, 0x1C, 0x20, 0x00, 0x2A, 0x30}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(V(c.schedule.Bytes()), c.bytes) << c.name;
}

// Each schedule is seven bytes: the on time and the off time as three bytes each, most significant
// first, then 1 or 0 for in use. For example, 23:59:59 is 86399, sent as 0x01 0x51 0x7F.
TEST(ControlPayload, OnOffScheduleBytes)
{
    struct Case {
        const char* name;
        OnOffSchedule schedule;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"in use 06:00 to 22:00", {At(6, 0), At(22, 0), true}, {0x00, 0x54, 0x60, 0x01, 0x35, 0x60, 0x01}},
        {"same times, not in use", {At(6, 0), At(22, 0), false}, {0x00, 0x54, 0x60, 0x01, 0x35, 0x60, 0x00}},
        {"off before on is sent as it is", {At(22, 0), At(6, 0), true}, {0x01, 0x35, 0x60, 0x00, 0x54, 0x60, 0x01}},
        {"midnight and the last second", {0, At(23, 59, 59), true}, {0x00, 0x00, 0x00, 0x01, 0x51, 0x7F, 0x01}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(V(c.schedule.Bytes()), c.bytes) << c.name;
}

TEST(ControlPayload, SecondsOfDayIsExactForEverySecondAndWrapsAtOneDay)
{
    // Every whole second of the day survives the trip picker -> seconds -> picker.
    for (std::uint32_t s = 0; s < kSecondsPerDay; ++s) {
        const QTime t = TimeOfDay(s);
        // ASSERT stops at the first mismatch instead of reporting thousands of failures.
        ASSERT_EQ(SecondsOfDay(t), s) << t.toString().toStdString();
    }
    EXPECT_EQ(SecondsOfDay(QTime(12, 0, 0, 999)), 43200u) << "milliseconds are truncated";
    EXPECT_EQ(SecondsOfDay(QTime()), 0u) << "an invalid time counts as midnight";
    // Stored values beyond one day show as their time of day.
    EXPECT_EQ(TimeOfDay(kSecondsPerDay), QTime(0, 0));
    EXPECT_EQ(TimeOfDay(kSecondsPerDay + 3600), QTime(1, 0));
    // 0xFFFFFFFF leaves 23295 after division by 86400, so it shows as 06:28:15.
    EXPECT_EQ(TimeOfDay(0xFFFFFFFFu), QTime(0, 0).addSecs(int(0xFFFFFFFFu % kSecondsPerDay)));
}

// All three cases fit the rule (level + 1) × 2 percent.
TEST(ControlPayload, LevelTexts)
{
    EXPECT_EQ(LevelText(0), QStringLiteral("2%"));
    EXPECT_EQ(LevelText(24), QStringLiteral("50%"));
    EXPECT_EQ(LevelText(49), QStringLiteral("100%"));
}
