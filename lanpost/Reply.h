// Deciding what a received frame means for the request in flight.
#pragma once

#include "lanpost/EthFrame.h"
#include "lanpost/PacketNode.h"

#include <span>

namespace lanpost {

// True when `frame` is a valid reply (bit 7 set) to `head`'s command; then
// `reply` holds its fields with bit 7 cleared and `sender`, the controller
// that sent it (the one asked, or for a broadcast whichever answered).
bool MatchReply(const PacketNode& head, std::uint32_t sender, std::span<const std::uint8_t> frame,
                KQP_Reply& reply);

// A controller answered the search (command 17): its MAC address, the first
// six reply bytes, joins the list the request carries on its repeats, once,
// and only while the list fits in a frame. False when nothing was added.
bool RememberSearchAnswer(PacketNode& search, const KQP_Reply& reply);

} // namespace lanpost
