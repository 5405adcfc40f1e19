/*
 * Builds and checks the simulator's own frames: a 12-byte frame around the data, with a 16-bit sum
 * over every byte except the sum field itself and a 0xAA trailer. DecodeFrame validates one frame
 * at the front of a buffer. TakeFrames calls it repeatedly on a TCP buffer, skipping junk and
 * keeping an incomplete tail.
 */
#include "tests/sim/ethernet/SimFrame.h"

namespace sim {

namespace {

std::uint16_t Sum(std::span<const std::uint8_t> frame)
{
    unsigned total = 0;
    for (std::size_t i = 0; i < frame.size(); ++i)
        total += (i == 9 || i == 10) ? 0u : frame[i];
    return static_cast<std::uint16_t>(total & 0xFFFF);
}

} // namespace

std::vector<std::uint8_t> EncodeFrame(std::uint8_t command, std::uint16_t word1, std::uint16_t word2,
                                      std::span<const std::uint8_t> data)
{
    // Example: 3 data bytes give a 15-byte frame, with data at 11–13 and the trailer at 14.
    std::vector<std::uint8_t> f(data.size() + 12, 0);
    f[0] = 'K';
    f[1] = 'Q';
    f[2] = command;
    f[3] = std::uint8_t(word1 >> 8);
    f[4] = std::uint8_t(word1);
    f[5] = std::uint8_t(word2 >> 8);
    f[6] = std::uint8_t(word2);
    f[7] = std::uint8_t(data.size() >> 8);
    f[8] = std::uint8_t(data.size());
    for (std::size_t i = 0; i < data.size(); ++i)
        f[11 + i] = data[i];
    f[11 + data.size()] = 0xAA;
    const auto s = Sum(f);
    f[9] = std::uint8_t(s >> 8);
    f[10] = std::uint8_t(s);
    return f;
}

std::optional<SimFrame> DecodeFrame(std::span<const std::uint8_t> b, std::size_t* used)
{
    if (b.size() < 12 || b[0] != 'K' || b[1] != 'Q')
        return std::nullopt;
    const std::size_t n = (std::size_t(b[7]) << 8) | b[8];
    // The length field says how much is needed; fewer bytes mean the frame is not whole yet.
    if (b.size() < n + 12)
        return std::nullopt;
    auto frame = b.first(n + 12);
    if (frame[n + 11] != 0xAA || Sum(frame) != ((std::uint16_t(frame[9]) << 8) | frame[10]))
        return std::nullopt;
    SimFrame f;
    f.command = frame[2];
    f.word1 = std::uint16_t((frame[3] << 8) | frame[4]);
    f.word2 = std::uint16_t((frame[5] << 8) | frame[6]);
    f.data.assign(frame.begin() + 11, frame.begin() + 11 + static_cast<std::ptrdiff_t>(n));
    if (used)
        *used = n + 12;
    return f;
}

std::vector<SimFrame> TakeFrames(std::vector<std::uint8_t>& stream)
{
    std::vector<SimFrame> out;
    std::size_t pos = 0;
    while (pos < stream.size()) {
        // Fewer than 12 bytes left: a byte other than 'K' is dropped, while a 'K' may begin a
        // frame, so the rest waits for more data.
        if (stream.size() - pos < 12) {
            if (stream[pos] != 'K')
                ++pos;  // cannot start a frame
            else
                break;
            continue;
        }
        std::size_t used = 0;
        if (auto f = DecodeFrame(std::span(stream).subspan(pos), &used)) {
            out.push_back(std::move(*f));
            pos += used;
            continue;
        }
        // Incomplete frame at the front: wait for the rest; otherwise skip a byte.
        const std::size_t n = (std::size_t(stream[pos + 7]) << 8) | stream[pos + 8];
        // A frame that claims a length of at most 1488 and has not fully arrived is waited for. A
        // complete frame that fails its checks, or an implausible length, drops one byte and the
        // search resumes at the next.
        if (stream[pos] == 'K' && stream[pos + 1] == 'Q' && n <= 1488 && stream.size() - pos < n + 12)
            break;
        ++pos;
    }
    // Only the consumed prefix is removed; the unread tail stays in the buffer.
    stream.erase(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(pos));
    return out;
}

} // namespace sim
