/*
 * Sends one controller operation over each link the screen's model flags name. It calls the serial
 * engine directly and hands a lanpost packet addressed for Ethernet to a replaceable poster.
 * lanpost's answers are aimed at the window set beforehand.
 */
#include "comm/control/ControllerLink.h"

#include "comm/NCommBox.h"
#include "document/NCardType.h"
#include "document/NkqFile.h"

#include <cerrno>

namespace control {

std::optional<EthernetTarget> TargetOf(const NETHERNETTYPE& ethernet)
{
    return ScreenLanTarget(ethernet);
}

ControllerLink::ControllerLink(NCommBox* box)
    : box_(box), poster_([](const KQP_Packet& p) { KQP_PostPacket(&p); })
{
}

std::uint8_t ControllerLink::CommFlags(const NkqFile& file) const
{
    // A set source replaces the file's own flags.
    return flagsOf_ ? flagsOf_(file) : file.GetCommFlags();
}

ControllerLink::Sent ControllerLink::Run(const NkqFile& file, const std::function<void(NCommBox&)>& serial,
                                         const EthernetRequest& request) const
{
    Sent sent;
    const std::uint8_t flags = CommFlags(file);
    // The serial step needs both the engine and a callable. Its outcome does not stop the Ethernet
    // step, so both may run.
    if ((flags & CardCommSerial) && box_ && serial) {
        serial(*box_);
        sent.serial = true;
    }
    if (flags & CardCommEthernet) {
        const auto target = TargetOf(file.ethernet);
        if (!target) {
            // The error is sent synchronously to the window. A serial step already run stays
            // reported in `sent`.
            platform::SendMessage(window_, WM_KQP_ERROR, platform::WPARAM(EINVAL), 0);
            return sent;
        }
        const KQP_Packet packet{target->transport, request.command, request.word1, request.word2, target->address,
                                request.data.empty() ? nullptr : request.data.data(),
                                std::uint32_t(request.data.size()), window_, 0};
        poster_(packet);
        sent.ethernet = true;
    }
    return sent;
}

} // namespace control
