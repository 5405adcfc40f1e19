// One controller operation over the links the screen's controller model has:
// the serial link first (model bit 1), then Ethernet (bit 4). Over Ethernet a
// screen without a fixed address is reached by UDP broadcast, one with a fixed
// address by TCP to that address.
#pragma once

#include "comm/HostAddress.h"
#include "lanpost/lanpost.h"
#include "platform/Messages.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

class NCommBox;
class NkqFile;
struct NETHERNETTYPE;

namespace control {

inline constexpr std::uint32_t kBroadcastAddress = 0xFFFFFFFFu;

using EthernetTarget = ::LanTarget;

// Where an Ethernet request for this screen goes (ScreenLanTarget); nothing
// when the screen has a fixed address that is refused.
std::optional<EthernetTarget> TargetOf(const NETHERNETTYPE& ethernet);

// Hands one request to lanpost; the record and its data live for the call only.
using PacketPoster = std::function<void(const KQP_Packet& packet)>;
// Commands 1..4, 19 and the others that carry plain request data.
struct EthernetRequest {
    std::uint32_t command = 0;
    std::uint16_t word1 = 0;
    std::uint16_t word2 = 0;
    std::span<const std::uint8_t> data;
};

class ControllerLink {
public:
    // `box` may be null (no serial engine: the serial step is skipped).
    explicit ControllerLink(NCommBox* box);

    // Window that receives lanpost's answers (the dialog's platform window).
    void SetWindow(platform::HWND window) { window_ = window; }
    platform::HWND Window() const { return window_; }
    // Replaces KQP_PostPacket (tests record the requests instead).
    void SetPoster(PacketPoster poster) { poster_ = std::move(poster); }
    // Replaces the model table's lookup of the screen's CardCommFlags.
    void SetCommFlagsSource(std::function<std::uint8_t(const NkqFile&)> flagsOf) { flagsOf_ = std::move(flagsOf); }

    std::uint8_t CommFlags(const NkqFile& file) const;

    struct Sent {
        bool serial = false;
        bool ethernet = false;
    };
    // Runs `serial` on the engine when the model has the serial bit, then posts
    // `request` when it has the Ethernet bit. A fixed address that is not an
    // address is not posted: the window gets lanpost's refusal of a malformed
    // request (WM_KQP_ERROR with EINVAL) instead.
    Sent Run(const NkqFile& file, const std::function<void(NCommBox& box)>& serial, const EthernetRequest& request) const;

private:
    NCommBox* box_;
    platform::HWND window_ = 0;
    PacketPoster poster_;
    std::function<std::uint8_t(const NkqFile&)> flagsOf_;
};

} // namespace control
