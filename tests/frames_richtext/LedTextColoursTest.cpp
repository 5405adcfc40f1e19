// The colour shown for text that comes in lights the same LEDs as the colour
// it came in, for every screen and threshold: the colour-box entry where it
// does, the pure colour where the threshold is above the entry's channels.
#include "frames/richtext/LedTextColours.h"
#include "frames/richtext/RichColors.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using display::LedColorOf;
using display::LedRule;

TEST(ShownColour, LightsTheSameLedsAsTheColourThatCameIn)
{
    const QRgb incoming[] = {qRgb(0, 0, 255), qRgb(0, 0, 128), qRgb(204, 0, 0), qRgb(0, 170, 0),
                             qRgb(255, 102, 0), qRgb(230, 230, 230), qRgb(40, 40, 40), qRgb(0, 0, 0)};
    const struct Case {
        LedRule rule;
        bool entries; // every colour shown is one of the colour box's
    } cases[] = {
        {{true, 30, 0x000000}, true},
        {{false, 30, 0x000000}, true},
        {{true, 200, 0x000000}, false},  // the box's green (0, 128, 0) would stay dark
        {{true, 30, 0x0000FF}, false},   // the box's red is the filter colour
    };
    for (const Case& c : cases) {
        for (const QRgb rgb : incoming) {
            const display::LedColor led = LedColorOf(rgb, c.rule);
            const QColor shown = richtools::ShownColour(led, c.rule, QColor(rgb));
            EXPECT_EQ(LedColorOf(shown.rgb(), c.rule), led)
                << QColor(rgb).name().toStdString() << " shown " << shown.name().toStdString() << " threshold "
                << c.rule.threshold;
            if (c.entries) {
                EXPECT_TRUE(std::any_of(richtools::kColors.begin(), richtools::kColors.end(),
                                        [&](const richtools::ColorEntry& e) { return e.rgb == shown.rgb(); }))
                    << shown.name().toStdString();
            }
        }
    }
}

}  // namespace
