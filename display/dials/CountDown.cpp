/*
 * Draws the count-down (or count-up) and temperature regions: the region's background, then a box
 * of digit cells and unit glyphs or words, placed centred or at the stored position and blitted
 * onto the surface. LayOutCount turns the target time and the current seconds into each shown
 * unit's value, text and width. DrawCountBox must advance x by the same amounts, or the units
 * would not fit the measured box. Both render functions end in Finish, which copies the picture to
 * the caller's bitmap and passes it to disp as one frame.
 */
#include "display/dials/CountDown.h"

#include "display/dials/Glyphs.h"
#include "display/dials/ShownValues.h"

#include <array>

namespace dials {

namespace {

struct UnitKind {
    int bit;
    int minDigits;
    const char* word;
    int wordCells;
};

// The order matches CountAmounts' result, which is read by position. bit is the Unit flag,
// minDigits the zero padding, and wordCells the word's width in m.h cells when dispLang is 2.
constexpr std::array<UnitKind, 4> kUnits{{
    {8, 3, "Day", 3},
    {4, 2, "Hour", 4},
    {2, 2, "Min", 3},
    {1, 2, "Sec", 3},
}};

int UnitGlyph(int bit, int lang)
{
    switch (bit) {
    case 8: return GlyphDays;
    // Any bit other than 8, 4 and 2 gets the seconds glyph; dispLang 1 picks the other hour glyph.
    case 4: return lang == 1 ? GlyphHourTraditional : GlyphHour;
    case 2: return GlyphMinute;
    default: return GlyphSecond;
    }
}

QColor ColourOf(const AttributeReader& attr, const char* name)
{
    return display::NDispData::QColorOfIndex(attr(QLatin1String(name)));
}

// Box position: centred in the region, or the stored position.
QPoint BoxPosition(const DialRegion& region, int boxWidth, int lineHeight)
{
    const auto& attr = region.attr;
    const int W = region.geometry.width, H = region.geometry.height;
    // Example: a region 64 wide with a box 40 wide gives x 12; a box wider than the region gets a
    // negative position.
    const int x = attr(QStringLiteral("PosHMiddle")) ? (W - boxWidth) / 2 : attr(QStringLiteral("PosH"));
    const int y = attr(QStringLiteral("PosVMiddle")) ? (H - lineHeight) / 2 : attr(QStringLiteral("PosV"));
    return {x, y};
}

int Finish(display::NDispData& disp, const DialRegion& region, const QImage& surface, QImage* bitmap)
{
    if (bitmap)
        *bitmap = surface;
    // The lock spans the region settings and the render, so both apply to this frame.
    auto lock = disp.Lock();
    disp.SetRegionRect(region.geometry.x, region.geometry.y, region.geometry.width, region.geometry.height);
    disp.SetTwoColor(region.geometry.twoColor);
    return disp.RenderPicture(QString(), &surface);
}

}  // namespace

int DigitCount(std::uint32_t value, int minimum)
{
    // Value 0 has no digits and takes the minimum; 12345 with minimum 3 gives 5.
    int digits = 0;
    for (; value != 0; value /= 10)
        ++digits;
    return std::max(digits, minimum);
}

CountLayout LayOutCount(const AttributeReader& attr, std::uint32_t now)
{
    CountLayout out;
    const std::uint32_t target = std::uint32_t(attr(QStringLiteral("TargetTime")));
    const bool countUp = attr(QStringLiteral("CountMode")) != 0;
    out.seconds = std::uint32_t(CountedSeconds(countUp, target, now));

    const int unitBits = attr(QStringLiteral("Unit"));
    const int lang = attr(QStringLiteral("dispLang"));
    const CellMetrics m = MetricsOfSize(attr(QStringLiteral("FontSize")));
    const auto amounts = CountAmounts(unitBits, out.seconds);
    for (std::size_t i = 0; i < kUnits.size(); ++i) {
        const UnitKind& k = kUnits[i];
        if (!(unitBits & k.bit))
            continue;
        CountUnit u;
        u.bit = k.bit;
        u.value = amounts[i];
        // Value 5 with two minimum digits shows 05; 123 shows 123 and counts 3 digits, so larger
        // values widen the box.
        u.text = QStringLiteral("%1").arg(u.value, k.minDigits, 10, QLatin1Char('0'));
        u.digits = DigitCount(u.value, k.minDigits);
        if (lang == 2) {
            u.word = QLatin1String(k.word);
            u.width = k.wordCells * m.h;
        } else {
            u.glyph = UnitGlyph(k.bit, lang);
            u.width = m.f;
        }
        out.units.push_back(u);
    }

    // With no unit bit set, the layout keeps CountLayout's default box width.
    if (!out.units.empty()) {
        int width = 0;
        for (const CountUnit& u : out.units)
            width += m.h * u.digits + u.width;
        // 2n - 1 half-cell gaps: one between each number and its unit, and one between
        // neighbouring units. Example: cell 8, glyph 16, hours and minutes of two digits give 2 *
        // (16 + 16) + 3 * 4 = 76.
        width += (2 * int(out.units.size()) - 1) * (m.h / 2);
        out.boxWidth = width;
    }
    return out;
}

QImage DrawCountBox(const AttributeReader& attr, const CountLayout& layout)
{
    const int size = attr(QStringLiteral("FontSize"));
    const CellMetrics m = MetricsOfSize(size);
    QImage box = BlackImage(layout.boxWidth, m.L);
    if (box.isNull())
        return box;
    const QColor count = ColourOf(attr, "CountColor");
    const QColor unit = ColourOf(attr, "UnitColor");
    int x = 0;
    bool first = true;
    for (const CountUnit& u : layout.units) {
        // Advances exactly as LayOutCount measured, so the last unit ends at boxWidth; in the
        // 76-wide example the minutes number starts at 40.
        if (!first)
            x += m.h / 2;
        first = false;
        DrawCellText(box, u.text, x, 0, size, count);
        x += u.digits * m.h + m.h / 2;
        if (u.glyph >= 0)
            DrawGlyph(box, u.glyph, 0, x, size, unit);
        else
            DrawCellText(box, u.word, x, 0, size, unit);
        x += u.width;
    }
    return box;
}

QImage DrawDialBackground(const DialRegion& region)
{
    QImage surface = BlackImage(region.geometry.width, region.geometry.height);
    const auto& attr = region.attr;
    DrawBackground(surface, region.content, attr(QStringLiteral("bgX")), attr(QStringLiteral("bgY")),
                   region.geometry.vAlign);
    return surface;
}

QImage DrawCountDown(const DialRegion& region, bool showCount, std::uint32_t now)
{
    QImage surface = DrawDialBackground(region);
    if (showCount && !surface.isNull()) {
        const CountLayout layout = LayOutCount(region.attr, now);
        const QImage box = DrawCountBox(region.attr, layout);
        const CellMetrics m = MetricsOfSize(region.attr(QStringLiteral("FontSize")));
        const QPoint at = BoxPosition(region, layout.boxWidth, m.L);
        BlitClipped(surface, box, at.x(), at.y());
    }
    return surface;
}

QImage DrawTemperature(const DialRegion& region, bool showValue)
{
    QImage surface = DrawDialBackground(region);
    if (showValue && !surface.isNull()) {
        const auto& attr = region.attr;
        const int size = attr(QStringLiteral("FontSize"));
        const CellMetrics m = MetricsOfSize(size);
        const bool fahrenheit = attr(QStringLiteral("TempUnit")) != 0;
        const int sample = SampleTemperature(fahrenheit, attr(QStringLiteral("TempAdjust")));
        // Room for two digit cells followed by the unit glyph.
        QImage box = BlackImage(2 * m.h + m.f, m.L);
        DrawCellText(box, QString::number(sample), 0, 0, size, ColourOf(attr, "CountColor"));
        DrawGlyph(box, fahrenheit ? GlyphFahrenheit : GlyphCelsius, 0, 2 * m.h, size, ColourOf(attr, "UnitColor"));
        const QPoint at = BoxPosition(region, box.width(), m.L);
        BlitClipped(surface, box, at.x(), at.y());
    }
    return surface;
}

int RenderCountDown(display::NDispData& disp, const DialRegion& region, QImage* bitmap, bool showCount,
                    const Clock& clock)
{
    // A hidden count does not read the clock and draws no count.
    const std::uint32_t now = showCount ? LocalSeconds(clock ? clock() : SystemClock()) : 0;
    return Finish(disp, region, DrawCountDown(region, showCount, now), bitmap);
}

int RenderTemperature(display::NDispData& disp, const DialRegion& region, QImage* bitmap, bool showValue)
{
    return Finish(disp, region, DrawTemperature(region, showValue), bitmap);
}

}  // namespace dials
