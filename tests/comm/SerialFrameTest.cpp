/*
 * Checks the serial protocol's byte layer without a port. BuildSerialFrame lays out a request, and
 * SerialReceiver cuts replies out of a byte stream one byte at a time. The slicing helpers split
 * an image or a firmware body into numbered packets. Reply writes controller frames, which can be
 * spoiled on purpose, and FeedAll pushes them through a receiver, so the parser tests and the
 * split tests use the same frames. The baud-rate codes and their fallback are checked last.
 */
#include "document/BaudRate.h"
#include "comm/SerialFrame.h"
#include "comm/SerialTransfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a byte array from int literals, so bytes above 0x7F and embedded zeros can be written
// without escapes.
QByteArray Bytes(std::initializer_list<int> v)
{
    QByteArray b;
    for (int x : v)
        b.append(char(x));
    return b;
}

// A reply frame as the controller writes it; `checksumDelta` and `trailer`
// spoil it on purpose.
QByteArray Reply(int command, int result, const QByteArray& data, int checksumDelta = 0, int trailer = 0xAA)
{
    // The layout is magic, two length bytes, device type 12, a byte the receiver ignores, serial
    // 0x1234, command, result, data, a 16-bit sum of every earlier byte, then the trailer.
    QByteArray f("KQ");
    // The length field counts the whole frame: ten head bytes, the data and three closing bytes.
    // Two data bytes give 15.
    const int length = int(data.size()) + 13;
    f.append(char(length >> 8));
    f.append(char(length & 0xFF));
    f.append(char(12));
    f.append(char(0x77));  // unused, but counted in the sum
    f.append(char(0x12));
    f.append(char(0x34));
    f.append(char(command));
    f.append(char(result));
    f.append(data);
    // The sum covers the magic and the length bytes too. Any checksumDelta is added after summing,
    // so the frame stays well formed except for its checksum.
    unsigned sum = 0;
    for (char c : f)
        sum += std::uint8_t(c);
    sum += unsigned(checksumDelta);
    f.append(char((sum >> 8) & 0xFF));
    f.append(char(sum & 0xFF));
    f.append(char(trailer));
    return f;
}

// Feeds the bytes one at a time and copies LastReply each time ParseByte reports a completed
// frame. The receiver keeps its state between calls, which is what lets a frame be fed in two
// pieces.
std::vector<SerialReply> FeedAll(SerialReceiver& rx, const QByteArray& bytes)
{
    std::vector<SerialReply> out;
    for (char c : bytes)
        if (rx.ParseByte(std::uint8_t(c)))
            out.push_back(rx.LastReply());
    return out;
}

} // namespace

TEST(SerialFrame, RequestLayout)
{
    SerialRequest r;
    r.serial = 0xBEEF;
    r.fileId = 0x0102;
    r.command = 11;
    r.index = 0x0304;
    r.extra = 0x05;
    r.payload = Bytes({0xFF, 0xFE, 0x00});
    const QByteArray f = BuildSerialFrame(r);

    // Fields are big-endian with the high byte first: serial 0xBEEF, fileId 0x0102, command 11,
    // index 0x0304, extra 5. The three payload bytes sit at offsets 17 to 19, and the length field
    // of 23 counts the checksum and trailer as well.
    const QByteArray expectedHead =
        Bytes({'K', 'Q', 0x00, 23, 12, 0x00, 0xBE, 0xEF, 0x01, 0x02, 11, 0x03, 0x04, 0x05, 0x00, 0x00, 0x03,
               0xFF, 0xFE, 0x00});
    ASSERT_EQ(f.size(), 23);
    EXPECT_EQ(f.left(20), expectedHead);
    unsigned sum = 0;
    for (char c : expectedHead)
        sum += std::uint8_t(c);
    EXPECT_EQ(std::uint8_t(f[20]), (sum >> 8) & 0xFF);
    EXPECT_EQ(std::uint8_t(f[21]), sum & 0xFF);
    EXPECT_EQ(std::uint8_t(f[22]), 0xAA);
}

TEST(SerialFrame, EmptyRequestIsTwentyBytesAndChecksumWraps)
{
    SerialRequest empty;
    empty.command = 4;
    const QByteArray e = BuildSerialFrame(empty);
    // A request with no payload is 17 head bytes plus two checksum bytes and the 0xAA trailer.
    ASSERT_EQ(e.size(), 20);
    EXPECT_EQ((std::uint8_t(e[2]) << 8) | std::uint8_t(e[3]), 20);

    // 300 bytes of 0xFF push the sum past 16 bits: only its low 16 bits remain.
    SerialRequest big;
    big.command = 2;
    big.payload = QByteArray(300, char(0xFF));
    const QByteArray f = BuildSerialFrame(big);
    unsigned sum = 0;
    for (int i = 0; i < f.size() - 3; ++i)
        sum += std::uint8_t(f[i]);
    // 300 × 0xFF alone is 76500, which is more than 65535, so this guard proves the wrap really
    // happens before the low 16 bits are compared.
    ASSERT_GT(sum, 0xFFFFu);
    EXPECT_EQ((std::uint8_t(f[f.size() - 3]) << 8) | std::uint8_t(f[f.size() - 2]), int(sum & 0xFFFF));
}

