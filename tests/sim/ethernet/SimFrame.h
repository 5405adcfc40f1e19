// The simulated controller's own reading and writing of Ethernet frames:
// "KQ", command, two 16-bit words, 16-bit length, 16-bit sum, data, 0xAA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sim {

struct SimFrame {
    std::uint8_t command = 0;
    std::uint16_t word1 = 0;  // status in a reply
    std::uint16_t word2 = 0;
    std::vector<std::uint8_t> data;
};

// A well-formed frame.
std::vector<std::uint8_t> EncodeFrame(std::uint8_t command, std::uint16_t word1, std::uint16_t word2,
                                      std::span<const std::uint8_t> data = {});
inline std::vector<std::uint8_t> EncodeFrame(const SimFrame& f)
{
    return EncodeFrame(f.command, f.word1, f.word2, f.data);
}

// Reads one frame from the start of `bytes`. `used` is how many bytes the
// frame took; nullopt when the bytes are not (or not yet) a whole valid frame.
std::optional<SimFrame> DecodeFrame(std::span<const std::uint8_t> bytes, std::size_t* used = nullptr);

// Takes every whole frame off the front of a TCP byte stream, skipping bytes
// that do not begin one; leaves an incomplete tail in `stream`.
std::vector<SimFrame> TakeFrames(std::vector<std::uint8_t>& stream);

} // namespace sim
