/*
 * Checks a received frame against the request at the head of the queue. For a search, it also
 * collects the MAC addresses already heard, so that repeats of the search carry the list.
 */
#include "lanpost/Reply.h"

#include <algorithm>

namespace lanpost {

bool MatchReply(const PacketNode& head, std::uint32_t sender, std::span<const std::uint8_t> frame,
                KQP_Reply& reply)
{
    KQP_Reply r{};
    r.address = sender;
    if (!CheckFrame(r, frame) || !(r.command & kReplyBit))
        return false;
    // Clearing bit 7 leaves the command, which is compared with the request's low byte; for
    // example, reply 0x91 becomes 17 and matches a search.
    r.command &= 0x7F;
    if (r.command != (head.command & 0xFF))
        return false;
    reply = r;
    return true;
}

bool RememberSearchAnswer(PacketNode& search, const KQP_Reply& reply)
{
    constexpr std::size_t kMac = 6;
    if (reply.status != KQP_STATUS_OK || reply.length < kMac || !reply.data ||
        search.data.size() + kMac > KQP_MAX_DATA)
        return false;
    const auto* mac = static_cast<const std::uint8_t*>(reply.data);
    // Each step by six compares one stored MAC, so a controller that answers twice is added once.
    for (std::size_t at = 0; at + kMac <= search.data.size(); at += kMac)
        if (std::equal(mac, mac + kMac, search.data.begin() + static_cast<std::ptrdiff_t>(at)))
            return false;
    search.data.insert(search.data.end(), mac, mac + kMac);
    return true;
}

} // namespace lanpost
