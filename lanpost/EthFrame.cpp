/*
 * Builds, checks and reassembles controller frames. BuildFrame writes the header, data and
 * trailer, then sums the finished frame and stores the checksum at byte 9. CheckFrame redoes that
 * sum on received bytes and fills a reply whose data points into them. StreamAssembler keeps TCP
 * bytes in a buffer with a read offset; Next scans for "KQ", waits until a whole frame is there,
 * and skips one byte past any candidate that fails.
 */
#include "lanpost/EthFrame.h"

#include "lanpost/ByteOrder.h"

#include <algorithm>
#include <numeric>

namespace lanpost {

std::uint16_t FrameChecksum(std::span<const std::uint8_t> frame)
{
    std::uint32_t sum = 0;
    // Bytes 9 and 10 hold the checksum itself, so they are left out; truncating to 16 bits makes
    // the sum wrap, e.g. 70000 becomes 4464.
    for (std::size_t i = 0; i < frame.size(); ++i)
        if (i != 9 && i != 10)
            sum += frame[i];
    return static_cast<std::uint16_t>(sum);
}

std::size_t BuildFrame(const PacketNode& packet, std::span<std::uint8_t, kFrameBufferSize> out)
{
    const std::size_t n = packet.data.size();
    if (n > KQP_MAX_DATA)
        return 0;
    out[0] = 'K';
    out[1] = 'Q';
    out[2] = static_cast<std::uint8_t>(packet.command);
    PutBE16(out, 3, packet.word1);
    PutBE16(out, 5, packet.word2);
    PutBE16(out, 7, static_cast<std::uint16_t>(n));
    PutBE16(out, 9, 0);
    std::copy(packet.data.begin(), packet.data.end(), out.begin() + 11);
    out[11 + n] = kTrailer;
    // Header (11 bytes) plus trailer (1) plus data: 4 data bytes give a 16-byte frame with the
    // trailer at index 15.
    const std::size_t len = n + kFrameOverhead;
    PutBE16(out, 9, FrameChecksum(out.first(len)));
    return len;
}

bool CheckFrame(KQP_Reply& reply, std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kFrameOverhead || bytes[0] != 'K' || bytes[1] != 'Q')
        return false;
    const std::size_t n = GetBE16(bytes, 7);
    if (n + kFrameOverhead > bytes.size())
        return false;
    // Cut to the declared length, so bytes of a following frame do not enter the checksum.
    const auto frame = bytes.first(n + kFrameOverhead);
    if (FrameChecksum(frame) != GetBE16(frame, 9))
        return false;
    if (frame[11 + n] != kTrailer)
        return false;
    reply.command = frame[2];
    reply.status = GetBE16(frame, 3);
    reply.word2 = GetBE16(frame, 5);
    reply.length = static_cast<std::uint32_t>(n);
    reply.data = n > 0 ? frame.data() + 11 : nullptr;
    return true;
}

void StreamAssembler::Append(std::span<const std::uint8_t> bytes)
{
    // Dropping consumed bytes before inserting keeps the buffer from growing with every receive.
    Compact();
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void StreamAssembler::Reset()
{
    buffer_.clear();
    start_ = 0;
}

void StreamAssembler::Compact()
{
    if (start_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
}

std::optional<std::span<const std::uint8_t>> StreamAssembler::Next()
{
    for (;;) {
        std::span<const std::uint8_t> rest(buffer_.data() + start_, buffer_.size() - start_);
        // Skip to the next "KQ" (a lone trailing 'K' may be the start of one).
        std::size_t skip = 0;
        while (skip < rest.size() && !(rest[skip] == 'K' && (skip + 1 == rest.size() || rest[skip + 1] == 'Q')))
            ++skip;
        start_ += skip;
        rest = rest.subspan(skip);
        // Fewer than 9 bytes means the length field at 7 and 8 is not all there yet; start_
        // already skips the noise, so it is not scanned again.
        if (rest.size() < 9)
            return std::nullopt;
        const std::size_t n = GetBE16(rest, 7);
        if (n > KQP_MAX_DATA) {  // no frame is that long: this "KQ" was noise
            // Step past this 'K' only, so a real "KQ" starting inside the rejected bytes is still
            // found.
            ++start_;
            continue;
        }
        if (rest.size() < n + kFrameOverhead)
            return std::nullopt;
        KQP_Reply probe{};
        if (!CheckFrame(probe, rest.first(n + kFrameOverhead))) {
            ++start_;
            continue;
        }
        start_ += n + kFrameOverhead;
        return rest.first(n + kFrameOverhead);
    }
}

} // namespace lanpost
