// The Ethernet frame codec, the TCP frame assembler and the firmware head.
#include "lanpost/EthFrame.h"
#include "lanpost/FirmwareHead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

using namespace lanpost;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Fills a PacketNode, encodes it and returns only the n bytes that BuildFrame reports as written,
// so a refused packet gives an empty vector.
Bytes Build(std::uint32_t command, std::uint16_t w1, std::uint16_t w2, Bytes data)
{
    PacketNode p;
    p.command = command;
    p.word1 = w1;
    p.word2 = w2;
    p.data = std::move(data);
    FrameBuffer buf{};
    const auto n = BuildFrame(p, buf);
    return Bytes(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
}

// A reply frame written byte by byte, with the checksum computed here.
Bytes Reply(std::uint8_t cmd, std::uint16_t status, std::uint16_t w2, const Bytes& data)
{
    // Layout: magic 'K' 'Q', the command byte, then status, word2 and data length as big-endian
    // pairs, two checksum bytes at 9 and 10, the data, and the trailer 0xAA. The sum covers every
    // other byte, the trailer included, and keeps its low 16 bits. For an empty reply with command
    // 0x81 this is 0x4B + 0x51 + 0x81 + 0xAA = 455 = 0x01C7, so bytes 9 and 10 are 0x01 and 0xC7.
    Bytes f = {'K', 'Q', cmd, std::uint8_t(status >> 8), std::uint8_t(status), std::uint8_t(w2 >> 8), std::uint8_t(w2),
               std::uint8_t(data.size() >> 8), std::uint8_t(data.size()), 0, 0};
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(0xAA);
    unsigned sum = 0;
    for (std::size_t i = 0; i < f.size(); ++i)
        if (i != 9 && i != 10)
            sum += f[i];
    f[9] = std::uint8_t(sum >> 8);
    f[10] = std::uint8_t(sum);
    return f;
}

} // namespace

// Nine header bytes, two checksum bytes and the trailer make 12. The sum is 0x4B + 0x51 + 4 + 1 +
// 2 + 3 + 4 + 0xAA = 340 = 0x0154, so byte 9 is 0x01 and byte 10 is 0x54.
TEST(LanEthFrame, RequestWithoutDataIsTwelveBytesWithTrailerInTheSum)
{
    const Bytes f = Build(0x104, 0x0102, 0x0304, {});  // only the low byte of the command travels
    const Bytes expected = {'K', 'Q', 0x04, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x00, 0x00, 0xAA};
    ASSERT_EQ(f.size(), 12u);
    Bytes withoutSum = f;
    withoutSum[9] = withoutSum[10] = 0;
    EXPECT_EQ(withoutSum, expected);
    const unsigned sum = 'K' + 'Q' + 0x04 + 0x01 + 0x02 + 0x03 + 0x04 + 0xAA;
    EXPECT_EQ(f[9], sum >> 8);
    EXPECT_EQ(f[10], sum & 0xFF);
}

TEST(LanEthFrame, BuildRoundTripsThroughCheckAndRefusesOversizedData)
{
    // The iota wraps at 256, so the data reads 0, 1, ..., 255, 0, 1, ...
    Bytes data(KQP_MAX_DATA);
    std::iota(data.begin(), data.end(), std::uint8_t{0});
    const Bytes f = Build(10, 7, 9, data);
    ASSERT_EQ(f.size(), KQP_MAX_DATA + 12);
    KQP_Reply r{};
    // r.data points into f, which outlives every use of r below.
    ASSERT_TRUE(CheckFrame(r, f));
    EXPECT_EQ(r.length, KQP_MAX_DATA);
    EXPECT_EQ(0, std::memcmp(r.data, data.data(), data.size()));

    // One byte over the limit: BuildFrame answers 0 bytes instead of writing a frame.
    PacketNode tooBig;
    tooBig.data.resize(KQP_MAX_DATA + 1);
    FrameBuffer buf{};
    EXPECT_EQ(BuildFrame(tooBig, buf), 0u);
}

