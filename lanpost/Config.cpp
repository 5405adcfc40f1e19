/*
 * Builds lanpost's configuration. FromEnvironment starts from Config's defaults and replaces an
 * address or port only when its environment text parses. It may then multiply every time-out and
 * pause by one factor through Scaled. Scaled rounds each duration to whole milliseconds and keeps
 * the addresses and ports.
 */
#include "lanpost/Config.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace lanpost {

namespace {

Millis Scale(Millis m, double f)
{
    // Rounds to the nearest millisecond and never goes below 1 ms. For example, 10 ms scaled by
    // 0.01 gives 0.1, which rounds to 0 and is raised to 1.
    return Millis{std::max<long long>(1, std::llround(static_cast<double>(m.count()) * f))};
}

bool ReadPort(const char* name, std::uint16_t& out)
{
    const char* v = std::getenv(name);
    // Leaves `out` unchanged when the variable is unset, empty, has trailing characters or lies
    // outside 0..65535. For example, "80x" fails on the `*end` check.
    if (!v || !*v)
        return false;
    char* end = nullptr;
    long p = std::strtol(v, &end, 10);
    if (*end != '\0' || p < 0 || p > 65535)
        return false;
    out = static_cast<std::uint16_t>(p);
    return true;
}

} // namespace

bool ParseIPv4(const char* text, std::uint32_t& out)
{
    in_addr a{};
    // On failure `out` keeps its value. On success inet_pton stores the address in network byte
    // order, as Config expects.
    if (!text || inet_pton(AF_INET, text, &a) != 1)
        return false;
    out = a.s_addr;
    return true;
}

Config Config::Scaled(double f) const
{
    Config c = *this;
    c.dispatcherTurn = Scale(dispatcherTurn, f);
    c.tcpTimeout = Scale(tcpTimeout, f);
    for (auto& m : c.udpLadder)
        m = Scale(m, f);
    c.phasePause = Scale(phasePause, f);
    c.controllerBusyWait = Scale(controllerBusyWait, f);
    c.reconnectPause = Scale(reconnectPause, f);
    return c;
}

Config Config::FromEnvironment()
{
    Config c;
    ParseIPv4(std::getenv("LANPOST_BROADCAST_ADDR"), c.broadcastAddress);
    ParseIPv4(std::getenv("LANPOST_LOCAL_ADDR"), c.localAddress);
    ReadPort("LANPOST_CONTROLLER_PORT", c.controllerPort);
    ReadPort("LANPOST_LOCAL_UDP_PORT", c.localUdpPort);
    if (const char* s = std::getenv("LANPOST_TIME_SCALE"); s && *s) {
        char* end = nullptr;
        double f = std::strtod(s, &end);
        // The factor must be the whole text and lie in (0, 100]. Otherwise every duration keeps
        // its default.
        if (*end == '\0' && f > 0 && f <= 100)
            c = c.Scaled(f);
    }
    return c;
}

} // namespace lanpost
