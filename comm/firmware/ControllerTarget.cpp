#include "ControllerTarget.h"

#include "NkqFile.h"

#include <arpa/inet.h>

LanPoster DefaultLanPoster()
{
    return [](const KQP_Packet* p) { return KQP_PostPacket(p); };
}

std::optional<LanTarget> LanTargetOf(const NETHERNETTYPE& ethernet)
{
    if (ethernet.mode == 0)
        return LanTarget{KQP_TRANSPORT_UDP, 0xFFFFFFFFu};
    in_addr a{};
    const QByteArray text = ethernet.hostAddr.trimmed().toLatin1();
    if (::inet_pton(AF_INET, text.constData(), &a) != 1)
        return std::nullopt;
    return LanTarget{KQP_TRANSPORT_TCP, a.s_addr};
}

KQP_Packet MakeLanRequest(const LanTarget& target, std::uint32_t command, platform::HWND window)
{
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
