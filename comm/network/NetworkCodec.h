// Byte layouts of the controller's network requests: the scan answer
// (DeviceInfo), the set-address request (Ethernet command 14), the MAC texts
// the windows show and edit, the dotted-address check, and the clock value
// carried by command 1.
#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace network {

inline constexpr std::uint32_t kInvalidAddress = 0xFFFFFFFFu;
inline constexpr std::uint32_t kBroadcastAddress = 0xFFFFFFFFu;  // network order

inline constexpr std::uint32_t kCmdSetTime = 1;
inline constexpr std::uint32_t kCmdSetAddress = 14;
inline constexpr std::uint32_t kCmdScan = 17;

// word1 of a set-address request: 15 when the controller is to take the MAC
// address too, 7 when it keeps its own; word2 is always 1.
inline constexpr std::uint16_t kSetAddressWithMac = 15;
inline constexpr std::uint16_t kSetAddressKeepMac = 7;
inline constexpr std::uint16_t kSetAddressWord2 = 1;

// A mask or gateway typed into a window (ParseDottedAddress), in network
// order; kInvalidAddress when the text is refused. "255.255.255.255" is
// refused as well, because its value is the refusal value.
std::uint32_t ParseAddress(const QString& text);
// A controller's own address typed into a window (ParseHostAddress), so that
// an address the windows store is one every request can use.
std::uint32_t ParseHostField(const QString& text);
// The four bytes of an address in written order.
std::array<std::uint8_t, 4> AddressBytes(std::uint32_t networkOrder);

// Six MAC bytes in the order the windows show them (q1..q6).
using MacPairs = std::array<std::uint8_t, 6>;

// The pairs of a shown MAC text "q1-q2-q3-q4-q5-q6": the hexadecimal digits at
// character positions 1-2, 4-5, ..., 16-17 (counted from 1). Nothing when the
// text is too short or a pair is not hexadecimal.
std::optional<MacPairs> ParseMacText(const QString& text);
// "q1-q2-...-q6", two upper-case hexadecimal digits each.
QString MacText(const MacPairs& q, const QString& separator = QStringLiteral("-"));

// One scan answer, 20 bytes: MAC (bytes 0-5, shown byte 5 first), two unused
// bytes, then IP address, subnet mask and gateway (each shown byte 3 first).
struct DeviceInfo {
    static constexpr std::size_t kSize = 20;
    std::array<std::uint8_t, kSize> bytes{};

    // Nothing when fewer than 20 bytes are given; extra bytes are ignored.
    static std::optional<DeviceInfo> FromBytes(std::span<const std::uint8_t> data);

    QString MacText() const;
    QString IpText() const;
    QString MaskText() const;
    QString GatewayText() const;
};

// The request of Ethernet command 14. Bytes 0-11: IP address, mask and
// gateway in written order. Bytes 12-19: the MAC to set, arranged
// q4 q3 q2 q1 0 0 q6 q5. With `current` (the IP management window: the MAC of
// the controller addressed), bytes 20-27: p1..p6 0 0.
std::vector<std::uint8_t> SetAddressRequest(std::uint32_t ip, std::uint32_t mask, std::uint32_t gateway,
                                            const MacPairs& newMac, const std::optional<MacPairs>& current);

// A MAC address drawn at random: 60-00-(r1 low)-(r1 high)-(r2 low)-(r2 high),
// with r1 and r2 from 0 to 65534.
struct RandomMac {
    std::uint16_t r1 = 0;
    std::uint16_t r2 = 0;

    static RandomMac Draw();
    MacPairs Pairs() const;
    // The two 32-bit halves the Ethernet settings window keeps.
    std::uint32_t High() const { return std::uint32_t(r1) * 65536u + 0x60u; }
    std::uint32_t Low() const { return r2; }
};

// Seconds from 1970-01-01 00:00 to `t`, both read as local wall-clock times
// (no zone or daylight-saving conversion), rounded to the nearest second with
// halves going to the even second. Nothing when the value does not fit in 32
// unsigned bits (before 1970 or after 2106-02-07 06:28:15).
std::optional<std::uint32_t> ClockValue(const QDateTime& t);
// The same from a wall-clock reading's fields. Every reading has a value,
// also one the local zone skips at a daylight-saving change.
std::optional<std::uint32_t> ClockValue(const QDate& date, const QTime& time);
// Request data of command 1 over Ethernet: the value big-endian, then 0xAA
// when `makerByte` (only the main window's one-click adjustment adds it).
std::vector<std::uint8_t> ClockRequest(std::uint32_t value, bool makerByte = false);

}  // namespace network
