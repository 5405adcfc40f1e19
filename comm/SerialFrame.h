// The serial request frame and the byte-by-byte reply receiver.
//
// Request: "KQ", length (whole frame), device type 12, 0, serial number,
// file id, command, index, extra, 0, data length, data, checksum, 0xAA.
// Reply:   "KQ", length, device type, unused, serial number, command,
// result, data, checksum, 0xAA.
// Numbers are big-endian; the checksum is the low 16 bits of the sum of every
// byte before it.
#pragma once

#include <QByteArray>

#include <cstdint>

inline constexpr std::uint8_t kSerialDeviceType = 12;
inline constexpr std::uint8_t kSerialTrailer = 0xAA;
inline constexpr int kSerialRequestOverhead = 20;  // frame bytes besides the data
inline constexpr int kSerialReplyOverhead = 13;    // smallest possible reply
inline constexpr int kSerialMaxData = 0xFFFF - kSerialRequestOverhead;

struct SerialRequest {
    std::uint8_t deviceType = kSerialDeviceType;
    std::uint16_t fileId = 0;
    std::uint16_t serial = 0;
    std::uint8_t command = 0;
    std::uint16_t index = 0;
    std::uint8_t extra = 0;
    QByteArray payload;  // the data bytes

    // Clears device type, file id, index and data for the next command;
    // command and extra are kept (extra carries the cpu type of a firmware
    // update into the packets that follow it).
    void Reset()
    {
        deviceType = kSerialDeviceType;
        fileId = 0;
        index = 0;
        payload.clear();
    }
};

struct SerialReply {
    std::int32_t deviceType = -1;
    std::int32_t serial = -1;
    std::int32_t command = -1;
    std::int32_t result = -1;
    QByteArray data;

    void Reset() { *this = SerialReply{}; }
};

// A fresh serial number for a request frame: drawn from a generator seeded
// from the clock, 1 to 0x7FFFFFFE, low 16 bits.
std::uint16_t DrawSerialNumber();

// The whole request frame for `req` (its serial number as given). Data longer
// than the 16-bit length field can describe is cut at kSerialMaxData.
QByteArray BuildSerialFrame(const SerialRequest& req);

// Cuts reply frames out of a byte stream, one byte at a time. A wrong magic
// byte, a length below the smallest reply, a wrong checksum or a wrong trailer
// returns it to waiting for "KQ"; the data it collects is bounded by the
// 16-bit length field.
class SerialReceiver {
public:
    // Feeds one byte. True when it completed a valid reply, which is then in
    // LastReply() until the next complete reply or Reset().
    bool ParseByte(std::uint8_t b);
    // Forgets the frame in progress and the last reply.
    void Reset();

    const SerialReply& LastReply() const { return last_; }
    int State() const { return state_; }

private:
    void Restart();  // back to waiting for the magic; the last reply is kept

    std::int32_t state_ = 0;
    std::uint32_t sum_ = 0;
    std::int32_t length_ = 0;
    std::int32_t checksum_ = 0;
    SerialReply building_;
    SerialReply last_;
};
