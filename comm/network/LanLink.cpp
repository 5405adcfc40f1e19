/*
 * Sends requests to lanpost. The default poster forwards each packet to KQP_PostPacket, and
 * PostRequest packs a target, a command, two words and data into one packet for whichever poster
 * it is given.
 */
#include "comm/network/LanLink.h"

#include "document/NkqFile.h"

#include <cerrno>

namespace network {

PacketPoster LanpostPoster()
{
    return [](const KQP_Packet& p) { KQP_PostPacket(&p); };
}

std::optional<LanTarget> ScreenTarget(const NETHERNETTYPE& ethernet)
{
    return ScreenLanTarget(ethernet);
}

void PostRequest(const PacketPoster& poster, const LanTarget& target, std::uint32_t command, std::uint16_t word1,
                 std::uint16_t word2, std::span<const std::uint8_t> data, platform::HWND window)
{
    // Empty data goes as a null pointer with length 0, and the tag is always 0.
    const KQP_Packet packet{target.transport,
                            command,
                            word1,
                            word2,
                            target.address,
                            data.empty() ? nullptr : data.data(),
                            std::uint32_t(data.size()),
                            window,
                            0};
    poster(packet);
}

void RefuseRequest(platform::HWND window)
{
    if (window)
        platform::SendMessage(window, WM_KQP_ERROR, platform::WPARAM(EINVAL), 0);
}

}  // namespace network
