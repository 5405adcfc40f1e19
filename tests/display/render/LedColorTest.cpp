// The colour an editor shows for text that comes in must be what the panel
// lights: each colour goes through LedColorOf and through the real bit-plane
// conversion, and both must agree.
#include "display/render/LedColor.h"
#include "display/render/NDispData.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace {

using display::LedColor;
using display::LedColorOf;
using display::LedRule;
using display::NDispData;

// The LEDs a full 8 x 8 image of `rgb` lights through BitmapToPlanes.
LedColor ConvertedColor(QRgb rgb, const LedRule& rule)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(rgb);
    NDispData d;
    d.SetTwoColor(rule.twoColor);
    std::vector<std::uint8_t> buf(rule.twoColor ? 16 : 8, 0);
    EXPECT_TRUE(d.BitmapToPlanes(img, buf, rule.threshold, rule.filterColor));
    const bool red = buf[0] == 0xFF;
    const bool green = rule.twoColor && buf[8] == 0xFF;
    if (red && green)
        return LedColor::Yellow;
    if (red)
        return LedColor::Red;
    return green ? LedColor::Green : LedColor::Dark;
}

TEST(LedColorOf, AgreesWithTheBitPlaneConversion)
{
    struct Case {
        QRgb rgb;
        LedRule rule;
        LedColor expected;
    };
    const LedRule two{true, 30, 0x000000};
    const LedRule one{false, 30, 0x000000};
    const Case cases[] = {
        {qRgb(0, 0, 255), two, LedColor::Dark},       // web blue lights nothing
        {qRgb(0, 0, 128), two, LedColor::Dark},       // navy
        {qRgb(204, 0, 0), two, LedColor::Red},
        {qRgb(0, 128, 0), two, LedColor::Green},
        {qRgb(255, 102, 0), two, LedColor::Yellow},   // orange: both channels pass
        {qRgb(255, 255, 255), two, LedColor::Yellow},
        {qRgb(0, 0, 0), two, LedColor::Dark},
        {qRgb(29, 29, 255), two, LedColor::Dark},     // one below the threshold
        {qRgb(30, 30, 0), two, LedColor::Yellow},     // at the threshold
        {qRgb(0, 128, 0), one, LedColor::Dark},       // one-colour screens have no green LEDs
        {qRgb(255, 153, 0), one, LedColor::Red},
        {qRgb(255, 0, 0), {true, 30, 0x0000FF}, LedColor::Dark},    // the filter colour (0x00BBGGRR)
        {qRgb(0, 0, 255), {true, 30, 0xFF0000}, LedColor::Dark},    // blue filtered stays dark
        {qRgb(255, 0, 0), {true, 30, 0xFF0000}, LedColor::Red},     // filter is blue, not red
        {qRgb(0, 0, 0), {true, -5, 0xFFFFFF}, LedColor::Yellow},    // threshold below a byte lights black
        {qRgb(255, 255, 255), {true, 300, 0x000000}, LedColor::Dark},  // above a byte never lights
    };
    for (const Case& c : cases) {
        const LedColor led = LedColorOf(c.rgb, c.rule);
        EXPECT_EQ(led, c.expected) << std::hex << c.rgb << " two " << c.rule.twoColor;
        EXPECT_EQ(led, ConvertedColor(c.rgb, c.rule)) << std::hex << c.rgb << " two " << c.rule.twoColor;
    }
}

}  // namespace
