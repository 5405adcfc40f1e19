/*
 * Splits an image or a firmware body into numbered packets starting at 1, and draws the key that
 * scrambles firmware packets. Image packets skip the head. Every firmware byte is XORed with one
 * byte derived from the key.
 */
#include "comm/SerialTransfer.h"

#include <chrono>
#include <random>

qsizetype ImagePacketCount(qsizetype imageSize, int packetData)
{
    if (packetData <= 0 || imageSize <= kImageHeadSize)
        return 0;
    const qsizetype rest = imageSize - kImageHeadSize;
    // This rounds up. A 1000-byte image with 256 data bytes per packet leaves 800 bytes after the
    // head, so (800 + 255) / 256 = 4 packets, and the last one holds 32 bytes.
    return (rest + packetData - 1) / packetData;
}

QByteArray ImagePacket(const QByteArray& image, std::int32_t n, int packetData)
{
    const qsizetype count = ImagePacketCount(image.size(), packetData);
    if (n < 1 || n > count)
        return {};
    const qsizetype from = kImageHeadSize + qsizetype(n - 1) * packetData;
    // mid stops at the end of the image, so the last packet can be shorter than packetData.
    return image.mid(from, packetData);
}

std::uint16_t ImageIdOf(const QByteArray& image)
{
    if (image.size() < 18)
        return 0;
    return std::uint16_t((std::uint8_t(image[16]) << 8) | std::uint8_t(image[17]));
}

qsizetype FirmwarePacketCount(qsizetype bodySize)
{
    if (bodySize <= 0)
        return 0;
    return (bodySize + kFirmwarePacketSize - 1) / kFirmwarePacketSize;
}

std::uint8_t FirmwareXorByte(std::uint16_t key)
{
    // Key bits 0-3 become the high nibble and bits 10-13 the low nibble. For example, key 0x1234
    // gives 0x40 | 0x04 = 0x44.
    return std::uint8_t(((key << 4) & 0xF0) | ((key >> 10) & 0x0F));
}

QByteArray FirmwarePacket(const QByteArray& body, std::int32_t n, std::uint16_t key)
{
    if (n < 1 || n > FirmwarePacketCount(body.size()))
        return {};
    QByteArray p = body.mid(qsizetype(n - 1) * kFirmwarePacketSize, kFirmwarePacketSize);
    const char x = char(FirmwareXorByte(key));
    for (char& c : p)
        c ^= x;
    return p;
}

std::uint16_t DrawFirmwareKey()
{
    std::mt19937 gen(static_cast<std::uint32_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    return std::uint16_t(std::uniform_int_distribution<int>(0, 65534)(gen));
}
