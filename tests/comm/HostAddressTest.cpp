// A screen's fixed address text, decided once: every window that sends to
// the screen and the Ethernet settings window that stores the address must
// agree on each text, so an address that can be stored can also be used.
#include "comm/control/ControllerLink.h"
#include "comm/firmware/ControllerTarget.h"
#include "comm/network/EthSetting.h"
#include "comm/network/LanLink.h"
#include "comm/send/LanImageSend.h"

#include "document/NkqFile.h"

#include <QTemporaryDir>

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

struct Case {
    const char* text;
    std::optional<const char*> host;  // the address it names, dotted; nothing when refused
};

const Case kCases[] = {
    {"192.168.0.200", "192.168.0.200"},
    {"127.0.0.9", "127.0.0.9"},
    {" 10.0.0.7", "10.0.0.7"},   // blanks around the text are not part of it
    {"10.0.0.7\t ", "10.0.0.7"},
    {"0.0.0.1", "0.0.0.1"},
    {"10.0.0.7 junk", std::nullopt},  // anything after the address
    {"10.0.0.7x", std::nullopt},
    {"10 .0.0.7", std::nullopt},
    {"10.1", std::nullopt},           // the classic short forms
    {"10.0.1", std::nullopt},
    {"167772161", std::nullopt},
    {"010.0.0.1", std::nullopt},      // the classic conversion reads octal here: 8.0.0.1
    {"0x0A.0.0.1", std::nullopt},
    {"10.0.0.256", std::nullopt},
    {"10.0.0.1.5", std::nullopt},
    {"10.0.0.", std::nullopt},
    {"10.0.0.１", std::nullopt},     // a full-width digit
    {"", std::nullopt},
    {"controller", std::nullopt},
    {"255.255.255.255", std::nullopt},  // never a TCP request to all ones
    {"0.0.0.0", std::nullopt},
};

std::optional<std::uint32_t> Expected(const Case& c)
{
    if (!c.host)
        return std::nullopt;
    return ::inet_addr(*c.host);
}

// What each consumer makes of a screen with this fixed address.
template <class Target>
std::optional<std::uint32_t> Address(const std::optional<Target>& t)
{
    if (!t)
        return std::nullopt;
    EXPECT_EQ(t->transport, std::uint32_t(KQP_TRANSPORT_TCP));
    return t->address;
}

std::optional<std::uint32_t> ImageSendAddress(const QString& text, std::int32_t mode, sending::LanAddressing how)
{
    QTemporaryDir dir;
    std::optional<std::uint32_t> address;
    const auto outcome =
        sending::PostImageOverLan(QByteArray(300, 'x'), {4, mode, text, QStringLiteral("a.kq3")}, how, 70, 0,
                                  dir.path() + QStringLiteral("/"),
                                  [&](const KQP_Packet& p) { address = p.address; }, nullptr);
    EXPECT_EQ(outcome.posted, address.has_value());
    return address;
}

// The address the Ethernet settings window keeps for the text, or nothing
// when it refuses the text.
std::optional<QString> StoredByEthernetSettings(const QString& text)
{
    NETHERNETTYPE record;
    record.mode = 1;
    record.hostAddr = QStringLiteral("127.0.0.9");
    network::EthSetting window(record, {}, [](const QString& k) { return k; });
    window.ecIPAddr = text;
    window.ecNetMask = QStringLiteral("255.255.255.0");
    window.ecGateWay = QStringLiteral("127.0.0.1");
    bool closed = false;
    window.OnClose = [&] { closed = true; };
    window.ChangeApply();
    if (!closed)
        return std::nullopt;
    return record.hostAddr;
}

} // namespace

TEST(HostAddressRule, EveryWindowDecidesTheSame)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const auto expected = Expected(c);
        NETHERNETTYPE eth;
        eth.mode = 1;
        eth.hostAddr = text;
        EXPECT_EQ(Address(control::TargetOf(eth)), expected) << "controller commands";
        EXPECT_EQ(Address(LanTargetOf(eth)), expected) << "firmware, read-back";
        EXPECT_EQ(Address(network::ScreenTarget(eth)), expected) << "clock, network windows";
        EXPECT_EQ(ImageSendAddress(text, 1, sending::LanAddressing::ByMode), expected) << "send";
        EXPECT_EQ(ImageSendAddress(text, 1, sending::LanAddressing::AlwaysHost), expected) << "multi-screen send";
        const std::optional<QString> kept =
            c.host ? std::optional<QString>(QString::fromLatin1(*c.host)) : std::nullopt;
        EXPECT_EQ(StoredByEthernetSettings(text), kept) << "Ethernet settings";
    }
}

TEST(HostAddressRule, WithoutAFixedAddressTheTextIsNotUsed)
{
    NETHERNETTYPE eth;
    eth.mode = 0;
    eth.hostAddr = QStringLiteral("controller");
    auto broadcast = [](const auto& t) {
        ASSERT_TRUE(t);
        EXPECT_EQ(t->transport, std::uint32_t(KQP_TRANSPORT_UDP));
        EXPECT_EQ(t->address, 0xFFFFFFFFu);
    };
    broadcast(control::TargetOf(eth));
    broadcast(LanTargetOf(eth));
    broadcast(network::ScreenTarget(eth));
    // The multi-screen send names the host address even then, by UDP, and the
    // broadcast address is a valid one there.
    EXPECT_EQ(ImageSendAddress(QStringLiteral("255.255.255.255"), 0, sending::LanAddressing::AlwaysHost),
              0xFFFFFFFFu);
    EXPECT_EQ(ImageSendAddress(QStringLiteral("010.0.0.1"), 0, sending::LanAddressing::AlwaysHost), std::nullopt);
}
