// Where a controller request of a dialog goes over Ethernet: by UDP to the
// broadcast address when the screen has no fixed address (mode 0), else by
// TCP to its host address. lanpost itself redirects the broadcast target when
// its environment says so.
#pragma once

#include "comm/HostAddress.h"
#include "lanpost/lanpost.h"
#include "platform/Messages.h"

#include <cstdint>
#include <functional>
#include <optional>

class NkqFile;
struct NETHERNETTYPE;

// Hands one request to lanpost; KQP_PostPacket unless a test injects another.
using LanPoster = std::function<std::int32_t(const KQP_Packet*)>;
LanPoster DefaultLanPoster();

// ScreenLanTarget: nullopt when the screen's fixed address is refused; such a
// request must not go anywhere.
std::optional<LanTarget> LanTargetOf(const NETHERNETTYPE& ethernet);

// A request with no data to the screen's controller (window = `window`, tag 0).
KQP_Packet MakeLanRequest(const LanTarget& target, std::uint32_t command, platform::HWND window);
