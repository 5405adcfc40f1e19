// Count-down and temperature regions: the rich-text background, and for the
// preview the number box (the live count or a sample temperature) that the
// controller draws itself at run time.
#pragma once

#include "display/dials/DialCommon.h"

#include <cstdint>
#include <vector>

namespace dials {

// Decimal digits of value (0 has none), at least minimum.
int DigitCount(std::uint32_t value, int minimum);

// One unit of the count as shown.
struct CountUnit {
    int bit = 0;            // 8 days, 4 hours, 2 minutes, 1 seconds
    std::uint32_t value = 0;
    QString text;           // value with leading zeros to 3 (days) or 2 characters
    int digits = 0;         // DigitCount(value, 3 or 2)
    QString word;           // "Day", "Hour", "Min", "Sec" when words are shown
    int glyph = -1;         // built-in glyph otherwise
    int width = 0;          // width of the word or glyph in LEDs
};

struct CountLayout {
    std::uint32_t seconds = 0;  // the counted span
    std::vector<CountUnit> units;
    int boxWidth = 0;           // 0 when no unit is shown
};

// The count at local wall-clock second `now` for the region's attributes
// ("TargetTime", "CountMode", "Unit", "dispLang", "FontSize").
CountLayout LayOutCount(const AttributeReader& attr, std::uint32_t now);

// The box holding the count, boxWidth x L; null when no unit is shown.
QImage DrawCountBox(const AttributeReader& attr, const CountLayout& layout);

// The background (aligned by the region's vAlign) at region size.
QImage DrawDialBackground(const DialRegion& region);

QImage DrawCountDown(const DialRegion& region, bool showCount, std::uint32_t now);
QImage DrawTemperature(const DialRegion& region, bool showValue);

// Each writes one frame into disp's outStream; bitmap (when given) receives
// the drawing at region size. Return the frame count.
int RenderCountDown(display::NDispData& disp, const DialRegion& region, QImage* bitmap, bool showCount,
                    const Clock& clock = SystemClock);
int RenderTemperature(display::NDispData& disp, const DialRegion& region, QImage* bitmap, bool showValue);

}  // namespace dials
