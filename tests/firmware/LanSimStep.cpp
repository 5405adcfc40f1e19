// The firmware and wizard programs share one simulated controller and one
// lanpost start for all their tests.
#include "tests/firmware/TestSupport.h"
#include "tests/support/TestMain.h"

namespace {

const testsupport::TestProgramStep kLanSim{testsupport::TestProgramStep::BeforeTests, [] {
    ::testing::AddGlobalTestEnvironment(new fwtest::LanSimEnvironment);
}};

}  // namespace