TEST(LanEthFrame, CheckAcceptsValidAndRejectsDamagedFrames)
{
    // Data bytes of 0xFF push the sum well past 65535; only its low 16 bits are stored.
    const Bytes big = Reply(0x88, 0, 3, Bytes(400, 0xFF));
    struct Case {
        const char* name;
        Bytes bytes;
        bool valid;
    };
    // Takes the frame by value, so each case gets its own altered copy.
    auto mutate = [](Bytes b, std::size_t at, std::uint8_t v) {
        b[at] = v;
        return b;
    };
    Bytes withTail = Reply(0x85, 2, 0, {1, 2, 3});
    withTail.push_back(0x55);  // bytes after the trailer belong to nobody
    Bytes longLength = Reply(0x85, 0, 0, {1, 2, 3});
    // Byte 8 is the low byte of the length: 3 becomes 4, one more than the frame carries.
    longLength[8] = 4;  // promises one byte more than received
    // "eleven bytes" drops the trailer, leaving one byte under the 12-byte minimum. The valid
    // cases show that a sum beyond 16 bits and bytes after the trailer are both accepted.
    const Case cases[] = {
        {"empty reply", Reply(0x81, 0, 0, {}), true},
        {"sum above 65535", big, true},
        {"extra bytes after the trailer", withTail, true},
        {"nothing", {}, false},
        {"eleven bytes", [] { Bytes b = Reply(0x81, 0, 0, {}); b.pop_back(); return b; }(), false},
        {"length beyond the bytes received", longLength, false},
        {"bad magic", mutate(Reply(0x81, 0, 0, {}), 1, 'X'), false},
        {"bad checksum", mutate(Reply(0x81, 0, 0, {9}), 10, 0), false},
        {"bad trailer", [] {
             Bytes b = Reply(0x81, 0, 0, {9});
             b[12] = 0xAB;  // trailer changed, checksum fixed up so only the trailer is wrong
             // The trailer is summed, so raising it from 0xAA to 0xAB raises the true sum by one,
             // and adding one to the stored sum keeps the checksum right. Here the sum is 0x4B +
             // 0x51 + 0x81 + 1 + 9 + 0xAA = 465 = 0x01D1, stored as 0x01D2.
             unsigned s = (unsigned(b[9]) << 8 | b[10]) + 1;
             b[9] = std::uint8_t(s >> 8);
             b[10] = std::uint8_t(s);
             return b;
         }(),
         false},
    };
    for (const auto& c : cases) {
        KQP_Reply r{};
        // A sentinel: CheckFrame must leave the address alone whether it accepts or rejects.
        r.address = 0x01020304;
        EXPECT_EQ(CheckFrame(r, c.bytes), c.valid) << c.name;
        EXPECT_EQ(r.address, 0x01020304u) << c.name;  // never touched
        if (!c.valid) {
            EXPECT_EQ(r.command, 0u) << c.name << ": a rejected frame fills nothing";
        }
    }
}

// Bit 7 of the command (0x91) stays in r.command; status and word2 are read big-endian.
TEST(LanEthFrame, CheckFillsReplyFieldsKeepingBit7)
{
    KQP_Reply r{};
    const Bytes f = Reply(0x91, 0x0203, 0x0405, {7, 8});
    ASSERT_TRUE(CheckFrame(r, f));
    EXPECT_EQ(r.command, 0x91u);
    EXPECT_EQ(r.status, 0x0203);
    EXPECT_EQ(r.word2, 0x0405);
    ASSERT_EQ(r.length, 2u);
    // No copy is made: data points at byte 11 of the frame itself, so the frame must outlive the
    // reply.
    EXPECT_EQ(r.data, f.data() + 11);

    KQP_Reply empty{};
    ASSERT_TRUE(CheckFrame(empty, Reply(0x81, 0, 0, {})));
    // A frame without data gives a null pointer rather than a pointer past the header.
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.length, 0u);
}

