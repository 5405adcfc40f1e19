// Recording the requests a dialog hands to lanpost: each one is copied while
// the call lasts, because callers may reuse the record and its data after it.
#pragma once

#include "lanpost/lanpost.h"

#include <cstdint>
#include <vector>

namespace testsupport {

// A copy of one request as lanpost would have received it.
struct PostedPacket {
    std::uint32_t transport = 0;
    std::uint32_t command = 0;
    std::uint16_t word1 = 0;
    std::uint16_t word2 = 0;
    std::uint32_t address = 0;
    std::vector<std::uint8_t> data;
    KQP_HWND window = 0;
    std::uint32_t tag = 0;
};

inline PostedPacket CopyOf(const KQP_Packet& p)
{
    const auto* d = static_cast<const std::uint8_t*>(p.data);
    return {p.transport, p.command, p.word1, p.word2, p.address,
            d ? std::vector<std::uint8_t>(d, d + p.length) : std::vector<std::uint8_t>{}, p.window, p.tag};
}

}  // namespace testsupport
