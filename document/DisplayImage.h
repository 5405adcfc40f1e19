// Layout constants of the display image: a 200-byte image head with a table
// of program offsets, per program an 80-byte head, its border data and its
// region blocks, per region a 40-byte head and its data, then "HS".
// Numbers are big-endian; offsets count from the image's first byte.
#pragma once

#include "lanpost/TransferSizes.h"

#include <cstddef>
#include <cstdint>

namespace image {

inline constexpr std::size_t kHeadSize = lanpost::kImageHeadSize;
inline constexpr std::size_t kProgramHeadSize = 80;
inline constexpr std::size_t kRegionHeadSize = 40;
inline constexpr std::size_t kProgramTableOffset = 60;
inline constexpr std::size_t kRegionTableOffset = 48;
inline constexpr std::size_t kMaxPrograms = (kHeadSize - kProgramTableOffset) / 4;        // 35
inline constexpr std::size_t kMaxRegions = (kProgramHeadSize - kRegionTableOffset) / 4;   // 8
inline constexpr std::size_t kMaxBorderData = 0xFFFF;
// What the heads' tables hold, checked by the writer; the compiler checks
// the programs before it compiles any.
constexpr bool ProgramsFit(std::size_t programs) { return programs <= kMaxPrograms; }
constexpr bool RegionsFit(std::size_t regions) { return regions <= kMaxRegions; }
// The largest display image, what a transfer carries over the serial line
// or Ethernet: the one limit of the compiler, the image writer, the files
// the image is written to and the senders.
inline constexpr std::uint64_t kMaxSize = lanpost::kMaxImageSize;
constexpr bool Fits(std::uint64_t size) { return size <= kMaxSize; }
// Byte 19 of a program head when the program has no classic border.
inline constexpr std::uint8_t kNoClassicEffect = 201;

} // namespace image
