// The running image download or firmware update of the serial engine, and the
// arithmetic that cuts an image or a firmware body into packets.
#pragma once

#include "lanpost/TransferSizes.h"

#include <QByteArray>

#include <cstdint>

inline constexpr int kImageHeadSize = int(lanpost::kImageHeadSize);
inline constexpr int kFirmwarePacketSize = int(lanpost::kBlockSize);
// Packet counts and indexes travel as 16-bit numbers: a transfer needing more
// packets cannot be announced.
inline constexpr std::int32_t kMaxSerialPackets = std::int32_t(lanpost::kMaxBlocks);

struct SerialTransfer {
    int moduleType = 0;
    int cpuType = 0;
    std::int32_t count = 0;   // packets after the head / size packet
    std::uint16_t fileId = 0; // image id of a download, key of an update
    bool active = false;
    // Data bytes per image packet, read from the settings when the download
    // started: a change made while it runs applies to the next one.
    int packetData = 0;
    // Tells this transfer's frames from those of earlier ones (never 0).
    std::uint32_t owner = 0;
    QByteArray body;          // the whole image, or the firmware without its head
};

// Packets of P data bytes that carry an image of `imageSize` bytes after its
// 200-byte head.
qsizetype ImagePacketCount(qsizetype imageSize, int packetData);
// Packet n (1..count) of an image; empty outside that range.
QByteArray ImagePacket(const QByteArray& image, std::int32_t n, int packetData);
// The image id: big-endian head bytes 16-17.
std::uint16_t ImageIdOf(const QByteArray& image);

qsizetype FirmwarePacketCount(qsizetype bodySize);
// Packet n (1..count) of a firmware body, scrambled with `key`.
QByteArray FirmwarePacket(const QByteArray& body, std::int32_t n, std::uint16_t key);
// The byte every firmware data byte is XORed with.
std::uint8_t FirmwareXorByte(std::uint16_t key);
// A fresh key, 0 to 65534, from a generator seeded from the clock.
std::uint16_t DrawFirmwareKey();
