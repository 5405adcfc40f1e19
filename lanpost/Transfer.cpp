#include "lanpost/Transfer.h"

#include "lanpost/ByteOrder.h"
#include "lanpost/FirmwareHead.h"

#include "platform/BoundedRead.h"

#include <algorithm>
#include <cerrno>
#include <string>

namespace lanpost {

namespace {

// The largest file a transfer carries: its head and the most blocks.
std::size_t MaxFileSize(std::uint8_t command)
{
    return command == 8 ? kMaxImageSize : kMaxFirmwareSize;
}

// Reads a whole file; 0 or the errno of the refusal or failing call. Only a
// regular file is read, never waiting on a FIFO, never beyond what the
// transfer could carry (EFBIG).
int ReadFile(const std::string& path, std::uint8_t command, std::vector<std::uint8_t>& out)
{
    platform::BoundedRead read = platform::ReadBoundedFile(path, MaxFileSize(command));
    if (read.Ok())
        out = std::move(read.bytes);
    return read.error;
}

} // namespace

std::variant<Transfer, int> Transfer::Open(const PacketNode& request)
{
    // The path runs to the first zero byte (or to the end of the data).
    auto end = std::find(request.data.begin(), request.data.end(), std::uint8_t{0});
    std::string path(request.data.begin(), end);
    if (path.empty())
        return ENOENT;
    std::vector<std::uint8_t> file;
    if (int err = ReadFile(path, std::uint8_t(request.command & 0xFF), file))
        return err;
    return FromBytes(request, std::move(file));
}

std::variant<Transfer, int> Transfer::FromBytes(const PacketNode& request, std::vector<std::uint8_t> file)
{
    Transfer t;
    t.address_ = request.address;
    t.transport_ = request.transport;
    t.window_ = request.window;
    t.tag_ = request.tag;
    std::size_t body = 0;
    if ((request.command & 0xFF) == 8) {
        if (file.size() < kImageHeadSize)
            return EINVAL;
        t.mode_ = Mode::Image;
        t.key_ = GetBE16(file, 16);
        body = file.size() - kImageHeadSize;
    } else if ((request.command & 0xFF) == 11) {
        switch (CheckFirmwareFile(file)) {
        case FirmwareFault::None: break;
        case FirmwareFault::TooLarge: return KQP_ERROR_FILE_TOO_BIG;
        case FirmwareFault::NotFirmware:
        case FirmwareFault::NoBody: return KQP_ERROR_NOT_FIRMWARE;
        }
        const auto head = FirmwareHead::Parse(file);
        t.mode_ = Mode::Firmware;
        t.key_ = head->moduleType;
        body = file.size() - kFirmwareHeadSize;
    } else {
        return EINVAL;
    }
    const std::size_t count = (body + kBlockSize - 1) / kBlockSize;
    if (count == 0)
        return EINVAL;
    if (count > 0xFFFF)
        return EFBIG;
    t.blocks_ = static_cast<std::uint16_t>(count);
    t.file_ = std::move(file);
    return t;
}

std::vector<std::uint8_t> Transfer::Block(std::uint32_t b) const
{
    // Image blocks count from 1 after the 200-byte head, firmware blocks from 0 after the 20-byte head.
    const std::size_t head = mode_ == Mode::Image ? kImageHeadSize : kFirmwareHeadSize;
    const std::size_t index = mode_ == Mode::Image ? (b >= 1 ? b - 1 : 0) : b;
    const std::size_t from = std::min(file_.size(), head + index * kBlockSize);
    const std::size_t to = std::min(file_.size(), from + kBlockSize);
    std::vector<std::uint8_t> out(file_.begin() + static_cast<std::ptrdiff_t>(from),
                                  file_.begin() + static_cast<std::ptrdiff_t>(to));
    if (mode_ == Mode::Firmware) {
        const std::uint8_t x = static_cast<std::uint8_t>(((key_ << 4) & 0xF0) + ((key_ >> 10) & 0x0F));
        for (auto& byte : out)
            byte ^= x;
    }
    return out;
}

PacketNode Transfer::PhasePacket(std::time_t now) const
{
    PacketNode p;
    p.transport = transport_;
    p.address = address_;
    p.window = window_;
    p.tag = tag_;
    p.word1 = key_;
    const auto cur = static_cast<std::uint16_t>(current_);
    static constexpr std::uint8_t kImageCommands[4] = {8, 9, 10, 15};
    static constexpr std::uint8_t kFirmwareCommands[4] = {11, 12, 13, 16};
    if (mode_ == Mode::Image) {
        p.command = kImageCommands[phase_];
        switch (phase_) {
        case 0: p.word2 = blocks_; break;
        case 1:
            p.word2 = cur;
            p.data.assign(file_.begin(), file_.begin() + kImageHeadSize);
            break;
        case 2:
            p.word2 = cur;
            p.data = Block(current_);
            break;
        default: p.word2 = cur; break;
        }
    } else {
        p.command = kFirmwareCommands[phase_];
        switch (phase_) {
        case 0:
            p.word2 = 0;
            p.data.resize(4);
            PutLE32(p.data, 0, static_cast<std::uint32_t>(now));
            break;
        case 1:
            p.word2 = blocks_;
            p.data.resize(4);
            PutBE32(p.data, 0, static_cast<std::uint32_t>(file_.size() - kFirmwareHeadSize));
            break;
        case 2:
            p.word2 = cur;
            p.data = Block(current_);
            break;
        default: p.word2 = cur; break;
        }
    }
    return p;
}

Transfer::Outcome Transfer::Acknowledge(std::uint8_t command, std::uint16_t status, std::uint16_t word2)
{
    Outcome out;
    out.status = status;
    static constexpr std::uint8_t kImageCommands[4] = {8, 9, 10, 15};
    static constexpr std::uint8_t kFirmwareCommands[4] = {11, 12, 13, 16};
    const std::uint8_t expected = (mode_ == Mode::Image ? kImageCommands : kFirmwareCommands)[phase_];
    if (command != expected) {  // not an answer to the frame in flight
        out.ignored = true;
        return out;
    }
    if (status != 0) {
        if (command == 15 && status == 2) {  // the controller already had the image: success
            out.status = 0;
            out.ended = true;
        } else if (command == 11 && status == 9) {
            out.busy = true;  // phase stays 0: the announcement goes out again
        } else {
            out.ended = true;
        }
        return out;
    }
    switch (command) {
    case 8:
    case 11: phase_ = 1; break;
    case 9:
        phase_ = 2;
        current_ = 1;
        break;
    case 12:
        phase_ = 2;
        current_ = 0;
        break;
    case 10:
    case 13:
        // Only the block in flight is acknowledged: the protocol has no
        // sequence number, and a repeat of an earlier block, or of a later one
        // from an earlier transfer, must not move the transfer.
        if (word2 != current_) {
            out.ignored = true;
            return out;
        }
        current_ = std::uint32_t(word2) + 1;
        if (command == 10 ? current_ > blocks_ : current_ >= blocks_)
            phase_ = 3;
        break;
    case 15:
    case 16: out.ended = true; break;
    default: out.ended = true; break;
    }
    return out;
}

} // namespace lanpost
