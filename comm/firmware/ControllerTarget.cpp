/*
 * Builds the Ethernet side of controller dialog requests: a poster that hands packets to
 * KQP_PostPacket, the target derived from the screen's fixed address, and an empty request to that
 * target.
 */
#include "comm/firmware/ControllerTarget.h"

#include "document/NkqFile.h"

LanPoster DefaultLanPoster()
{
    return [](const KQP_Packet* p) { return KQP_PostPacket(p); };
}

std::optional<LanTarget> LanTargetOf(const NETHERNETTYPE& ethernet)
{
    return ScreenLanTarget(ethernet);
}

KQP_Packet MakeLanRequest(const LanTarget& target, std::uint32_t command, platform::HWND window)
{
    // Value-initialised first, so every field of the packet starts zeroed.
    KQP_Packet p{};
    p.transport = target.transport;
    p.command = command;
    p.word1 = 0;
    p.word2 = 0;
    p.address = target.address;
    p.data = nullptr;
    p.length = 0;
    p.window = window;
    p.tag = 0;
    return p;
}
