#include "comm/HostAddress.h"

#include "document/NkqFile.h"

std::optional<std::uint32_t> ParseDottedAddress(const QString& text)
{
    const QString t = text.trimmed();
    const QStringView view(t);
    std::uint8_t parts[4] = {};
    qsizetype at = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (at >= view.size() || view[at] != u'.')
                return std::nullopt;
            ++at;
        }
        const qsizetype from = at;
        int value = 0;
        while (at < view.size() && at - from < 4 && view[at] >= u'0' && view[at] <= u'9')
            value = value * 10 + (view[at++].unicode() - u'0');
        const qsizetype digits = at - from;
        if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && view[from] == u'0'))
            return std::nullopt;
        parts[i] = std::uint8_t(value);
    }
    if (at != view.size())
        return std::nullopt;
    // Network order: the first written number in the lowest-addressed byte.
    std::uint32_t address = 0;
    auto* bytes = reinterpret_cast<std::uint8_t*>(&address);
    for (int i = 0; i < 4; ++i)
        bytes[i] = parts[i];
    return address;
}

std::optional<QString> AcceptedAddressText(const QString& text)
{
    if (!ParseDottedAddress(text))
        return std::nullopt;
    return text.trimmed();
}

bool SameAddress(const QString& a, const QString& b)
{
    const auto x = ParseDottedAddress(a);
    return x && x == ParseDottedAddress(b);
}

std::optional<std::uint32_t> ParseHostAddress(const QString& text)
{
    const auto address = ParseDottedAddress(text);
    if (!address || *address == 0 || *address == 0xFFFFFFFFu)
        return std::nullopt;
    return address;
}

std::optional<LanTarget> ScreenLanTarget(const NETHERNETTYPE& ethernet)
{
    if (ethernet.mode == 0)
        return LanTarget{KQP_TRANSPORT_UDP, 0xFFFFFFFFu};
    const auto address = ParseHostAddress(ethernet.hostAddr);
    if (!address)
        return std::nullopt;
    return LanTarget{KQP_TRANSPORT_TCP, *address};
}
