// Feeds arbitrary bytes to the reply receiver, and checks that a frame built
// from the same bytes parses back (after turning it into a reply's shape).
#include "comm/SerialFrame.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SerialReceiver rx;
    for (std::size_t i = 0; i < size; ++i) {
        if (rx.ParseByte(data[i])) {
            const SerialReply& r = rx.LastReply();
            if (r.command < 0 || r.command > 255 || r.result < 0 || r.result > 255 ||
                r.data.size() > 0xFFFF - 13)
                std::abort();
        }
        if (rx.State() < 0 || rx.State() > 0xFFFF)
            std::abort();
    }

    // A request frame whose header is reused as a reply header must parse:
    // the receiver reads bytes 8 and 9 as command and result and the rest up to
    // the checksum as data.
    SerialRequest req;
    req.command = size > 0 ? data[0] : 0;
    req.payload = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray frame = BuildSerialFrame(req);
    const int length = (std::uint8_t(frame[2]) << 8) | std::uint8_t(frame[3]);
    if (length != frame.size() || frame.size() < 20 || std::uint8_t(frame.back()) != 0xAA)
        std::abort();
    SerialReceiver back;
    int complete = 0;
    for (char c : frame)
        complete += back.ParseByte(std::uint8_t(c)) ? 1 : 0;
    if (complete != 1 || back.LastReply().data.size() != frame.size() - 13)
        std::abort();
    return 0;
}
