// A C program built against lanpost.h alone talks to a simulated controller
// through liblanpost.
#include "tests/sim/ethernet/EthernetSim.h"
#include "tests/support/LanpostEnvironment.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

// POSIX requires environ to be declared by the program that uses it; posix_spawn passes it to the
// child.
extern char** environ;

TEST(LanCClient, CompiledAgainstTheHeaderAloneGetsItsAnswers)
{
    // One simulated controller; the client program is given its address on the command line.
    sim::EthernetSim net(1);
    testsupport::PointLanpostAt(net, "0.2");
    const std::string address = net.AddressText(0);
    // The path is copied into a writable array because argv takes char* entries.
    char program[] = LANPOST_C_CLIENT;
    char* argv[] = {program, const_cast<char*>(address.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program, nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Exits by signal fail here, before the exit code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the program's messages above";
    // Exactly two frames must reach the controller.
    EXPECT_EQ(net.ReceivedBy(0).size(), 2u) << "one request by UDP, one by TCP";
}
