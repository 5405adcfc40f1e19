// The Ethernet frame exchanged with controllers (all fields big-endian):
//
//   0 "KQ" | 2 command (replies: bit 7 set) | 3 word1 (replies: status)
//   5 word2 | 7 data length N | 9 checksum | 11 data | 11+N trailer 0xAA
//
// The checksum is the 16-bit wrapping sum of every byte except 9 and 10.
#pragma once

#include "lanpost/PacketNode.h"
#include "lanpost/lanpost.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lanpost {

inline constexpr std::size_t kFrameOverhead = 12;
inline constexpr std::size_t kFrameBufferSize = 1500;
inline constexpr std::uint8_t kTrailer = 0xAA;
inline constexpr std::uint8_t kReplyBit = 0x80;

using FrameBuffer = std::array<std::uint8_t, kFrameBufferSize>;

// Writes the frame of `packet` into `out`; returns its length (N + 12), or 0
// when the data do not fit (more than KQP_MAX_DATA bytes).
std::size_t BuildFrame(const PacketNode& packet, std::span<std::uint8_t, kFrameBufferSize> out);

// The 16-bit sum of a frame's bytes, skipping the checksum field.
std::uint16_t FrameChecksum(std::span<const std::uint8_t> frame);

// Validates `bytes` as one frame (extra bytes after the trailer are ignored).
// On success fills command (bit 7 kept), status, word2, data and length of
// `reply` (data points into `bytes`, null when N = 0); the address is left alone.
bool CheckFrame(KQP_Reply& reply, std::span<const std::uint8_t> bytes);

// Joins TCP bytes into frames: frames split across receives are completed,
// several frames in one receive are taken one by one, and bytes that do not
// start a valid frame are skipped until the next "KQ".
class StreamAssembler {
public:
    void Append(std::span<const std::uint8_t> bytes);
    // The next complete valid frame, or nullopt when more bytes are needed.
    // The span stays valid until the next call of Append, Next or Reset.
    std::optional<std::span<const std::uint8_t>> Next();
    void Reset();
    std::size_t Pending() const { return buffer_.size() - start_; }

private:
    void Compact();
    std::vector<std::uint8_t> buffer_;
    std::size_t start_ = 0;
};

} // namespace lanpost
