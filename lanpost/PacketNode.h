// One queued request: lanpost's own copy of a KQP_Packet and its data.
#pragma once

#include "lanpost/lanpost.h"

#include <cstdint>
#include <vector>

namespace lanpost {

struct PacketNode {
    std::uint32_t transport = KQP_TRANSPORT_TCP;
    std::uint32_t address = 0;  // IPv4, network byte order
    std::uint32_t command = 0;
    std::uint16_t word1 = 0;
    std::uint16_t word2 = 0;
    std::vector<std::uint8_t> data;
    KQP_HWND window = 0;
    std::uint32_t tag = 0;
};

} // namespace lanpost
