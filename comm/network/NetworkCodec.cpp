/*
 * Encodes and decodes the controller's network data: address and MAC text, the 20-byte scan
 * answer, the set-address request, random MACs and the clock request. Refused text becomes
 * kInvalidAddress or an empty optional, so each caller tests a single value. The two address
 * parsers wrap ParseDottedAddress and ParseHostAddress.
 */
#include "comm/network/NetworkCodec.h"

#include "comm/HostAddress.h"
#include "document/BigEndian.h"
#include "document/WallClock.h"

#include <QRandomGenerator>

namespace network {

namespace {

QString Hex2(std::uint8_t v)
{
    // Gives two upper-case digits with a leading zero; for example, 10 gives "0A".
    return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
}

QString Dotted(const std::array<std::uint8_t, DeviceInfo::kSize>& b, std::size_t first)
{
    // Shown highest byte first: the record keeps each address little-endian.
    return QStringLiteral("%1.%2.%3.%4").arg(b[first + 3]).arg(b[first + 2]).arg(b[first + 1]).arg(b[first]);
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

std::optional<std::uint8_t> HexPair(const QString& text, qsizetype at)
{
    // Both characters must lie inside the text, so a pair cut off by the end is refused.
    if (at + 2 > text.size())
        return std::nullopt;
    const int hi = HexDigit(text[at]);
    const int lo = HexDigit(text[at + 1]);
    if (hi < 0 || lo < 0)
        return std::nullopt;
    return std::uint8_t(hi * 16 + lo);
}

}  // namespace

std::uint32_t ParseAddress(const QString& text)
{
    return ParseDottedAddress(text).value_or(kInvalidAddress);
}

std::uint32_t ParseHostField(const QString& text)
{
    return ParseHostAddress(text).value_or(kInvalidAddress);
}

std::array<std::uint8_t, 4> AddressBytes(std::uint32_t networkOrder)
{
    std::array<std::uint8_t, 4> out{};
    // The value holds the address in network order, so its bytes in memory are already in written
    // order and are copied as they lie.
    const auto* p = reinterpret_cast<const std::uint8_t*>(&networkOrder);
    std::copy(p, p + 4, out.begin());
    return out;
}

std::optional<MacPairs> ParseMacText(const QString& text)
{
    MacPairs q{};
    // Pairs start at every third character, and the character between pairs is never checked. So
    // "60-00-1A-2B-3C-4D" and "60:00:1A:2B:3C:4D" give the same bytes, and any text shorter than
    // 17 characters is refused.
    for (int i = 0; i < 6; ++i) {
        const auto v = HexPair(text, qsizetype(i) * 3);
        if (!v)
            return std::nullopt;
        q[std::size_t(i)] = *v;
    }
    return q;
}

QString MacText(const MacPairs& q, const QString& separator)
{
    QStringList parts;
    for (const auto v : q)
        parts << Hex2(v);
    return parts.join(separator);
}

std::optional<DeviceInfo> DeviceInfo::FromBytes(std::span<const std::uint8_t> data)
{
    if (data.size() < kSize)
        return std::nullopt;
    DeviceInfo info;
    std::copy_n(data.begin(), kSize, info.bytes.begin());
    return info;
}

QString DeviceInfo::MacText() const
{
    MacPairs q{};
    for (std::size_t i = 0; i < 6; ++i)
        q[i] = bytes[5 - i];
    return network::MacText(q);
}

QString DeviceInfo::IpText() const { return Dotted(bytes, 8); }
QString DeviceInfo::MaskText() const { return Dotted(bytes, 12); }
QString DeviceInfo::GatewayText() const { return Dotted(bytes, 16); }

std::vector<std::uint8_t> SetAddressRequest(std::uint32_t ip, std::uint32_t mask, std::uint32_t gateway,
                                            const MacPairs& q, const std::optional<MacPairs>& current)
{
    std::vector<std::uint8_t> out;
    out.reserve(current ? 28 : 20);
    for (const std::uint32_t a : {ip, mask, gateway}) {
        const auto b = AddressBytes(a);
        out.insert(out.end(), b.begin(), b.end());
    }
    // With r1 0x1234 and r2 0xABCD, the shown MAC 60-00-34-12-CD-AB becomes the bytes 12 34 00 60
    // 00 00 AB CD.
    out.insert(out.end(), {q[3], q[2], q[1], q[0], 0, 0, q[5], q[4]});
    if (current) {
        // The current MAC is appended in shown order, unlike the new one above.
        out.insert(out.end(), current->begin(), current->end());
        out.insert(out.end(), {0, 0});
    }
    return out;
}

RandomMac RandomMac::Draw()
{
    auto* rng = QRandomGenerator::global();
    // bounded(65535) yields 0 to 65534, so 0xFFFF is never drawn.
    return RandomMac{std::uint16_t(rng->bounded(65535)), std::uint16_t(rng->bounded(65535))};
}

MacPairs RandomMac::Pairs() const
{
    // The first two pairs are fixed at 60 and 00. Each random value then gives its low byte before
    // its high byte.
    return {0x60, 0x00, std::uint8_t(r1 & 0xFF), std::uint8_t(r1 >> 8), std::uint8_t(r2 & 0xFF),
            std::uint8_t(r2 >> 8)};
}

std::optional<std::uint32_t> ClockValue(const QDateTime& t)
{
    if (!t.isValid())
        return std::nullopt;
    const QDateTime local = t.toLocalTime();
    return ClockValue(local.date(), local.time());
}

std::optional<std::uint32_t> ClockValue(const QDate& date, const QTime& time)
{
    const auto secs = wallclock::Seconds(date, time);
    // A failed conversion, a time before 1970 or one past the 32-bit range gives nothing instead
    // of a wrapped value.
    if (!secs || *secs < 0 || *secs > std::int64_t(0xFFFFFFFFu))
        return std::nullopt;
    return std::uint32_t(*secs);
}

std::vector<std::uint8_t> ClockRequest(std::uint32_t value, bool makerByte)
{
    std::vector<std::uint8_t> out(4);
    // Writes four bytes, most significant first; the optional marker makes the request five bytes
    // long.
    be::Put32(out, 0, value);
    if (makerByte)
        out.push_back(0xAA);
    return out;
}

}  // namespace network
