// Byte layouts of the scan answer, the set-address request, MAC texts, the
// address check and the clock value, against hand-made vectors.
#include "tests/network/NetworkSupport.h"

#include "comm/network/NetworkCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace network;
using network_test::Ip;
using Bytes = std::vector<std::uint8_t>;

TEST(DeviceInfoCodec, ShowsMacReversedAndAddressesHighByteFirst)
{
    // MAC bytes 0-5 5E 4D 3C 2B 1A 00, IP bytes 8-11 64 00 00 0A.
    const Bytes data{0x5E, 0x4D, 0x3C, 0x2B, 0x1A, 0x00, 0x77, 0x88, 0x64, 0x00, 0x00, 0x0A,
                     0x00, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x0A, 0x99};
    const auto info = DeviceInfo::FromBytes(data);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->MacText(), "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(info->IpText(), "10.0.0.100");
    EXPECT_EQ(info->MaskText(), "255.255.255.0");
    EXPECT_EQ(info->GatewayText(), "10.0.0.1");
}

TEST(DeviceInfoCodec, ShortAnswerIsNoRecord)
{
    // Twenty bytes is the shortest answer accepted, whatever they contain. The 12-byte MAC, IP and
    // port record and a 19-byte answer both yield no record.
    const Bytes mac_ip_port{0x5E, 0x4D, 0x3C, 0x2B, 0x1A, 0x00, 127, 0, 0, 1, 0x17, 0xD5};
    EXPECT_FALSE(DeviceInfo::FromBytes(mac_ip_port));
    EXPECT_FALSE(DeviceInfo::FromBytes(Bytes(19, 1)));
    EXPECT_TRUE(DeviceInfo::FromBytes(Bytes(20, 1)));
}

