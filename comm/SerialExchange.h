// Which reply answers which request.
//
// The controller answers one request at a time with a reply that repeats the
// request's command (or command 0 when it could not take the frame at all).
// Packet acknowledgements of a transfer also carry a packet index: the packet
// received, or the one before it when the controller wants a packet again.
// Replies carry neither a file id nor anything else that ties them to one
// request, so a reply is taken for the one outstanding request only when it
// fits it; anything else is a leftover (a late answer to a request that has
// already timed out) and must not be reported or drive a transfer.
#pragma once

#include "comm/SerialFrame.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

// The request a written frame is waiting on.
struct OutstandingRequest {
    std::uint8_t command = 0;
    std::uint16_t index = 0;
    // The transfer (and so the image or firmware file) the request belongs to,
    // 0 for a single command.
    std::uint32_t owner = 0;
};

// The request written as `frame` (a whole request frame); nothing for bytes
// that are not one.
std::optional<OutstandingRequest> RequestOfFrame(const QByteArray& frame, std::uint32_t owner);

// Whether `reply` is the controller's answer to `request`.
bool ReplyAnswers(const OutstandingRequest& request, const SerialReply& reply);

// What ReplyPacketIndex gives for an acknowledgement that names no packet.
inline constexpr std::int32_t kNoPacketIndex = 0x0FFFFFFF;

// The packet index an acknowledgement names (big-endian data bytes 0-1), or
// kNoPacketIndex when it names none.
std::int32_t ReplyPacketIndex(const QByteArray& replyData);
