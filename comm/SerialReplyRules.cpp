/*
 * Decides what a reply leads to, using two tables keyed by command and result. kSteps gives the
 * next action: a transfer's next packet, a resend, an abort, or a detection or date follow-up.
 * kWords gives the report text and colour. Find scans a table from the top and takes the first row
 * that fits, so a result-specific row must stand above its command's kOther row. A pair with no
 * row yields the outcome's default value; that is what commands without a row get, such as
 * SC_SetTime in kSteps.
 */
#include "comm/SerialReplyRules.h"

#include "comm/SerialCommand.h"

#include <optional>
#include <span>

namespace serialreply {

namespace {

using namespace SerialResult;

// A row applies to its command and result; a row without a result applies to
// every result of its command that no earlier row names.
template <typename Outcome>
struct Row {
    int command;
    std::optional<int> result;
    Outcome outcome;
};

// Rows are tested in order, so moving a kOther row upward would hide every row below it for that
// command.
template <typename Outcome>
Outcome Find(std::span<const Row<Outcome>> rows, int command, int result)
{
    for (const Row<Outcome>& row : rows)
        if (row.command == command && (!row.result || *row.result == result))
            return row.outcome;
    return {};
}

// In a step row, the packet that follows the one the reply acknowledges.
constexpr std::int32_t kAfterAcknowledged = -1;

constexpr std::nullopt_t kOther = std::nullopt;

// A FileStart success leads to packet 0 and a FileHead success to packet 1; after that, each
// acknowledged packet leads to the next. Firmware follows the same pattern with UpdateTag and
// FirmwareStart. Only a checksum error under command 0 is resent; any other command 0 reply
// aborts.
constexpr Row<Step> kSteps[] = {
    {SC_ProtocolError, ChecksumError, {StepKind::Resend}},
    {SC_ProtocolError, kOther, {StepKind::Abort}}, // the request was not taken: nothing follows

    {SC_FileStart, Success, {StepKind::SendFilePacket, 0}},
    {SC_FileStart, kOther, {StepKind::Abort}},
    {SC_FileHead, Success, {StepKind::SendFilePacket, 1}},
    {SC_FileHead, kOther, {StepKind::Abort}},
    {SC_FilePacket, Success, {StepKind::SendFilePacket, kAfterAcknowledged}},
    {SC_FilePacket, FileComplete, {StepKind::Finish}},
    {SC_FilePacket, kOther, {StepKind::Abort}},

    {SC_UpdateTag, Success, {StepKind::SendFirmwarePacket, 0}},
    {SC_UpdateTag, kOther, {StepKind::Abort}},
    {SC_FirmwareStart, Success, {StepKind::SendFirmwarePacket, 1}},
    {SC_FirmwareStart, kOther, {StepKind::Abort}},
    {SC_FirmwarePacket, Success, {StepKind::SendFirmwarePacket, kAfterAcknowledged}},
    {SC_FirmwarePacket, FirmwareComplete, {StepKind::Finish}},
    {SC_FirmwarePacket, kOther, {StepKind::Abort}},

    {SC_GetFirmwareVersion, Success, {StepKind::ReadManufactureDate}},
    {SC_CommTest, Success, {StepKind::CheckDetection}},
};

// Key rows hold a language key that is looked up for the report, while RedLiteral rows carry their
// text as it stands.
constexpr Words Green(const char* key) { return {WordsKind::Key, clReportGreen, key}; }
constexpr Words Red(const char* key) { return {WordsKind::Key, clReportRed, key}; }
constexpr Words Orange(const char* key) { return {WordsKind::Key, clReportOrange, key}; }
constexpr Words RedLiteral(const char* text) { return {WordsKind::Literal, clReportRed, text}; }

// Some commands have only a Success row here (SC_ClearData, SC_TestScreen). SC_UpdateTag has no
// kOther row. Their other results therefore yield default Words.
constexpr Row<Words> kWords[] = {
    {SC_ProtocolError, ChecksumError, Red("ChecksumError")},
    {SC_ProtocolError, ProtocolTypeError, Red("ProtocolTypeError")},
    {SC_ProtocolError, kOther, RedLiteral("Error ( unknow )")},

    {SC_SetTime, Success, Green("TimeSettingSuccess")},
    {SC_SetTime, kOther, RedLiteral("Error( set time )")},
    {SC_SetLuminance, Success, Green("LuminanceSettingSuccess")},
    {SC_SetLuminance, kOther, RedLiteral("Error ( set luminance )")},
    {SC_SetTimeSwitch, Success, Green("TimeSwitchSettingSuccess")},
    {SC_SetTimeSwitch, kOther, RedLiteral("Error ( time switch )")},
    {SC_GetParameters, Success, Green("ParametersReadbackSuccess")},
    {SC_GetParameters, kOther, RedLiteral("Error ( get parameters )")},

    {SC_FileStart, Success, Green("InitializeSuccess")},
    {SC_FileStart, kOther, RedLiteral("Error ( download )")},
    {SC_FileHead, Success, Green("SendingData")},
    {SC_FileHead, DataLengthError, Red("DataLengthError")},
    {SC_FileHead, FileDoesNotMatch, Red("FileDoesNotMatch")},
    {SC_FileHead, FileParametersError, Red("FileParametersError")},
    {SC_FileHead, PacketError, Red("PacketError")},
    {SC_FileHead, ModuleMismatching, Red("ModuleMismatching")},
    {SC_FileHead, kOther, RedLiteral("Error ( file config )")},
    {SC_FilePacket, Success, {}}, // packets go by without a word
    {SC_FilePacket, FileComplete, Orange("FileSendComplete")},
    {SC_FilePacket, DataLengthError, Red("DataLengthError")},
    {SC_FilePacket, FileDoesNotMatch, Red("FileDoesNotMatch")},
    {SC_FilePacket, PacketError, Red("PacketError")},
    {SC_FilePacket, kOther, RedLiteral("Error ( file packet )")},

    {SC_GetFirmwareVersion, Success, {WordsKind::KeyAndReplyText, clReportGreen, "FirmwareVersion"}},
    {SC_GetFirmwareVersion, kOther, RedLiteral("Error ( get firmware version )")},
    {SC_CommTest, Success, {WordsKind::ReplyText, clReportGreen, nullptr}},
    {SC_CommTest, kOther, RedLiteral("Error ( comm test )")},
    {SC_GetMfrDate, Success, {WordsKind::ManufactureDate, clReportGreen, "MFRDate"}},
    {SC_GetMfrDate, kOther, RedLiteral("Error ( get MFR date )")},
    {SC_ClearData, Success, Green("DataClearSuccess")},
    {SC_TestScreen, Success, Green("OperationSuccess")},
    {SC_SetBaudrate, Success, Green("SetTheBaudrateSuccessfully")},
    {SC_SetBaudrate, kOther, RedLiteral("Error ( set baudrate )")},

    {SC_UpdateTag, Success, Green("ConnectionSuccessful")},
    {SC_UpdateTag, ModuleTypeError, RedLiteral("Error ( Modle Type )")},
    {SC_UpdateTag, CpuTypeError, RedLiteral("Error ( CPU Type )")},
    {SC_FirmwareStart, Success, Green("SendingData")},
    {SC_FirmwareStart, kOther, RedLiteral("Error ( update init )")},
    {SC_FirmwarePacket, Success, {}},
    {SC_FirmwarePacket, FirmwareComplete, Orange("UpdateFirmwareFinished")},
    {SC_FirmwarePacket, DataLengthError, Red("DataLengthError")},
    {SC_FirmwarePacket, FileDoesNotMatch, Red("FileDoesNotMatch")},
    {SC_FirmwarePacket, PacketError, Red("PacketError")},
    {SC_FirmwarePacket, kOther, RedLiteral("Error ( update packet )")},
};

} // namespace

Step NextStep(int command, int result, std::int32_t acknowledged)
{
    Step step = Find<Step>(kSteps, command, result);
    // Only rows marked kAfterAcknowledged depend on the reply's index. A FilePacket success naming
    // packet 6 gives packet 7. One naming 5 while packet 6 waits gives 6 again, since ReplyAnswers
    // also accepts an acknowledgement of the packet before.
    if (step.packet == kAfterAcknowledged)
        step.packet = acknowledged + 1;
    return step;
}

Words WordsFor(int command, int result)
{
    // Unlike NextStep, this needs no packet index: the words depend only on the command and the
    // result.
    return Find<Words>(kWords, command, result);
}

} // namespace serialreply
