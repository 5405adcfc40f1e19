// Command codes and result codes of the controller's serial protocol.
#pragma once

#include <cstdint>

enum SerialCommand : std::uint8_t {
    SC_ProtocolError = 0,  // reply command of a frame the controller could not take
    SC_SetTime = 1,
    SC_SetLuminance = 2,
    SC_SetTimeSwitch = 3,
    SC_GetParameters = 4,
    SC_FileHead = 10,
    SC_FilePacket = 11,
    SC_FileStart = 15,
    SC_GetFirmwareVersion = 160,
    SC_CommTest = 161,
    SC_GetMfrDate = 162,
    SC_ClearData = 163,
    SC_TestScreen = 164,
    SC_SetBaudrate = 235,
    SC_FirmwareStart = 236,
    SC_FirmwarePacket = 237,
    SC_UpdateTag = 238,
};

// Result byte of a reply.
namespace SerialResult {
inline constexpr int Success = 1;
inline constexpr int ChecksumError = 2;     // with reply command 0
inline constexpr int ProtocolTypeError = 3; // with reply command 0
inline constexpr int ModuleTypeError = 0;   // update tag
inline constexpr int DataLengthError = 5;
inline constexpr int FileDoesNotMatch = 6;
inline constexpr int FileParametersError = 7;
inline constexpr int PacketError = 8;
inline constexpr int ModuleMismatching = 9;
inline constexpr int CpuTypeError = 10;     // update tag
inline constexpr int FirmwareComplete = 170;
inline constexpr int FileComplete = 171;
} // namespace SerialResult
