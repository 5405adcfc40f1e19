// What the serial engine does after a controller's reply and the words it
// shows for it, each a table keyed by (command, result). NCommBox::HandleReply
// looks both up and runs them; neither touches the port or the transfer.
#pragma once

#include "comm/ReportColors.h"

#include <cstdint>

namespace serialreply {

enum class StepKind {
    None,                // nothing follows
    Resend,              // the controller asks for the last frame again
    Abort,               // the transfer ends unfinished
    Finish,              // the transfer ends complete, its progress full
    SendFilePacket,      // the download goes on with file packet `packet`
    SendFirmwarePacket,  // the update goes on with firmware packet `packet`
    ReadManufactureDate, // the firmware version is followed by the date of manufacture
    CheckDetection,      // a comm-test answer of "baudrate" ends a baud-rate search
};

struct Step {
    StepKind kind = StepKind::None;
    std::int32_t packet = 0;
    bool operator==(const Step&) const = default;
};

// The step after a reply of `command` with `result`; `acknowledged` is the
// packet number the reply names (a packet acknowledgement asks for the next).
Step NextStep(int command, int result, std::int32_t acknowledged);

// A step that ends the transfer runs before the reply's words are shown, so
// a window hears of the end first; any other step runs after them.
constexpr bool EndsTransfer(StepKind kind) { return kind == StepKind::Abort || kind == StepKind::Finish; }

enum class WordsKind {
    None,            // nothing is shown
    Key,             // the language text named `text`
    Literal,         // `text` itself
    KeyAndReplyText, // the language text named `text`, " : ", the reply's text
    ReplyText,       // the reply's text
    ManufactureDate, // the date line led by the language text named `text`
};

struct Words {
    WordsKind kind = WordsKind::None;
    TColor color = 0;
    const char* text = nullptr;
};

// The words shown for a reply of `command` with `result`.
Words WordsFor(int command, int result);

} // namespace serialreply
