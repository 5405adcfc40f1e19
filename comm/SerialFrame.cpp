/*
 * Builds request frames and cuts reply frames out of the incoming bytes. BuildSerialFrame appends
 * the fields in order, with PutU16 writing big-endian pairs. SerialReceiver uses state_ as the
 * offset of the next byte within the frame, so each offset picks its field, and the length field
 * fixes where the data, checksum and trailer fall.
 */
#include "comm/SerialFrame.h"

#include <algorithm>
#include <chrono>
#include <random>

std::uint16_t DrawSerialNumber()
{
    // A fresh generator is seeded from the clock at each call, and one value is drawn from it.
    std::mt19937 gen(static_cast<std::uint32_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<std::uint32_t> dist(0, 0x7FFFFFFD);
    return static_cast<std::uint16_t>((dist(gen) + 1) & 0xFFFF);
}

namespace {

void PutU16(QByteArray& out, std::uint16_t v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}

} // namespace

QByteArray BuildSerialFrame(const SerialRequest& req)
{
    const qsizetype n = std::min<qsizetype>(req.payload.size(), kSerialMaxData);
    QByteArray f;
    f.reserve(n + kSerialRequestOverhead);
    f.append("KQ", 2);
    // The length counts the whole frame: 17 header bytes, the data, 2 checksum bytes and the
    // trailer, so 4 data bytes give 24.
    PutU16(f, std::uint16_t(n + kSerialRequestOverhead));
    f.append(char(req.deviceType));
    f.append(char(0));
    PutU16(f, req.serial);
    PutU16(f, req.fileId);
    f.append(char(req.command));
    PutU16(f, req.index);
    f.append(char(req.extra));
    f.append(char(0));
    PutU16(f, std::uint16_t(n));
    f.append(req.payload.constData(), n);
    // The sum covers every byte from the 'K' through the data, the same span the receiver checks.
    std::uint32_t sum = 0;
    for (char c : f)
        sum += std::uint8_t(c);
    PutU16(f, std::uint16_t(sum & 0xFFFF));
    f.append(char(kSerialTrailer));
    return f;
}

void SerialReceiver::Restart()
{
    state_ = 0;
    sum_ = 0;
    length_ = 0;
    checksum_ = 0;
    building_.Reset();
}

void SerialReceiver::Reset()
{
    Restart();
    last_.Reset();
}

bool SerialReceiver::ParseByte(std::uint8_t b)
{
    const int s = state_;
    if (s == 0) {
        if (b != 'K')
            return false;
    } else if (s == 1) {
        if (b != 'Q') {
            Restart();
            // A repeated 'K' may itself open the frame.
            if (b == 'K') {
                sum_ = b;
                state_ = 1;
            }
            return false;
        }
    } else if (s == 2) {
        length_ = b << 8;
    } else if (s == 3) {
        length_ |= b;
        // A length of 13 leaves no room for data; with it, the checksum starts at offset 10.
        if (length_ < kSerialReplyOverhead) {  // cannot describe a reply
            Restart();
            return false;
        }
    } else if (s == 4) {
        building_.deviceType = b;
    } else if (s == 5) {
        // unused, counted in the sum
    } else if (s == 6) {
        building_.serial = b << 8;
    } else if (s == 7) {
        building_.serial |= b;
    } else if (s == 8) {
        building_.command = b;
    } else if (s == 9) {
        building_.result = b;
    } else if (s < length_ - 3) {
        building_.data.append(char(b));
    } else if (s == length_ - 3) {
        checksum_ = b << 8;
        state_ = s + 1;
        // Checksum and trailer bytes return before the sum is updated, so only bytes 0 to length-4
        // are summed.
        return false;
    } else if (s == length_ - 2) {
        checksum_ |= b;
        if (checksum_ != std::int32_t(sum_ & 0xFFFF))
            Restart();
        else
            state_ = s + 1;
        return false;
    } else {  // s == length_ - 1: the trailer
        const bool ok = b == kSerialTrailer;
        // building_ is emptied by the Restart that follows, ready for the next frame.
        if (ok)
            last_ = std::move(building_);
        Restart();
        return ok;
    }
    sum_ += b;
    state_ = s + 1;
    return false;
}
