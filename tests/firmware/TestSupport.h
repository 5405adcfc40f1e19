// Shared by the firmware and wizard tests: an event-loop wait, the program's
// language files, and lanpost started against simulated controllers on
// loopback (the broadcast target redirected to the simulator's relay).
#pragma once

#include "EthernetSim.h"
#include "EventLoopWait.h"
#include "NLanguage.h"
#include "lanpost/lanpost.h"

#include <QString>

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace fwtest {

// Runs the event loop until `done` holds or `timeoutMs` passes.
// Ethernet and firmware runs get a longer default wait than the shared one.
inline bool RunUntil(const std::function<bool()>& done, int timeoutMs = 15000)
{
    return testsupport::RunUntil(done, timeoutMs);
}

using testsupport::RunFor;

inline QString LanguageDir()
{
    const QByteArray source = qgetenv("TAVREL_SOURCE_DIR");
    return source.isEmpty() ? QStringLiteral("language") : QString::fromLocal8Bit(source) + QStringLiteral("/language");
}

inline std::unique_ptr<NLanguage> English()
{
    return std::make_unique<NLanguage>(NLanguage::English, LanguageDir());
}

inline std::string Ip(std::uint32_t networkOrder)
{
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{networkOrder};
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

// One simulated controller for the whole test program; lanpost is started
// with every address and port pointing at it.
class LanSimEnvironment : public ::testing::Environment {
public:
    static sim::EthernetSim& Sim() { return *sim_; }

    void SetUp() override
    {
        sim_ = std::make_unique<sim::EthernetSim>(1);
        const std::string relay = Ip(sim_->BroadcastAddress());
        const std::string local = Ip(sim_->ClientAddress());
        // Never start lanpost unless broadcasts are redirected to loopback.
        ASSERT_EQ(relay.rfind("127.", 0), 0u);
        ASSERT_EQ(local.rfind("127.", 0), 0u);
        ::setenv("LANPOST_BROADCAST_ADDR", relay.c_str(), 1);
        ::setenv("LANPOST_LOCAL_ADDR", local.c_str(), 1);
        ::setenv("LANPOST_CONTROLLER_PORT", std::to_string(sim_->Port()).c_str(), 1);
        ::setenv("LANPOST_LOCAL_UDP_PORT", "0", 1);
        ::setenv("LANPOST_TIME_SCALE", "0.1", 1);
        ASSERT_EQ(KQP_Startup(0), 1);
    }

    void TearDown() override
    {
        KQP_Release();
        sim_.reset();
    }

private:
    inline static std::unique_ptr<sim::EthernetSim> sim_;
};

} // namespace fwtest
