// Block transfers: a display image (command 8) or a firmware file (command
// 11) is sent as an announcement, a head or size frame, numbered 1000-byte
// blocks and an end frame, each frame only after the controller acknowledged
// the one before.
//
//   image     8 (C blocks) -> 9 (200-byte head) -> 10 block 1..C -> 15
//   firmware 11 (time)     -> 12 (body size)    -> 13 block 0..C-1 (scrambled) -> 16
//
// The image's key word is its id (head bytes 16-17), the firmware's the
// module type byte of its head. This class is the transfer's state; the
// connection's worker does the sending and waiting.
#pragma once

#include "lanpost/EthFrame.h"
#include "lanpost/PacketNode.h"
#include "lanpost/TransferSizes.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace lanpost {

class Transfer {
public:
    enum class Mode { Image = 1, Firmware = 2 };

    // Sets a transfer up from a command 8 or 11 request whose data name a
    // file. Returns the transfer, or an errno value: the file's read error
    // (ENODEV or EISDIR for what is no regular file), EINVAL for an image too
    // short for its head or without a block, ENOEXEC for a firmware file
    // that fails CheckFirmwareFile, EFBIG for more blocks than a 16-bit count
    // holds.
    static std::variant<Transfer, int> Open(const PacketNode& request);
    // The same from file contents already read.
    static std::variant<Transfer, int> FromBytes(const PacketNode& request, std::vector<std::uint8_t> file);

    // The packet of the current phase (carries the request's window and tag).
    // `now` is the UTC time the firmware announcement carries.
    PacketNode PhasePacket(std::time_t now = std::time(nullptr)) const;

    struct Outcome {
        bool ignored = false;      // not the frame in flight (another block): keep waiting, report nothing
        std::uint16_t status = 0;  // status to report
        bool ended = false;        // the transfer is over (done or failed)
        bool busy = false;         // controller asked to wait: pause, then announce again
    };
    // Applies a matching reply (command without bit 7) to the current phase.
    Outcome Acknowledge(std::uint8_t command, std::uint16_t status, std::uint16_t word2);

    Mode GetMode() const { return mode_; }
    int Phase() const { return phase_; }
    std::uint16_t KeyWord() const { return key_; }
    std::uint16_t BlockCount() const { return blocks_; }
    std::uint32_t CurrentBlock() const { return current_; }

private:
    Transfer() = default;
    std::vector<std::uint8_t> Block(std::uint32_t b) const;

    Mode mode_ = Mode::Image;
    int phase_ = 0;
    std::vector<std::uint8_t> file_;
    std::uint16_t key_ = 0;
    std::uint16_t blocks_ = 0;
    std::uint32_t current_ = 0;
    std::uint32_t address_ = 0;
    std::uint32_t transport_ = 0;
    KQP_HWND window_ = 0;
    std::uint32_t tag_ = 0;
};

} // namespace lanpost