TEST(LanStreamAssembler, JoinsSplitFramesSeparatesMergedOnesAndResynchronises)
{
    const Bytes a = Reply(0x88, 0, 1, {1, 2, 3});
    const Bytes b = Reply(0x89, 0, 2, Bytes(30, 0x11));
    Bytes corrupt = Reply(0x8A, 0, 0, {5});
    // Flipping the low checksum bit makes this frame fail its check, so it must be dropped.
    corrupt[10] ^= 1;
    // A header whose length says 0xFFFF: the assembler must move past it rather than wait for that
    // many bytes.
    const Bytes bogusLength = {'K', 'Q', 0x81, 0, 0, 0, 0, 0xFF, 0xFF};  // no frame is that long

    Bytes stream;
    for (const Bytes* part : std::initializer_list<const Bytes*>{&bogusLength, &a, &corrupt, &b})
        stream.insert(stream.end(), part->begin(), part->end());
    // The noise includes a lone 'K' that could begin a magic.
    stream.insert(stream.begin(), {0x00, 'K', 0x13});  // noise first

    // Every way of cutting the stream in two must give the same two frames.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        // A fresh assembler for each cut, from every byte in the second Append (cut 0) to every
        // byte in the first.
        StreamAssembler s;
        std::vector<Bytes> got;
        // Takes each complete frame that Next yields until it yields none.
        auto drain = [&] {
            while (auto f = s.Next())
                got.emplace_back(f->begin(), f->end());
        };
        s.Append(std::span(stream).first(cut));
        drain();
        s.Append(std::span(stream).subspan(cut));
        drain();
        ASSERT_EQ(got.size(), 2u) << "cut at " << cut;
        EXPECT_EQ(got[0], a) << "cut at " << cut;
        EXPECT_EQ(got[1], b) << "cut at " << cut;
    }
}

// Head layout: 'K' 'Q'; the version in bytes 2 to 6, zero-padded or cut to five; the ten date
// characters in 7 to 16; a zero at 17; then module type and CPU type in 18 and 19.
TEST(LanFirmwareHead, EncodesAndParsesTheTwentyByteHead)
{
    struct Case {
        const char* version;
        std::array<std::uint8_t, 5> bytes;
    };
    const Case cases[] = {
        {"V3.00", {0x56, 0x33, 0x2E, 0x30, 0x30}},
        {"V3", {0x56, 0x33, 0, 0, 0}},
        {"V3.00.1", {0x56, 0x33, 0x2E, 0x30, 0x30}},  // cut to five
    };
    for (const auto& c : cases) {
        const auto head = FirmwareHead::Make(c.version, "2012-05-12", 10, 3).Encode();
        EXPECT_EQ(head[0], 'K');
        EXPECT_EQ(head[1], 'Q');
        EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), head.begin() + 2)) << c.version;
        EXPECT_EQ(std::string(head.begin() + 7, head.begin() + 17), "2012-05-12");
        EXPECT_EQ(head[17], 0);
        EXPECT_EQ(head[18], 0x0A);
        EXPECT_EQ(head[19], 0x03);
        auto parsed = FirmwareHead::Parse(head);
        ASSERT_TRUE(parsed);
        EXPECT_TRUE(parsed->HasMagic());
        EXPECT_EQ(parsed->VersionText(), std::string(c.version).substr(0, 5));
        EXPECT_EQ(parsed->DateText(), "2012-05-12");
        EXPECT_EQ(parsed->moduleType, 10);
        EXPECT_EQ(parsed->cpuType, 3);
    }
    // Nineteen bytes are too short to parse; twenty zero bytes parse but lack the magic.
    EXPECT_FALSE(FirmwareHead::Parse(Bytes(19, 'K')));
    Bytes noMagic(20, 0);
    EXPECT_FALSE(FirmwareHead::Parse(noMagic)->HasMagic());
}
