/*
 * Builds four attribute sets full of int extremes and hands each to the clock, count-down,
 * temperature and time renderers. The region renderers must return exactly the 48 x 32 region they
 * were given, and the time drawing must stay at most 1024 columns wide.
 */
#include "display/dials/ClockDial.h"
#include "display/dials/CountDown.h"
#include "display/dials/TimeRegion.h"

#include "tests/display/dials/DialTestSupport.h"

namespace {

using dialtest::Attrs;

// Attributes come from project files that may be hand-made: extreme values
// draw something bounded and never overflow.
TEST(DialRenderers, ExtremeAttributesStayInRange)
{
    // INT_MAX and INT_MIN; INT_MIN is written as -2147483647 - 1 because 2147483648 does not fit
    // in an int literal.
    const int big = 2147483647, low = -2147483647 - 1;
    const std::pair<const char*, dials::AttributeReader> cases[] = {
        {"huge hands and marks", Attrs({{"HourRadius", big}, {"SecondRadius", big}, {"HourHand", big},
                                        {"MinuteHand", low}, {"SecondHand", big}})},
        {"negative marks", Attrs({{"HourRadius", low}, {"SecondRadius", low}, {"HourHand", 300}})},
        {"far box and background", Attrs({{"PosH", big}, {"PosV", low}, {"bgX", big}, {"bgY", low}, {"Unit", 15},
                                          {"TargetTime", -1}, {"FontSize", big}, {"TempAdjust", low}})},
        {"wide gaps", Attrs({{"showDate", 1}, {"showWeek", 1}, {"showTime", 1}, {"space", big}, {"size", low},
                             {"dateStyle", big}, {"weekStyle", low}})},
    };
    for (const auto& [what, attr] : cases) {
        // Every renderer sees the same 48 x 32 region at x 0, so any size other than 48 x 32 means
        // an extreme value leaked into the geometry.
        const auto region = dialtest::Region(48, 32, attr);
        EXPECT_EQ(dials::DrawClock(region, true, QTime(3, 15, 45)).size(), QSize(48, 32)) << what;
        EXPECT_EQ(dials::DrawCountDown(region, true, 0).size(), QSize(48, 32)) << what;
        EXPECT_EQ(dials::DrawTemperature(region, true).size(), QSize(48, 32)) << what;
        // DrawTime takes the reader itself rather than a region and sizes its own image, so only
        // an upper bound on its width can be checked.
        const QImage time = dials::DrawTime(attr, QDateTime(QDate(2012, 5, 9), QTime(1, 2, 3)));
        EXPECT_LE(time.width(), 1024) << what;
    }
}

}  // namespace
