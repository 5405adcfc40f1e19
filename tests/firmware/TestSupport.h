// Shared by the firmware and wizard tests: an event-loop wait, the program's
// language files, and lanpost started against simulated controllers on
// loopback (the broadcast target redirected to the simulator's relay).
#pragma once

#include "tests/sim/ethernet/EthernetSim.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/LanpostEnvironment.h"
#include "document/NLanguage.h"
#include "lanpost/lanpost.h"
#include "tests/support/SourceTree.h"

#include <QString>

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

using testsupport::LanguageDir;

inline std::unique_ptr<NLanguage> English()
{
    return std::make_unique<NLanguage>(NLanguage::English, LanguageDir());
}

// One simulated controller for the whole test program; lanpost is started
// with every address and port pointing at it.
class LanSimEnvironment : public ::testing::Environment {
public:
    static sim::EthernetSim& Sim() { return *sim_; }

    void SetUp() override
    {
        sim_ = std::make_unique<sim::EthernetSim>(1);
        const std::string relay = testsupport::Dotted(sim_->BroadcastAddress());
        const std::string local = testsupport::Dotted(sim_->ClientAddress());
        // Never start lanpost unless broadcasts are redirected to loopback.
        ASSERT_EQ(relay.rfind("127.", 0), 0u);
        ASSERT_EQ(local.rfind("127.", 0), 0u);
        testsupport::PointLanpostAt(*sim_, "0.1");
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
