// The 20-byte heads that open the compiled data of hypertext items and of
// time, clock, count-down and temperature regions. All numbers big-endian;
// byte fields carry the low 8 bits of their source value.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace pipeline {

inline constexpr int kHeadSize = 20;
using HeadBytes = std::array<std::uint8_t, kHeadSize>;

// Reads a region's named integer attribute (0 when it is missing).
using AttributeReader = std::function<std::int32_t(const QString& name)>;

// Marker of a centred count-down/temperature box coordinate.
inline constexpr std::uint16_t kCentred = 0xFFFF;

// Box coordinate field: kCentred when centred, otherwise the position clamped
// to 0..0xFFFE so that no position can be mistaken for the marker.
std::uint16_t PositionField(std::int32_t position, bool centred);

// Temperature correction as sign and magnitude: the value for 0..127,
// 0x80 | magnitude for negative values; magnitudes beyond 127 are clamped.
std::uint8_t SignMagnitude(std::int32_t value);

// Dial radius of an analogue clock (the dial's own rule), 0..0xFFFF.
std::int32_t DialRadius(std::int32_t width, std::int32_t height, std::int32_t hourRadius);

// One hypertext item as the head needs it.
struct ItemHeadFields {
    std::int32_t dispEffect = 0;
    std::int32_t clearEffect = 0;
    std::int32_t dispSpeed = 0;
    std::int32_t clearSpeed = 0;
    std::int32_t dwellTime = 0;
    std::int32_t frameCount = 0;   // frames that follow the head
    bool animation = false;        // the frames are the images of one GIF
};

HeadBytes ItemHead(const ItemHeadFields& item);
HeadBytes TimeHead(const AttributeReader& attr);
HeadBytes ClockHead(const AttributeReader& attr, std::int32_t width, std::int32_t height);
HeadBytes CountDownHead(const AttributeReader& attr);
HeadBytes TemperatureHead(const AttributeReader& attr);

// True when the path names a GIF (extension compared without regard to case).
bool IsGifPath(const QString& path);

} // namespace pipeline
