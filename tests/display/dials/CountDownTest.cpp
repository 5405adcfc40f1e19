/*
 * Tests the count-down dial: digit counting, laying out count units from a target time and a "now"
 * in local seconds, converting a date-time to local wall-clock seconds, drawing the count box
 * clipped into a region, the temperature readout and the background page. LayOutCount turns
 * attributes and a time into unit texts, glyphs and a box width. DrawCountBox paints that layout,
 * and DrawCountDown places it in a region. RenderCountDown takes its "now" from an injected clock,
 * passes it through LocalSeconds and writes one frame to the display stream.
 */
#include "display/dials/CountDown.h"

#include "display/dials/Glyphs.h"
#include "display/richtext/RichContent.h"

#include "tests/display/dials/DialTestSupport.h"

#include <QTimeZone>

namespace {

using dialtest::Attrs;
using dialtest::Lit;

TEST(DigitCount, DigitsAndMinimum)
{
    // The digit count is the larger of the value's decimal length and the minimum. Zero with
    // minimum 0 counts as 0 digits, and the largest 32-bit value needs 10.
    const struct {
        std::uint32_t value;
        int minimum, digits;
    } cases[] = {{0, 0, 0}, {0, 2, 2}, {7, 2, 2}, {123, 3, 3}, {1234, 3, 4}, {4294967295u, 0, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(dials::DigitCount(c.value, c.minimum), c.digits) << c.value;
}

TEST(LayOutCount, UnitsValuesAndBoxWidth)
{
    // The target is placed well past zero so that "now" can sit both before and after it without
    // unsigned wrap.
    const std::uint32_t T = 1'000'000'000;
    const std::uint32_t left = 86400 + 5 * 3600 + 1800;  // 1 day 5 h 30 min
    const struct {
        const char* what;
        dials::AttributeReader attr;
        std::uint32_t now;
        QStringList texts;
        int boxWidth;
    } cases[] = {
        {"days and hours, hours rounded up", Attrs({{"TargetTime", int(T)}, {"Unit", 12}}), T - left,
         {"001", "06"}, 6 * 5 + 12 + 12 + 3 * 3},
        {"target passed, counting down", Attrs({{"TargetTime", int(T)}, {"Unit", 15}}), T + 50,
         {"000", "00", "00", "00"}, 6 * 9 + 4 * 12 + 7 * 3},
        {"no unit", Attrs({{"TargetTime", int(T)}, {"Unit", 0}}), T - left, {}, 0},
        {"counting up", Attrs({{"TargetTime", int(T)}, {"Unit", 3}, {"CountMode", 1}}), T + 125,
         {"02", "05"}, 6 * 4 + 24 + 3 * 3},
        {"before the start, counting up", Attrs({{"TargetTime", int(T)}, {"Unit", 1}, {"CountMode", 1}}), T - 9,
         {"00"}, 12 + 12 + 3},
        {"minutes alone round up", Attrs({{"TargetTime", int(T)}, {"Unit", 2}}), T - 90, {"02"}, 12 + 12 + 3},
        {"hours and seconds: seconds take the rest of the hour",
         Attrs({{"TargetTime", int(T)}, {"Unit", 5}}), T - 3725, {"01", "125"}, 6 * 5 + 24 + 9},
        {"many days widen the box", Attrs({{"TargetTime", int(T)}, {"Unit", 8}}), T - 1234 * 86400,
         {"1234"}, 6 * 4 + 12 + 3},
        {"English words", Attrs({{"TargetTime", int(T)}, {"Unit", 15}, {"dispLang", 2}, {"FontSize", 1}}), T - 61,
         {"000", "00", "01", "01"}, 8 * 9 + (3 + 4 + 3 + 3) * 8 + 7 * 4},
    };
    // Each expected width adds digit widths, unit glyph or word widths, and 2n−1 gaps for n units.
    // For days and hours that is 5 digits × 6 + 2 glyphs × 12 + 3 gaps × 3.
    for (const auto& c : cases) {
        const auto layout = dials::LayOutCount(c.attr, c.now);
        QStringList texts;
        for (const auto& u : layout.units)
            texts << u.text;
        EXPECT_EQ(texts, c.texts) << c.what;
        EXPECT_EQ(layout.boxWidth, c.boxWidth) << c.what;
    }
}

// The smallest shown unit is rounded up; when that makes it reach its limit
// it carries into the next larger shown unit instead of showing "60 Min".
TEST(LayOutCount, RoundedUpUnitCarriesIntoTheLargerOne)
{
    // The Unit bits are 1 seconds, 2 minutes, 4 hours and 8 days. So 6 is hours and minutes, 10 is
    // days and minutes, and 14 is days, hours and minutes.
    const std::uint32_t T = 2'000'000'000;
    constexpr std::uint32_t day = 86400, hour = 3600, min = 60;
    const struct {
        const char* what;
        int unitBits;
        std::uint32_t left;
        QStringList texts;
    } cases[] = {
        {"hours and minutes at 20:59:30", 6, 20 * hour + 59 * min + 30, {"21", "00"}},
        {"hours and minutes on a whole minute", 6, 20 * hour + 59 * min, {"20", "59"}},
        {"hours and minutes at 20:58:30", 6, 20 * hour + 58 * min + 30, {"20", "59"}},
        {"days and hours at 2 days 23:10", 12, 2 * day + 23 * hour + 10 * min, {"003", "00"}},
        {"days and minutes, no hours, carrying", 10, 2 * day + 23 * hour + 59 * min + 1, {"003", "00"}},
        {"days and minutes, no hours, minutes take the rest of the day", 10, 2 * day + 5 * hour + 10 * min + 30,
         {"002", "311"}},
        {"days, hours and minutes carry through two units", 14, 23 * hour + 59 * min + 1, {"001", "00", "00"}},
        {"hours and seconds: seconds are exact", 5, 20 * hour + 3599, {"20", "3599"}},
        {"minutes alone have nothing to carry into", 2, 59 * min + 30, {"60"}},
    };
    for (const auto& c : cases) {
        // A shown unit absorbs every larger unit that is not shown. With days and minutes, 5 h 10
        // min 30 s becomes 310.5 minutes, which rounds up to 311.
        const auto layout = dials::LayOutCount(Attrs({{"TargetTime", int(T)}, {"Unit", c.unitBits}}), T - c.left);
        QStringList texts;
        for (const auto& u : layout.units)
            texts << u.text;
        EXPECT_EQ(texts, c.texts) << c.what;
    }

    // Counting up to the end of the clock's range: rounding up must not wrap.
    const auto top = dials::LayOutCount(Attrs({{"TargetTime", 0}, {"Unit", 12}, {"CountMode", 1}}), 4294967295u);
    // Counting up from 0 to 4294967295 gives 49710 whole days, 4294944000 s. The remaining 23295 s
    // is about 6.47 hours, which rounds up to 7. The result must come out without overflowing.
    ASSERT_EQ(top.units.size(), 2u);
    EXPECT_EQ(top.units[0].text, QStringLiteral("49710"));
    EXPECT_EQ(top.units[1].text, QStringLiteral("07"));
}

TEST(LayOutCount, UnitGlyphsByLanguage)
{
    const struct {
        int lang;
        std::vector<int> glyphs;
    } cases[] = {
        {0, {dials::GlyphDays, dials::GlyphHour, dials::GlyphMinute, dials::GlyphSecond}},
        {1, {dials::GlyphDays, dials::GlyphHourTraditional, dials::GlyphMinute, dials::GlyphSecond}},
        {2, {-1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        // Language 2 gives -1 for every unit, meaning no glyph; the "English words" layout case
        // shows the text width counted instead. Language 1 swaps in the traditional hour glyph.
        const auto layout = dials::LayOutCount(Attrs({{"Unit", 15}, {"dispLang", c.lang}}), 0);
        std::vector<int> glyphs;
        for (const auto& u : layout.units)
            glyphs.push_back(u.glyph);
        EXPECT_EQ(glyphs, c.glyphs) << c.lang;
    }
}

// The count runs on the wall clock of the controller's local time: the same
// instant seen in another time zone gives another count.
TEST(LocalSeconds, WallClockOfTheInjectedTimeZone)
{
    // A fixed UTC+8 offset zone. LocalSeconds reads the wall-clock time as if it were UTC, so noon
    // there maps to UTC noon's epoch seconds.
    const QDateTime noonShanghai(QDate(2024, 3, 1), QTime(12, 0, 0), QTimeZone(8 * 3600));
    const std::uint32_t noon = std::uint32_t(QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC).toSecsSinceEpoch());
    EXPECT_EQ(dials::LocalSeconds(noonShanghai), noon);
    EXPECT_EQ(dials::LocalSeconds(noonShanghai.toUTC()), noon - 8 * 3600);
    // Milliseconds are truncated, never rounded, so 999 ms past noon still counts as noon.
    EXPECT_EQ(dials::LocalSeconds(noonShanghai.addMSecs(999)), noon); // the second begun
    EXPECT_EQ(dials::LocalSeconds(noonShanghai.addMSecs(400)), noon);
    // Instants before the epoch give 0 rather than a wrapped unsigned value.
    EXPECT_EQ(dials::LocalSeconds(QDateTime(QDate(1960, 1, 1), QTime(0, 0), Qt::UTC)), 0u);
}

TEST(RenderCountDown, CountsFromTheInjectedClock)
{
    const QDateTime now(QDate(2024, 3, 1), QTime(12, 0, 0), QTimeZone(-5 * 3600));
    const std::uint32_t local = dials::LocalSeconds(now);
    // The target is 3661 s, or 1 h 1 min 1 s, ahead of local now. Unit 7, which is hours, minutes
    // and seconds, should therefore show 01, 01, 01.
    auto region = dialtest::Region(64, 16, Attrs({{"TargetTime", int(local + 3661)}, {"Unit", 7},
                                                  {"PosHMiddle", 1}, {"PosVMiddle", 1}}));
    display::NDispData disp;
    QImage bitmap;
    // The lambda stands in for the system clock, so the frame depends only on `now`. The return
    // value is the frame count, which is 1.
    EXPECT_EQ(dials::RenderCountDown(disp, region, &bitmap, true, [now] { return now; }), 1);
    EXPECT_EQ(bitmap, dials::DrawCountDown(region, true, local));
    // A minute later the count differs, so this check shows the bitmap really follows the injected
    // time.
    EXPECT_NE(bitmap, dials::DrawCountDown(region, true, local + 60));
    // The stream holds one bit per pixel: 64 × 16 / 8 = 128 bytes.
    EXPECT_EQ(disp.OutStream().Size(), 64 * 16 / 8);

    const auto layout = dials::LayOutCount(region.attr, local);
    ASSERT_EQ(layout.units.size(), 3u);
    EXPECT_EQ(layout.units[0].text, QStringLiteral("01"));
    EXPECT_EQ(layout.units[1].text, QStringLiteral("01"));
    EXPECT_EQ(layout.units[2].text, QStringLiteral("01"));

    // Compiled (no count): only the background, here nothing.
    EXPECT_EQ(dials::RenderCountDown(disp, region, &bitmap, false, [now] { return now; }), 1);
    EXPECT_EQ(dialtest::LitCount(bitmap), 0);
}

TEST(DrawCountDown, BoxIsClippedToTheRegion)
{
    const std::uint32_t T = 5000;
    const auto attrAt = [&](int posH, int posV) {
        return Attrs({{"TargetTime", int(T)}, {"Unit", 3}, {"PosH", posH}, {"PosV", posV}, {"UnitColor", 1}});
    };
    // 754 s before the target, with minutes and seconds, gives 12 and 34. That is 4 digits × 6 + 2
    // glyphs × 12 + 3 gaps × 3 = 57 pixels wide and 12 high.
    const QImage box = dials::DrawCountBox(attrAt(0, 0), dials::LayOutCount(attrAt(0, 0), T - 754));
    ASSERT_EQ(box.size(), QSize(6 * 4 + 24 + 9, 12));
    ASSERT_GT(dialtest::LitCount(box), 0);

    // A horizontal position of -5 cuts the box's first five columns off the left edge. The visible
    // part starts at region column 0, row 2.
    const QImage left = dials::DrawCountDown(dialtest::Region(80, 16, attrAt(-5, 2)), true, T - 754);
    EXPECT_TRUE(dialtest::SameBlock(left, 0, 2, box, 5, 0, box.width() - 5, 12));
    EXPECT_EQ(dialtest::LitCount(left), dialtest::LitCount(box.copy(5, 0, box.width() - 5, 12)));
    // Starting at row 10 of a 16-row region, only the box's top 6 rows fit.
    const QImage low = dials::DrawCountDown(dialtest::Region(80, 16, attrAt(3, 10)), true, T - 754);
    EXPECT_TRUE(dialtest::SameBlock(low, 3, 10, box, 0, 0, box.width(), 6));
    // A position entirely beyond the region draws nothing rather than wrapping or failing.
    const QImage outside = dials::DrawCountDown(dialtest::Region(80, 16, attrAt(100, 40)), true, T - 754);
    EXPECT_EQ(dialtest::LitCount(outside), 0);
}

TEST(DrawTemperature, SampleValueAndUnitGlyph)
{
    const struct {
        const char* what;
        int unit, adjust;
        const char* text;
        int glyph;
    } cases[] = {
        {"Fahrenheit, corrected down", 1, -3, "58", dials::GlyphFahrenheit},
        {"Celsius", 0, 0, "16", dials::GlyphCelsius},
        {"Celsius below zero", 0, -20, "-4", dials::GlyphCelsius},
    };
    for (const auto& c : cases) {
        // CountColor 0 paints the number red and UnitColor 1 paints the unit glyph green, matching
        // the reference below.
        const auto attr = Attrs({{"TempUnit", c.unit}, {"TempAdjust", c.adjust}, {"CountColor", 0},
                                 {"UnitColor", 1}, {"PosH", 2}, {"PosV", 1}});
        // Celsius reads 16 with no adjustment and -4 with -20, so the adjustment is added to the
        // reading before it is shown.
        const QImage img = dials::DrawTemperature(dialtest::Region(48, 16, attr), true);
        QImage ref = dials::BlackImage(24, 12);
        // The reference is a 24×12 block: the text starts at x 0 and the unit glyph at x 12. It
        // must match the dial at position (2, 1) pixel for pixel, with no extra lit pixels
        // elsewhere.
        dials::DrawCellText(ref, QString::fromLatin1(c.text), 0, 0, 0, Qt::red);
        dials::DrawGlyph(ref, c.glyph, 0, 12, 0, Qt::green);
        EXPECT_TRUE(dialtest::SameBlock(img, 2, 1, ref, 0, 0, 24, 12)) << c.what;
        EXPECT_EQ(dialtest::LitCount(img), dialtest::LitCount(ref)) << c.what;
    }
}

// The background page is aligned by the region's vertical alignment and
// moved by its offsets.
TEST(DrawDialBackground, AlignmentAndOffset)
{
    const QByteArray content = richtext::FromPlainText(QStringLiteral("ABC"), QStringLiteral("DejaVu Sans"), 10, 0xFF0000);
    auto extent = [](const QImage& img) {
        QRect r;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (Lit(img, x, y))
                    r = r.united(QRect(x, y, 1, 1));
        return r;
    };
    auto draw = [&](int vAlign, int bgX) {
        auto region = dialtest::Region(64, 32, Attrs({{"bgX", bgX}}));
        region.geometry.vAlign = vAlign;
        region.content = content;
        return extent(dials::DrawDialBackground(region));
    };
    // Vertical alignment 0 is top, 1 bottom and 2 middle. An unknown value such as 7 falls back to
    // top, and bgX shifts the page right by that many pixels.
    const QRect top = draw(0, 0), bottom = draw(1, 0), middle = draw(2, 0), other = draw(7, 0), moved = draw(0, 9);
    ASSERT_FALSE(top.isEmpty());
    EXPECT_LT(top.bottom(), 20);
    EXPECT_GT(bottom.top(), top.top() + 10);
    EXPECT_GT(middle.top(), top.top());
    EXPECT_LT(middle.top(), bottom.top());
    EXPECT_EQ(other, top);
    EXPECT_EQ(moved, top.translated(9, 0));
}

}  // namespace
