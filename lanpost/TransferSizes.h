// The sizes of what the controller takes, the same over the serial line and
// over Ethernet: a display image is its 200-byte head and the blocks after
// it, a firmware file its 20-byte head and the blocks after it, and a
// transfer counts its 1000-byte blocks in 16 bits. Header-only and free of
// Qt, so that the documents that make these files, the serial side and
// lanpost share one definition.
#pragma once

#include <cstddef>

namespace lanpost {

inline constexpr std::size_t kImageHeadSize = 200;
inline constexpr std::size_t kFirmwareHeadSize = 20;
inline constexpr std::size_t kBlockSize = 1000;
inline constexpr std::size_t kMaxBlocks = 0xFFFF;
// The largest display image and firmware file a transfer carries.
inline constexpr std::size_t kMaxImageSize = kImageHeadSize + kMaxBlocks * kBlockSize;
inline constexpr std::size_t kMaxFirmwareSize = kFirmwareHeadSize + kMaxBlocks * kBlockSize;

} // namespace lanpost
