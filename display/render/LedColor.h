// Which LEDs a colour lights: the rule the bit-plane conversion applies to
// every pixel, for one colour. Editors use it to show text that comes in the
// way the panel will show it.
#pragma once

#include "display/render/NDispData.h"

#include <QRgb>

#include <cstdint>

namespace display {

enum class LedColor { Dark, Red, Green, Yellow };

// What decides a pixel's LEDs: the screen's colours, the threshold and the
// filter colour (0x00BBGGRR) of the kind of content.
struct LedRule {
    bool twoColor = false;
    std::int32_t threshold = ConversionSettings{}.textScanRange;
    ColorRef filterColor = ConversionSettings{}.textFilterColor;
};

// A colour equal to the filter colour lights nothing; otherwise red lights
// when its red is at or above the threshold and, on two-colour screens only,
// green when its green is. Blue never lights an LED.
LedColor LedColorOf(QRgb rgb, const LedRule& rule);

}  // namespace display
