// The 20-byte head of a controller firmware file, read and written.
//
//   0  2  "KQ"
//   2  5  version text, zero-padded
//   7 10  packing date "yyyy?mm?dd" (? = the user's date separator)
//  17  1  0
//  18  1  module type
//  19  1  processor type
//
// Header-only so that both lanpost (which takes the key byte for the block
// scrambling) and the serial side can use it without linking each other.
#pragma once

#include "lanpost/TransferSizes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace lanpost {

struct FirmwareHead {
    static constexpr std::size_t kSize = kFirmwareHeadSize;
    // The body after the head travels in blocks (TransferSizes.h), over the
    // serial line and over Ethernet alike.
    static constexpr std::size_t kMaxFileSize = kMaxFirmwareSize;

    std::array<std::uint8_t, 2> magic{'K', 'Q'};
    std::array<std::uint8_t, 5> version{};
    std::array<std::uint8_t, 10> date{};
    std::uint8_t moduleType = 0;
    std::uint8_t cpuType = 0;

    bool HasMagic() const { return magic[0] == 'K' && magic[1] == 'Q'; }

    // The version as text, without the zero padding.
    std::string_view VersionText() const
    {
        auto end = std::find(version.begin(), version.end(), std::uint8_t{0});
        return {reinterpret_cast<const char*>(version.data()), static_cast<std::size_t>(end - version.begin())};
    }
    std::string_view DateText() const
    {
        auto end = std::find(date.begin(), date.end(), std::uint8_t{0});
        return {reinterpret_cast<const char*>(date.data()), static_cast<std::size_t>(end - date.begin())};
    }

    // Builds a head; texts longer than their field are cut, shorter ones padded with 0.
    static FirmwareHead Make(std::string_view versionText, std::string_view dateText, std::uint8_t module,
                             std::uint8_t cpu)
    {
        FirmwareHead h;
        std::copy_n(versionText.begin(), std::min(versionText.size(), h.version.size()), h.version.begin());
        std::copy_n(dateText.begin(), std::min(dateText.size(), h.date.size()), h.date.begin());
        h.moduleType = module;
        h.cpuType = cpu;
        return h;
    }

    // Reads the head from the start of a file; nullopt when fewer than 20 bytes.
    // The magic is not checked here: callers that require it test HasMagic().
    static std::optional<FirmwareHead> Parse(std::span<const std::uint8_t> file)
    {
        if (file.size() < kSize)
            return std::nullopt;
        FirmwareHead h;
        std::copy_n(file.begin(), 2, h.magic.begin());
        std::copy_n(file.begin() + 2, 5, h.version.begin());
        std::copy_n(file.begin() + 7, 10, h.date.begin());
        h.moduleType = file[18];
        h.cpuType = file[19];
        return h;
    }

    std::array<std::uint8_t, kSize> Encode() const
    {
        std::array<std::uint8_t, kSize> out{};
        std::copy(magic.begin(), magic.end(), out.begin());
        std::copy(version.begin(), version.end(), out.begin() + 2);
        std::copy(date.begin(), date.end(), out.begin() + 7);
        out[17] = 0;
        out[18] = moduleType;
        out[19] = cpuType;
        return out;
    }
};

enum class FirmwareFault {
    None,
    NotFirmware,  // shorter than the head, or no "KQ" at its start
    NoBody,       // the head alone: nothing to send after it
    TooLarge,     // more blocks than a transfer carries
};

// The one check of a firmware file before any of it is sent, over the serial
// line or over Ethernet: a "KQ" head, a body after it, at most kMaxBlocks
// blocks of body.
inline FirmwareFault CheckFirmwareFile(std::span<const std::uint8_t> file)
{
    const auto head = FirmwareHead::Parse(file);
    if (!head || !head->HasMagic())
        return FirmwareFault::NotFirmware;
    if (file.size() == FirmwareHead::kSize)
        return FirmwareFault::NoBody;
    if (file.size() > FirmwareHead::kMaxFileSize)
        return FirmwareFault::TooLarge;
    return FirmwareFault::None;
}

} // namespace lanpost
