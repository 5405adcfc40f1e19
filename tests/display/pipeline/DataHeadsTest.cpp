/*
 * Checks the fixed-size heads that come before a region's data. Each head function reads region
 * attributes by name through an AttributeReader and packs them into HeadBytes, with multi-byte
 * values big-endian. Attrs supplies a reader over a map that answers 0 for any name it lacks. Head
 * spells out the expected leading bytes and leaves the rest zero, and ExpectHeads compares each
 * built head with its expectation under a named trace. The cases pin down how hidden parts,
 * centring, clamping, signs and frame counts are encoded.
 */
#include "display/pipeline/DataHeads.h"

#include <QMap>

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

namespace {

using pipeline::HeadBytes;

struct Attrs {
    QMap<QString, std::int32_t> values;
    Attrs(std::initializer_list<std::pair<const char*, std::int32_t>> list)
    {
        for (const auto& [name, value] : list)
            values.insert(QString::fromLatin1(name), value);
    }
    pipeline::AttributeReader Reader() const
    {
        // The lambda captures this, so the Attrs must outlive every call of the reader; each
        // temporary Attrs below lives until the end of the full expression that uses it.
        return [this](const QString& name) { return values.value(name, 0); };
    }
};

// A head written as the expected bytes of its leading part; the rest is zero.
HeadBytes Head(std::initializer_list<int> leading)
{
    // Value-initialised so that bytes past the leading list are zero; the list must not be longer
    // than HeadBytes.
    HeadBytes h{};
    int i = 0;
    for (int b : leading)
        h[i++] = std::uint8_t(b);
    return h;
}

struct HeadCase {
    const char* name;
    HeadBytes actual;
    HeadBytes expected;
};

void ExpectHeads(const std::vector<HeadCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(DataHeads, TimeHeadHidesPartsWith255AndZeroColour)
{
    // The expected layout is display, size and space, then the date, week and time styles, then
    // their three colours, then replaceLocation.
    const Attrs all{{"display", 1}, {"size", 2}, {"space", 3}, {"showDate", 1}, {"dateStyle", 4},
                    {"showWeek", 1}, {"weekStyle", 5}, {"showTime", 1}, {"timeStyle", 6},
                    {"dateColor", 1}, {"weekColor", 2}, {"timeColor", 7}, {"replaceLocation", 9}};
    const Attrs noDate{{"showDate", 0}, {"dateStyle", 4}, {"dateColor", 2},
                       {"showWeek", 1}, {"weekStyle", 0}, {"weekColor", 1},
                       {"showTime", 1}, {"timeStyle", 2}, {"timeColor", 0}};
    const Attrs nothingShown{{"dateStyle", 3}, {"weekStyle", 3}, {"timeStyle", 3},
                             {"dateColor", 1}, {"weekColor", 1}, {"timeColor", 1}};
    // A part whose show flag is 0 gets style 255 and colour 0 whatever its own attributes say,
    // while a shown part keeps its values even when they are 0. Byte fields keep only the low 8
    // bits, so 0x1234 becomes 0x34.
    ExpectHeads({
        {"everything shown", pipeline::TimeHead(all.Reader()), Head({1, 2, 3, 4, 5, 6, 1, 2, 7, 9})},
        {"date hidden", pipeline::TimeHead(noDate.Reader()), Head({0, 0, 0, 255, 0, 2, 0, 1, 0, 0})},
        {"all hidden", pipeline::TimeHead(nothingShown.Reader()), Head({0, 0, 0, 255, 255, 255, 0, 0, 0, 0})},
        {"byte fields keep the low 8 bits", pipeline::TimeHead(Attrs{{"display", 0x1234}}.Reader()),
         Head({0x34, 0, 0, 255, 255, 255})},
    });
}

TEST(DataHeads, ClockHeadCarriesDialRadiusAndHands)
{
    // Every case fits a first two bytes of e = min(width, height) − 2 × HourRadius, giving e/2 − 1
    // for even e, e/2 for odd e and 0 when e is negative. For example, 96×64 with radius 2 gives e
    // = 60 and 29 (0x1D), and 1024×1025 gives e = 1024 and 511 (0x01FF). The hand sizes and
    // colours follow, in hour, minute, second order.
    const Attrs hands{{"HourRadius", 2}, {"HourHand", 3}, {"hourHandColor", 0}, {"MinuteHand", 2},
                      {"minuteHandColor", 1}, {"SecondHand", 0}, {"secondHandColor", 2}};
    ExpectHeads({
        {"96x64, hour radius 2", pipeline::ClockHead(hands.Reader(), 96, 64), Head({0x00, 0x1D, 3, 0, 2, 1, 0, 2})},
        {"65x65, odd e", pipeline::ClockHead(Attrs{}.Reader(), 65, 65), Head({0, 32})},
        {"64x48, hour radius 1", pipeline::ClockHead(Attrs{{"HourRadius", 1}}.Reader(), 64, 48), Head({0, 22})},
        {"marks wider than the region", pipeline::ClockHead(Attrs{{"HourRadius", 40}}.Reader(), 16, 16), Head({0, 0})},
        {"large dial", pipeline::ClockHead(Attrs{}.Reader(), 1024, 1025), Head({0x01, 0xFF})},
    });
}

TEST(DataHeads, CountDownHeadCentresAndClampsPositions)
{
    // The expected layout is Unit, FontSize, CountColor and UnitColor, then TargetTime as four
    // big-endian bytes, PosH and PosV as two bytes each, then dispLang and CountMode.
    const Attrs full{{"Unit", 15}, {"FontSize", 2}, {"CountColor", 1}, {"UnitColor", 2},
                     {"TargetTime", std::int32_t(0x8765'4321u)}, {"PosH", 0x0102}, {"PosV", 7},
                     {"dispLang", 2}, {"CountMode", 1}};
    // A non-zero PosHMiddle or PosVMiddle writes 0xFFFF for that position and ignores the position
    // itself.
    const Attrs centred{{"PosH", 300}, {"PosHMiddle", 1}, {"PosV", 12}, {"PosVMiddle", 5}};
    const Attrs outside{{"PosH", -5}, {"PosV", -1}};
    // Positions above 0xFFFE are clamped to 0xFFFE so they cannot be read as the centring marker;
    // both 70000 and 0xFFFF give 0xFFFE.
    const Attrs huge{{"PosH", 70000}, {"PosV", 0xFFFF}};
    ExpectHeads({
        {"every field", pipeline::CountDownHead(full.Reader()),
         Head({15, 2, 1, 2, 0x87, 0x65, 0x43, 0x21, 0x01, 0x02, 0x00, 0x07, 2, 1})},
        {"centred", pipeline::CountDownHead(centred.Reader()),
         Head({0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
        // A negative position must not turn into the centring marker 0xFFFF.
        {"negative positions", pipeline::CountDownHead(outside.Reader()), Head({})},
        {"positions beyond 16 bits", pipeline::CountDownHead(huge.Reader()),
         Head({0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0xFE})},
    });
}

TEST(DataHeads, TemperatureHeadWritesSignAndMagnitude)
{
    struct Case {
        std::int32_t adjust;
        int byte8;
    };
    // Byte 8 is sign and magnitude: bit 7 is set for a negative value and the magnitude is clamped
    // to 127. So −3 gives 0x83, −200 gives 0xFF, and the smallest int32 also gives 0xFF.
    for (const Case c : {Case{-3, 0x83}, Case{5, 0x05}, Case{0, 0x00}, Case{-127, 0xFF}, Case{127, 0x7F},
                         Case{-200, 0xFF}, Case{200, 0x7F}, Case{std::numeric_limits<std::int32_t>::min(), 0xFF}}) {
        SCOPED_TRACE(c.adjust);
        const Attrs a{{"TempUnit", 1}, {"FontSize", 1}, {"CountColor", 2}, {"UnitColor", 0},
                      {"PosH", 10}, {"PosV", 3}, {"PosVMiddle", 1}, {"TempAdjust", c.adjust}};
        // PosH 10 fills bytes 4–5 as 0x00 0x0A, and PosVMiddle turns bytes 6–7 into 0xFFFF.
        EXPECT_EQ(pipeline::TemperatureHead(a.Reader()), Head({1, 1, 2, 0, 0, 10, 0xFF, 0xFF, c.byte8}));
    }
}

TEST(DataHeads, ItemHeadCarriesFramesAndAnimationFlag)
{
    // The expected layout is two bytes, two big-endian 16-bit values, one byte, the frame count as
    // a big-endian value in bytes 7–8, and the animation flag in byte 9.
    pipeline::ItemHeadFields gif{201, 7, 0x1234, 300, 9, 3, true};
    pipeline::ItemHeadFields page{0, 1, 30, 20, 3, 1, false};
    // A GIF with only one frame gets flag 0, so the flag needs both the true field and more than
    // one frame.
    pipeline::ItemHeadFields singleGif{5, 5, 1, 1, 1, 1, true};
    ExpectHeads({
        {"3-frame GIF", pipeline::ItemHead(gif), Head({201, 7, 0x12, 0x34, 0x01, 0x2C, 9, 0, 3, 1})},
        {"1-page file", pipeline::ItemHead(page), Head({0, 1, 0, 30, 0, 20, 3, 0, 1, 0})},
        {"still GIF is no animation", pipeline::ItemHead(singleGif), Head({5, 5, 0, 1, 0, 1, 1, 0, 1, 0})},
    });
}

TEST(DataHeads, GifPathsAreRecognisedWithoutRegardToCase)
{
    // Only the extension counts, compared without case; a folder named gif does not count, nor
    // does a name that ends in gif without a dot.
    EXPECT_TRUE(pipeline::IsGifPath(QStringLiteral("/a/b/anim.gif")));
    EXPECT_TRUE(pipeline::IsGifPath(QStringLiteral("/a/b/ANIM.GIF")));
    EXPECT_FALSE(pipeline::IsGifPath(QStringLiteral("/a/gif/anim.png")));
    EXPECT_FALSE(pipeline::IsGifPath(QStringLiteral("/a/b/giff")));
}

} // namespace
