#include "display/render/LedColor.h"

#include <algorithm>

namespace display {

LedColor LedColorOf(QRgb rgb, const LedRule& rule)
{
    const ColorRef bgr = ColorRef(qRed(rgb)) | (ColorRef(qGreen(rgb)) << 8) | (ColorRef(qBlue(rgb)) << 16);
    if (bgr == (rule.filterColor & 0xFFFFFF))
        return LedColor::Dark;
    // Thresholds outside a byte's range are clamped as the conversion does.
    const int t = std::clamp<std::int32_t>(rule.threshold, 0, 256);
    const bool red = qRed(rgb) >= t;
    const bool green = rule.twoColor && qGreen(rgb) >= t;
    if (red && green)
        return LedColor::Yellow;
    if (red)
        return LedColor::Red;
    return green ? LedColor::Green : LedColor::Dark;
}

}  // namespace display