TEST(SerialFrame, ResetKeepsCommandAndExtra)
{
    SerialRequest r;
    r.command = 236;
    r.extra = 7;
    r.fileId = 9;
    r.index = 3;
    r.payload = "abc";
    // Reset clears the per-packet fields and keeps command and extra. The check on deviceType
    // shows it comes back as 12.
    r.Reset();
    EXPECT_EQ(r.command, 236);
    EXPECT_EQ(r.extra, 7);
    EXPECT_EQ(r.fileId, 0);
    EXPECT_EQ(r.index, 0);
    EXPECT_TRUE(r.payload.isEmpty());
    EXPECT_EQ(r.deviceType, 12);
}

TEST(SerialReceiver, CutsRepliesOutOfTheStream)
{
    const QByteArray good = Reply(11, 1, Bytes({0x00, 0x07}));
    struct Case {
        const char* name;
        QByteArray stream;
        std::vector<int> commands;  // commands of the replies that come out
    };
    // The parser must find 'K' then 'Q'. A reversed "QK" is noise, and a second 'K' still starts
    // the magic. A frame with a bad checksum, a bad trailer or a length below 13 is dropped, and
    // the parser then finds the good frame that follows it.
    const std::vector<Case> cases = {
        {"one reply", good, {11}},
        {"garbage before the magic", QByteArray("\x00xyzQK\x01", 7) + good, {11}},
        {"repeated K before Q", QByteArray("K") + good, {11}},
        {"checksum one too high", Reply(11, 1, "ab", +1), {}},
        {"checksum one too low, then a good one", Reply(11, 1, "ab", -1) + good, {11}},
        {"wrong trailer", Reply(4, 1, "x", 0, 0xAB) + good, {11}},
        {"length field below 13, then a good one", Bytes({'K', 'Q', 0x00, 0x05, 1, 2, 3, 4, 5, 6, 7}) + good, {11}},
        {"length field 0", Bytes({'K', 'Q', 0x00, 0x00}) + good, {11}},
        {"back to back", good + Reply(160, 1, "V3.00"), {11, 160}},
        {"no data", Reply(163, 1, {}), {163}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SerialReceiver rx;
        std::vector<int> got;
        for (const SerialReply& r : FeedAll(rx, c.stream))
            got.push_back(r.command);
        EXPECT_EQ(got, c.commands);
        // After every case, including the dropped ones, the parser is back at state 0.
        EXPECT_EQ(rx.State(), 0);  // waiting for the next magic afterwards
    }
}

TEST(SerialReceiver, ReplyFieldsAndDataSurviveUntilReset)
{
    SerialReceiver rx;
    auto replies = FeedAll(rx, Reply(162, 1, Bytes({0x4F, 0xAD, 0xA8, 0x80})));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(rx.LastReply().command, 162);
    EXPECT_EQ(rx.LastReply().result, 1);
    EXPECT_EQ(rx.LastReply().deviceType, 12);
    EXPECT_EQ(rx.LastReply().serial, 0x1234);
    EXPECT_EQ(rx.LastReply().data, Bytes({0x4F, 0xAD, 0xA8, 0x80}));

    // Half of the next frame does not disturb the completed reply.
    const QByteArray next = Reply(1, 1, {});
    // Eight bytes take the receiver into the next frame's header without completing it.
    FeedAll(rx, next.left(8));
    EXPECT_EQ(rx.LastReply().command, 162);

    // Reset clears the stored reply to -1 fields and also drops the half-parsed frame, so the
    // remaining bytes no longer form a reply.
    rx.Reset();
    EXPECT_EQ(rx.LastReply().command, -1);
    EXPECT_EQ(rx.LastReply().result, -1);
    EXPECT_TRUE(rx.LastReply().data.isEmpty());
    // The rest of the interrupted frame is noise now.
    EXPECT_TRUE(FeedAll(rx, next.mid(8)).empty());
}

TEST(SerialReceiver, EverySplitOfAFrameParses)
{
    const QByteArray f = Reply(237, 170, Bytes({0x00, 0x03}));
    // Each cut from 1 to size−1 leaves the first part incomplete. The second part must finish
    // exactly one reply.
    for (int cut = 1; cut < f.size(); ++cut) {
        SerialReceiver rx;
        EXPECT_TRUE(FeedAll(rx, f.left(cut)).empty()) << cut;
        EXPECT_EQ(FeedAll(rx, f.mid(cut)).size(), 1u) << cut;
    }
}

TEST(ImageSlicing, PacketsCoverTheImageAfterItsHead)
{
    struct Case {
        int size;
        int packetData;
        std::vector<int> packets;  // sizes of packets 1..C
    };
    // The first 200 bytes are the image's head and go into no packet. Packets of packetData bytes
    // cover the rest, so 2520 leaves 2320, which gives 1000, 1000 and 320.
    const std::vector<Case> cases = {
        {200, 1000, {}},
        {1200, 1000, {1000}},
        {1201, 1000, {1000, 1}},
        {2520, 1000, {1000, 1000, 320}},
        {3200, 1000, {1000, 1000, 1000}},  // exact multiple: the last one full
        {1700, 500, {500, 500, 500}},
        {1701, 500, {500, 500, 500, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        QByteArray image(c.size, 0);
        for (int i = 0; i < c.size; ++i)
            image[i] = char(i * 7);
        // The count is the rounded-up quotient of the bytes after the head, and is zero when
        // nothing follows the head.
        ASSERT_EQ(ImagePacketCount(image.size(), c.packetData), int(c.packets.size()));
        // Head plus packets 1..C in order must rebuild the image byte for byte.
        QByteArray joined = image.left(200);
        for (int n = 1; n <= int(c.packets.size()); ++n) {
            const QByteArray p = ImagePacket(image, n, c.packetData);
            EXPECT_EQ(p.size(), c.packets[n - 1]) << n;
            joined += p;
        }
        EXPECT_EQ(joined, image);
        // Packet numbers start at 1. Zero and one past the count both give an empty packet.
        EXPECT_TRUE(ImagePacket(image, int(c.packets.size()) + 1, c.packetData).isEmpty());
        EXPECT_TRUE(ImagePacket(image, 0, c.packetData).isEmpty());
    }
}

TEST(ImageSlicing, ImageIdIsHeadBytes16And17)
{
    QByteArray image(300, 0);
    image[16] = char(0xA1);
    image[17] = char(0x02);
    // Bytes 16 and 17 are read big-endian: 0xA1 then 0x02 gives 0xA102.
    EXPECT_EQ(ImageIdOf(image), 0xA102);
    // An array too short to hold byte 17 gives 0.
    EXPECT_EQ(ImageIdOf(QByteArray(10, 1)), 0);
}

TEST(FirmwareSlicing, PacketsAreScrambledWithTheKeyByte)
{
    struct Case {
        std::uint16_t key;
        std::uint8_t xorByte;
    };
    // ((K << 4) & 0xF0) | ((K >> 10) & 0x0F)
    const std::vector<Case> keys = {{0x0000, 0x00}, {0x0001, 0x10}, {0x000F, 0xF0}, {0x0400, 0x01},
                                    {0x3C00, 0x0F}, {0xFFFE, 0xEF}, {0x1234, 0x44}};
    // Worked case 0x1234: (0x1234 << 4) & 0xF0 is 0x40 and (0x1234 >> 10) & 0x0F is 0x4, so the
    // byte is 0x44.
    for (const Case& c : keys)
        EXPECT_EQ(FirmwareXorByte(c.key), c.xorByte) << c.key;

    QByteArray body(2500, 0);
    for (int i = 0; i < body.size(); ++i)
        body[i] = char(i);
    const std::uint16_t key = 0x1234;
    // Firmware packets hold 1000 bytes with no head skipped, so 2500 bytes give 1000, 1000 and
    // 500.
    ASSERT_EQ(FirmwarePacketCount(body.size()), 3);
    QByteArray joined;
    for (int n = 1; n <= 3; ++n) {
        QByteArray p = FirmwarePacket(body, n, key);
        EXPECT_EQ(p.size(), n < 3 ? 1000 : 500);
        // XOR with the same byte undoes the scrambling, so the joined packets must equal the plain
        // body.
        for (char& c : p)
            c ^= char(0x44);
        joined += p;
    }
    EXPECT_EQ(joined, body);
    EXPECT_EQ(FirmwarePacketCount(0), 0);
    EXPECT_EQ(FirmwarePacketCount(1000), 1);
    EXPECT_EQ(FirmwarePacketCount(1001), 2);
}

TEST(BaudRate, CodesAndRates)
{
    struct Case {
        int in;
        int code;
    };
    // Codes 0–4 are accepted either as a code or as their rate. Any other value, whether a rate or
    // not, falls back to code 1.
    const std::vector<Case> cases = {{0, 0}, {115200, 0}, {1, 1}, {57600, 1}, {2, 2}, {38400, 2}, {3, 3},
                                     {19200, 3}, {4, 4}, {9600, 4}, {5, 1}, {-1, 1}, {12345, 1}, {4800, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(BaudCodeOf(c.in), c.code) << c.in;
    const int rates[] = {115200, 57600, 38400, 19200, 9600};
    for (int code = 0; code < 5; ++code)
        EXPECT_EQ(BaudRateOfCode(code), rates[code]);
    // A code outside 0–4 gives 57600, and NormalizeBaudRate maps an unknown rate to the same
    // value.
    EXPECT_EQ(BaudRateOfCode(7), 57600);
    EXPECT_EQ(NormalizeBaudRate(12345), 57600);
    EXPECT_EQ(NormalizeBaudRate(9600), 9600);
}
