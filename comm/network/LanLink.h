// How the network windows hand requests to lanpost: the target of a screen
// (UDP broadcast when it has no fixed address, TCP to its host address
// otherwise), one posting function that tests replace, and the refusal a
// window gets when a screen's fixed address is unusable.
#pragma once

#include "comm/HostAddress.h"
#include "lanpost/lanpost.h"
#include "platform/Messages.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

struct NETHERNETTYPE;

namespace network {

// Hands one request to lanpost; the record and its data live for the call only.
using PacketPoster = std::function<void(const KQP_Packet& packet)>;
// KQP_PostPacket.
PacketPoster LanpostPoster();

using LanTarget = ::LanTarget;

inline LanTarget BroadcastTarget() { return {KQP_TRANSPORT_UDP, 0xFFFFFFFFu}; }

// Where a request about this screen goes (ScreenLanTarget); nothing when the
// screen has a fixed address that is not usable.
std::optional<LanTarget> ScreenTarget(const NETHERNETTYPE& ethernet);

// Builds the record (tag 0) and posts it.
void PostRequest(const PacketPoster& poster, const LanTarget& target, std::uint32_t command, std::uint16_t word1,
                 std::uint16_t word2, std::span<const std::uint8_t> data, platform::HWND window);

// Answers `window` the way lanpost answers a malformed request (WM_KQP_ERROR
// with EINVAL), so the window reports it like any other lanpost error.
void RefuseRequest(platform::HWND window);

}  // namespace network
