#include "comm/SerialExchange.h"

#include "comm/SerialCommand.h"

namespace {

std::uint16_t U16At(const QByteArray& b, qsizetype at)
{
    return std::uint16_t((std::uint8_t(b[at]) << 8) | std::uint8_t(b[at + 1]));
}

// Request frame offsets: command 10, index 11-12.
constexpr qsizetype kCommandAt = 10;
constexpr qsizetype kIndexAt = 11;

} // namespace

std::optional<OutstandingRequest> RequestOfFrame(const QByteArray& frame, std::uint32_t owner)
{
    if (frame.size() < kSerialRequestOverhead || !frame.startsWith("KQ"))
        return std::nullopt;
    OutstandingRequest r;
    r.command = std::uint8_t(frame[kCommandAt]);
    r.index = U16At(frame, kIndexAt);
    r.owner = owner;
    return r;
}

std::int32_t ReplyPacketIndex(const QByteArray& replyData)
{
    if (replyData.size() < 2)
        return kNoPacketIndex;
    return U16At(replyData, 0);
}

bool ReplyAnswers(const OutstandingRequest& request, const SerialReply& reply)
{
    // Command 0: the controller could not take the frame, whichever it was.
    if (reply.command == SC_ProtocolError)
        return true;
    if (reply.command != request.command)
        return false;
    switch (request.command) {
    case SC_FilePacket:
    case SC_FirmwarePacket: {
        // An acknowledgement drives the next packet, so it has to name this
        // packet, or the one before it (send this one again). One without an
        // index ends the transfer quietly and is taken as it is.
        if (reply.result != SerialResult::Success)
            return true;
        const std::int32_t acked = ReplyPacketIndex(reply.data);
        return acked == kNoPacketIndex || acked == request.index || acked + 1 == request.index;
    }
    default:
        return true;
    }
}
