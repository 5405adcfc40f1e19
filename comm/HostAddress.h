// The one rule for the controller addresses kept as text: a screen's fixed
// host address (NETHERNETTYPE::hostAddr) and the addresses typed into the
// Ethernet windows. Every window that sends to a screen, and every window
// that stores an address, decides through these functions, so an address
// that is stored is also one that every request can use.
//
// Accepted: four decimal numbers 0..255 separated by dots, blanks around the
// text ignored. Refused: anything after the address, the short forms of the
// classic conversion ("10.1"), numbers with a leading zero (which the classic
// conversion reads as octal: "010.0.0.1" would be 8.0.0.1) and hexadecimal
// numbers, so no text ever names an address other than the one it shows.
#pragma once

#include "lanpost/lanpost.h"

#include <QString>

#include <cstdint>
#include <optional>

struct NETHERNETTYPE;

// The address of dotted-decimal text, in network order.
std::optional<std::uint32_t> ParseDottedAddress(const QString& text);

// The text of an address as it is kept: the dotted-decimal text alone, without
// the blanks around it; nothing when ParseDottedAddress refuses the text.
std::optional<QString> AcceptedAddressText(const QString& text);

// True when both texts are accepted and name the same address (a text kept
// before blanks were removed still names its controller).
bool SameAddress(const QString& a, const QString& b);

// A fixed host for a TCP request: dotted-decimal text that is neither
// 0.0.0.0 nor the broadcast address 255.255.255.255.
std::optional<std::uint32_t> ParseHostAddress(const QString& text);

// Where a request about a screen goes over Ethernet.
struct LanTarget {
    std::uint32_t transport = KQP_TRANSPORT_UDP;
    std::uint32_t address = 0xFFFFFFFFu;  // network order
};

// UDP broadcast when the screen has no fixed address (mode 0), else TCP to
// its host address; nothing when that address is refused: such a request
// must go nowhere, never to the broadcast address.
std::optional<LanTarget> ScreenLanTarget(const NETHERNETTYPE& ethernet);
