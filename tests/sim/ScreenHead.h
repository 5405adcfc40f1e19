// The 200-byte display image head a simulated controller answers a read-back
// (command 4) with: the head of the last image it received whole, or before
// any, the head of a small screen of a model with the controller's link, so
// that a read-back in a trial gives a screen the program can use.
#pragma once

#include <array>
#include <cstdint>

namespace sim {

inline constexpr std::size_t kScreenHeadSize = 200;

// "HS", the model in byte 2, width and height big-endian at 18 and 20, one
// colour; every wiring option left 0.
inline std::array<std::uint8_t, kScreenHeadSize> DefaultScreenHead(std::uint8_t model, std::uint16_t width = 64,
                                                                  std::uint16_t height = 32)
{
    std::array<std::uint8_t, kScreenHeadSize> head{};
    head[0] = 'H';
    head[1] = 'S';
    head[2] = model;
    head[18] = std::uint8_t(width >> 8);
    head[19] = std::uint8_t(width);
    head[20] = std::uint8_t(height >> 8);
    head[21] = std::uint8_t(height);
    return head;
}

} // namespace sim