TEST(AddressCheck, AcceptsExactlyThreeDotsAndRefusesTheRest)
{
    const struct {
        const char* text;
        std::uint32_t expected;
    } cases[] = {
        {"10.0.0.101", Ip(10, 0, 0, 101)},
        {"255.255.255.0", Ip(255, 255, 255, 0)},
        {"0.0.0.0", 0},
        {"10.0.0", kInvalidAddress},          // two dots
        {"10.0.0.1.5", kInvalidAddress},      // four dots
        {"255.255.255.255", kInvalidAddress}, // its value is the refusal value
        {"10.0.0.256", kInvalidAddress},
        {"10.0.0.", kInvalidAddress},
        {"...", kInvalidAddress},
        {"a.b.c.d", kInvalidAddress},
        {"", kInvalidAddress},
        {"10.0.0.1 x", kInvalidAddress},      // a tail after the address
        {" 10.0.0.1 ", Ip(10, 0, 0, 1)},      // blanks around it are not part of it
        {"10.0.0.１", kInvalidAddress},        // a full-width digit
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseAddress(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(SetAddressCodec, IpManagementRequestCarriesBothMacs)
{
    const auto q = ParseMacText(QStringLiteral("00-1A-2B-3C-4D-5E"));
    ASSERT_TRUE(q);
    // With a second MAC the request is 28 bytes. Address, mask and gateway come first, each high
    // byte first. The second MAC copy, in bytes 20–27, is the MAC in text order followed by two
    // zero bytes.
    const Bytes expected{0x0A, 0x00, 0x00, 0x65, 0xFF, 0xFF, 0xFF, 0x00, 0x0A, 0x00, 0x00, 0x01, 0x3C, 0x2B,
                         0x1A, 0x00, 0x00, 0x00, 0x5E, 0x4D, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x00, 0x00};
    EXPECT_EQ(SetAddressRequest(Ip(10, 0, 0, 101), Ip(255, 255, 255, 0), Ip(10, 0, 0, 1), *q, *q), expected);
}

TEST(SetAddressCodec, EthernetSettingsRequestCarriesTheDrawnMac)
{
    // RandomMac{0x1234, 0xABCD} yields the pairs 60 00 34 12 CD AB. High places 0x1234 above
    // 0x0060, and Low holds 0xABCD. Given no second MAC, the request stops at 20 bytes and writes
    // High and then Low, each high byte first.
    const RandomMac mac{0x1234, 0xABCD};
    EXPECT_EQ(MacText(mac.Pairs(), QStringLiteral(" - ")), "60 - 00 - 34 - 12 - CD - AB");
    EXPECT_EQ(mac.High(), 0x12340060u);
    EXPECT_EQ(mac.Low(), 0x0000ABCDu);
    const Bytes request = SetAddressRequest(Ip(192, 168, 1, 9), Ip(255, 255, 0, 0), Ip(192, 168, 1, 1),
                                            mac.Pairs(), std::nullopt);
    const Bytes expected{192, 168, 1, 9, 255, 255, 0, 0, 192, 168, 1, 1, 0x12, 0x34, 0x00, 0x60, 0x00, 0x00, 0xAB, 0xCD};
    EXPECT_EQ(request, expected);
}

TEST(MacText, PairsAtFixedPositions)
{
    // ParseMacText takes six two-digit hexadecimal pairs in either case. A missing pair, a non-hex
    // digit, a sign or an empty text yields nothing. Twenty draws check that Draw starts with
    // 60-00-, is 17 characters long and parses back.
    EXPECT_EQ(ParseMacText(QStringLiteral("60-00-ab-CD-0f-F0")), (MacPairs{0x60, 0x00, 0xAB, 0xCD, 0x0F, 0xF0}));
    EXPECT_FALSE(ParseMacText(QStringLiteral("60-00-AB-CD-0F")));    // too short
    EXPECT_FALSE(ParseMacText(QStringLiteral("60-00-AB-CD-0F-G0")));  // not hexadecimal
    EXPECT_FALSE(ParseMacText(QStringLiteral("60-00-+1-CD-0F-F0")));
    EXPECT_FALSE(ParseMacText(QString()));
    for (int i = 0; i < 20; ++i) {
        const QString text = MacText(RandomMac::Draw().Pairs());
        EXPECT_TRUE(text.startsWith(QStringLiteral("60-00-"))) << text.toStdString();
        EXPECT_EQ(text.size(), 17);
        EXPECT_TRUE(ParseMacText(text));
    }
}

namespace {

using network_test::ZoneGuard;

// Local builds a wall time in the process's local zone, so the same arguments name different
// instants under each ZoneGuard.
QDateTime Local(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

}  // namespace

TEST(ClockCodec, LocalWallClockSecondsWhateverTheZone)
{
    // ClockValue counts local wall-clock seconds from 1970-01-01 00:00, so the same wall time
    // gives 0x4FAE50C0 in UTC, in a daylight-saving zone, at a half-hour offset and at UTC+14. A
    // UTC QDateTime is first turned into local wall time.
    for (const char* tz : {"UTC0", "EST5EDT,M3.2.0,M11.1.0", "<+0330>-3:30", "<+14>-14"}) {
        ZoneGuard zone(tz);
        EXPECT_EQ(ClockValue(Local(2012, 5, 12, 12, 0, 0)), 0x4FAE50C0u) << tz;
        EXPECT_EQ(ClockRequest(*ClockValue(Local(2012, 5, 12, 12, 0, 0))), (Bytes{0x4F, 0xAE, 0x50, 0xC0})) << tz;
        EXPECT_EQ(ClockValue(Local(1970, 1, 1, 0, 0, 0)), 0u) << tz;
        // The same instant given in UTC is converted to the local wall clock first.
        const QDateTime utc(QDate(2012, 5, 12), QTime(12, 0), Qt::UTC);
        EXPECT_EQ(ClockValue(utc), ClockValue(utc.toLocalTime())) << tz;
    }
}

TEST(ClockCodec, TakesTheSecondBegunAndRefusesWhatDoesNotFit)
{
    // Milliseconds are dropped, not rounded: 0.500 s gives 0 and 2.999 s gives 2. The range ends
    // at 0xFFFFFFFF, reached at 2106-02-07 06:28:15.999. One second later, any time before 1970
    // and an invalid QDateTime all give nullopt.
    const struct {
        QDateTime t;
        std::optional<std::uint32_t> value;
    } cases[] = {
        {Local(1970, 1, 1, 0, 0, 0, 499), 0u},
        {Local(1970, 1, 1, 0, 0, 0, 500), 0u},
        {Local(1970, 1, 1, 0, 0, 1, 500), 1u},
        {Local(1970, 1, 1, 0, 0, 2, 999), 2u},
        {Local(2106, 2, 7, 6, 28, 15), 0xFFFFFFFFu},
        {Local(2106, 2, 7, 6, 28, 15, 999), 0xFFFFFFFFu},
        {Local(2106, 2, 7, 6, 28, 16), std::nullopt},
        {Local(1969, 12, 31, 23, 59, 59), std::nullopt},
        {Local(1969, 12, 31, 23, 59, 59, 999), std::nullopt},
        {QDateTime(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClockValue(c.t), c.value) << c.t.toString(Qt::ISODateWithMs).toStdString();
}

TEST(ClockCodec, MakerByteOnlyWhenAsked)
{
    // ClockRequest writes the value high byte first, so 0x01020304 becomes 1 2 3 4. With true it
    // appends 0xAA.
    EXPECT_EQ(ClockRequest(0x01020304), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(ClockRequest(0x01020304, true), (Bytes{1, 2, 3, 4, 0xAA}));
}
