// The step the serial engine takes after each reply, and the replies that
// show no words, read from the rule tables without a port.
#include "comm/SerialCommand.h"
#include "comm/SerialReplyRules.h"

#include <gtest/gtest.h>

#include <string>

using serialreply::Step;
using serialreply::StepKind;

namespace {

std::string Name(StepKind kind)
{
    switch (kind) {
    case StepKind::None: return "None";
    case StepKind::Resend: return "Resend";
    case StepKind::Abort: return "Abort";
    case StepKind::Finish: return "Finish";
    case StepKind::SendFilePacket: return "SendFilePacket";
    case StepKind::SendFirmwarePacket: return "SendFirmwarePacket";
    case StepKind::ReadManufactureDate: return "ReadManufactureDate";
    case StepKind::CheckDetection: return "CheckDetection";
    }
    return "?";
}

} // namespace

TEST(SerialReplyRules, NextStepByCommandAndResult)
{
    using namespace SerialResult;
    struct Case {
        int command;
        int result;
        std::int32_t acknowledged; // the packet number the reply names
        Step step;
    };
    const Case cases[] = {
        // The controller could not take a frame: a bad checksum sends it
        // again, anything else ends what was going on.
        {SC_ProtocolError, ChecksumError, 0, {StepKind::Resend}},
        {SC_ProtocolError, ProtocolTypeError, 0, {StepKind::Abort}},
        {SC_ProtocolError, 9, 0, {StepKind::Abort}},

        // Download: start, head, then each acknowledgement asks for the
        // packet after the one it names, until the file is complete.
        {SC_FileStart, Success, 0, {StepKind::SendFilePacket, 0}},
        {SC_FileStart, 0, 0, {StepKind::Abort}},
        {SC_FileHead, Success, 0, {StepKind::SendFilePacket, 1}},
        {SC_FileHead, DataLengthError, 0, {StepKind::Abort}},
        {SC_FilePacket, Success, 1, {StepKind::SendFilePacket, 2}},
        {SC_FilePacket, Success, 41, {StepKind::SendFilePacket, 42}},
        {SC_FilePacket, FileComplete, 7, {StepKind::Finish}},
        // The firmware's completion code does not complete a download.
        {SC_FilePacket, FirmwareComplete, 7, {StepKind::Abort}},
        {SC_FilePacket, PacketError, 7, {StepKind::Abort}},

        // Firmware update: the same course with its own codes.
        {SC_UpdateTag, Success, 0, {StepKind::SendFirmwarePacket, 0}},
        {SC_UpdateTag, ModuleTypeError, 0, {StepKind::Abort}},
        {SC_UpdateTag, 4, 0, {StepKind::Abort}},
        {SC_FirmwareStart, Success, 0, {StepKind::SendFirmwarePacket, 1}},
        {SC_FirmwareStart, 0, 0, {StepKind::Abort}},
        {SC_FirmwarePacket, Success, 3, {StepKind::SendFirmwarePacket, 4}},
        {SC_FirmwarePacket, FirmwareComplete, 3, {StepKind::Finish}},
        {SC_FirmwarePacket, FileComplete, 3, {StepKind::Abort}},

        // Single requests: only two lead on, and no failure ends a transfer.
        {SC_GetFirmwareVersion, Success, 0, {StepKind::ReadManufactureDate}},
        {SC_GetFirmwareVersion, 0, 0, {StepKind::None}},
        {SC_CommTest, Success, 0, {StepKind::CheckDetection}},
        {SC_CommTest, 0, 0, {StepKind::None}},
        {SC_SetTime, Success, 0, {StepKind::None}},
        {SC_SetTime, 0, 0, {StepKind::None}},
        {SC_ClearData, 0, 0, {StepKind::None}},
        {SC_SetBaudrate, 0, 0, {StepKind::None}},
        {SC_GetMfrDate, Success, 0, {StepKind::None}},
        // A command the engine does not know.
        {99, Success, 0, {StepKind::None}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + "/" + std::to_string(c.result));
        const Step step = serialreply::NextStep(c.command, c.result, c.acknowledged);
        EXPECT_EQ(Name(step.kind), Name(c.step.kind));
        EXPECT_EQ(step.packet, c.step.packet);
    }
}

TEST(SerialReplyRules, RepliesWithoutWords)
{
    using namespace SerialResult;
    // Packets go by silently; a refused clear or screen test and an update
    // tag refused for another reason than module or CPU type say nothing.
    const std::pair<int, int> silent[] = {
        {SC_FilePacket, Success}, {SC_FirmwarePacket, Success}, {SC_ClearData, 0},
        {SC_TestScreen, 0},       {SC_UpdateTag, 4},            {99, Success},
    };
    for (const auto& [command, result] : silent) {
        SCOPED_TRACE(std::to_string(command) + "/" + std::to_string(result));
        EXPECT_EQ(serialreply::WordsFor(command, result).kind, serialreply::WordsKind::None);
    }
}
