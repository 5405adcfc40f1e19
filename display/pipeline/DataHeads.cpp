/*
 * Builds fixed 20-byte heads field by field at fixed offsets through HeadWriter, which starts
 * zeroed so unwritten bytes stay 0 and writes multi-byte values high byte first. Each head
 * function reads named attributes through the AttributeReader and places them. PositionField,
 * SignMagnitude and DialRadius encode the values that need more than a plain byte.
 */
#include "display/pipeline/DataHeads.h"

#include "display/dials/ClockDial.h"

#include <algorithm>

namespace pipeline {
namespace {

class HeadWriter {
public:
    // Only the low 8 bits are kept: 300 becomes 44 and -1 becomes 255.
    void Byte(int at, std::int64_t v) { head_[at] = std::uint8_t(v & 0xFF); }
    void U16(int at, std::uint32_t v)
    {
        // The high byte comes first, so U16(2, 0x1234) puts 0x12 at 2 and 0x34 at 3; bits above 16
        // are dropped.
        head_[at] = std::uint8_t(v >> 8);
        head_[at + 1] = std::uint8_t(v);
    }
    void U32(int at, std::uint32_t v)
    {
        // The value is written as two U16 halves, high half first, filling four bytes.
        U16(at, v >> 16);
        U16(at + 2, v & 0xFFFF);
    }
    const HeadBytes& Bytes() const { return head_; }

private:
    HeadBytes head_{};
};

// A part of the time display: its style, or 255 when hidden; its colour, or 0.
void TimePart(HeadWriter& w, const AttributeReader& attr, const char* show, const char* style,
              const char* color, int styleAt, int colorAt)
{
    // A hidden part gets style 255 and colour 0, whatever its style and colour attributes say.
    const bool shown = attr(QString::fromLatin1(show)) != 0;
    w.Byte(styleAt, shown ? attr(QString::fromLatin1(style)) : 255);
    w.Byte(colorAt, shown ? attr(QString::fromLatin1(color)) : 0);
}

} // namespace

std::uint16_t PositionField(std::int32_t position, bool centred)
{
    // Centring overrides any position.
    if (centred)
        return kCentred;
    // For example, -5 becomes 0 and 70000 becomes 0xFFFE.
    return std::uint16_t(std::clamp<std::int32_t>(position, 0, kCentred - 1));
}

std::uint8_t SignMagnitude(std::int32_t value)
{
    // For example, 5 gives 0x05 and 200 gives 127.
    if (value >= 0)
        return std::uint8_t(std::min<std::int32_t>(value, 127));
    // The value is widened to 64 bits before negating, so INT32_MIN cannot overflow; -3 gives 0x83
    // and -500 gives 0xFF.
    const std::int64_t magnitude = std::min<std::int64_t>(-std::int64_t(value), 127);
    return std::uint8_t(0x80 | magnitude);
}

std::int32_t DialRadius(std::int32_t width, std::int32_t height, std::int32_t hourRadius)
{
    // The same dial the background is drawn with.
    return std::clamp(dials::DialGeometryOf(width, height, hourRadius).radius, 0, 0xFFFF);
}

HeadBytes ItemHead(const ItemHeadFields& item)
{
    HeadWriter w;
    w.Byte(0, item.dispEffect);
    w.Byte(1, item.clearEffect);
    w.U16(2, std::uint32_t(item.dispSpeed));
    w.U16(4, std::uint32_t(item.clearSpeed));
    w.Byte(6, item.dwellTime);
    // The frame count is clamped to 16 bits, so 70000 is written as 0xFFFF.
    w.U16(7, std::uint32_t(std::clamp(item.frameCount, 0, 0xFFFF)));
    // The animation flag is set only when there is more than one frame.
    w.Byte(9, (item.frameCount > 1 && item.animation) ? 1 : 0);
    return w.Bytes();
}

HeadBytes TimeHead(const AttributeReader& attr)
{
    HeadWriter w;
    w.Byte(0, attr(QStringLiteral("display")));
    w.Byte(1, attr(QStringLiteral("size")));
    w.Byte(2, attr(QStringLiteral("space")));
    TimePart(w, attr, "showDate", "dateStyle", "dateColor", 3, 6);
    TimePart(w, attr, "showWeek", "weekStyle", "weekColor", 4, 7);
    TimePart(w, attr, "showTime", "timeStyle", "timeColor", 5, 8);
    w.Byte(9, attr(QStringLiteral("replaceLocation")));
    return w.Bytes();
}

HeadBytes ClockHead(const AttributeReader& attr, std::int32_t width, std::int32_t height)
{
    HeadWriter w;
    // The radius field is computed from the region size, not read directly from an attribute.
    w.U16(0, std::uint32_t(DialRadius(width, height, attr(QStringLiteral("HourRadius")))));
    w.Byte(2, attr(QStringLiteral("HourHand")));
    w.Byte(3, attr(QStringLiteral("hourHandColor")));
    w.Byte(4, attr(QStringLiteral("MinuteHand")));
    w.Byte(5, attr(QStringLiteral("minuteHandColor")));
    w.Byte(6, attr(QStringLiteral("SecondHand")));
    w.Byte(7, attr(QStringLiteral("secondHandColor")));
    return w.Bytes();
}

HeadBytes CountDownHead(const AttributeReader& attr)
{
    HeadWriter w;
    w.Byte(0, attr(QStringLiteral("Unit")));
    w.Byte(1, attr(QStringLiteral("FontSize")));
    w.Byte(2, attr(QStringLiteral("CountColor")));
    w.Byte(3, attr(QStringLiteral("UnitColor")));
    // The cast to unsigned writes a negative TargetTime as its two's-complement bits.
    w.U32(4, std::uint32_t(attr(QStringLiteral("TargetTime"))));
    // A non-zero PosHMiddle writes kCentred regardless of PosH.
    w.U16(8, PositionField(attr(QStringLiteral("PosH")), attr(QStringLiteral("PosHMiddle")) != 0));
    w.U16(10, PositionField(attr(QStringLiteral("PosV")), attr(QStringLiteral("PosVMiddle")) != 0));
    w.Byte(12, attr(QStringLiteral("dispLang")));
    w.Byte(13, attr(QStringLiteral("CountMode")));
    return w.Bytes();
}

HeadBytes TemperatureHead(const AttributeReader& attr)
{
    HeadWriter w;
    w.Byte(0, attr(QStringLiteral("TempUnit")));
    w.Byte(1, attr(QStringLiteral("FontSize")));
    w.Byte(2, attr(QStringLiteral("CountColor")));
    w.Byte(3, attr(QStringLiteral("UnitColor")));
    w.U16(4, PositionField(attr(QStringLiteral("PosH")), attr(QStringLiteral("PosHMiddle")) != 0));
    w.U16(6, PositionField(attr(QStringLiteral("PosV")), attr(QStringLiteral("PosVMiddle")) != 0));
    // Negative adjustments keep their sign in bit 7 instead of wrapping.
    w.Byte(8, SignMagnitude(attr(QStringLiteral("TempAdjust"))));
    return w.Bytes();
}

bool IsGifPath(const QString& path)
{
    // Only the suffix is checked, so "A.GIF" is true and "gif" with no dot is false.
    return path.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive);
}

} // namespace pipeline
