#include "LanLink.h"

#include "document/NkqFile.h"

#include <arpa/inet.h>

#include <cerrno>

namespace network {

PacketPoster LanpostPoster()
{
    return [](const KQP_Packet& p) { KQP_PostPacket(&p); };
}

std::optional<std::uint32_t> HostAddress(const QString& text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    in_addr a{};
    if (bytes.isEmpty() || bytes.contains('\0') || ::inet_aton(bytes.constData(), &a) == 0)
        return std::nullopt;
    if (a.s_addr == 0xFFFFFFFFu)
        return std::nullopt;
    return a.s_addr;
}

std::optional<LanTarget> ScreenTarget(const NETHERNETTYPE& ethernet)
{
    if (ethernet.mode == 0)
        return BroadcastTarget();
    const auto address = HostAddress(ethernet.hostAddr);
    if (!address)
        return std::nullopt;
    return LanTarget{KQP_TRANSPORT_TCP, *address};
}

void PostRequest(const PacketPoster& poster, const LanTarget& target, std::uint32_t command, std::uint16_t word1,
                 std::uint16_t word2, std::span<const std::uint8_t> data, platform::HWND window)
{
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
