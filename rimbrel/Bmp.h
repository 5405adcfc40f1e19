// Reading the program's pattern picture and writing pattern pictures, both
// as BMP files. The reader takes uncompressed 24- and 32-bit pictures stored
// bottom-up or top-down and checks every size against the bytes it is given.
#pragma once

#include "rimbrel/Patterns.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rimbrel {

// Largest picture side the reader accepts; pattern pictures are tiny.
inline constexpr int kMaxPictureSide = 4096;

// A pixel lights a plane when its channel reaches this value.
inline constexpr int kLitLevel = 128;

// Reads a pattern picture: width = pattern length, height = border width;
// red >= kLitLevel lights the red plane, green >= kLitLevel the green plane.
std::optional<Pattern> ReadPatternBmp(std::span<const std::uint8_t> file);

// Writes a 24-bit bottom-up BMP, one pixel per LED.
std::vector<std::uint8_t> WritePatternBmp(const Pattern& pattern);

}  // namespace rimbrel
