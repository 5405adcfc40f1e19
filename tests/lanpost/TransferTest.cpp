// The transfer's state: which frame comes next, and what each acknowledgement does.
#include "lanpost/Transfer.h"

#include "tests/support/HostileFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>

using namespace lanpost;

namespace {

// Unwraps the variant with std::get, which throws std::bad_variant_access if FromBytes refused the
// file, so callers pass only sizes the table below accepts.
Transfer Make(std::uint32_t command, std::vector<std::uint8_t> file)
{
    PacketNode req;
    req.command = command;
    auto t = Transfer::FromBytes(req, std::move(file));
    return std::get<Transfer>(std::move(t));
}

} // namespace

TEST(LanTransfer, RefusesFilesWithoutABlockAndFirmwareWithoutItsHead)
{
    struct Case {
        std::uint32_t command;
        std::size_t size;
        bool firmwareMagic;  // the file starts with "KQ"
        int error;           // 0 = accepted
    };
    // Command 8 needs more than a 200-byte head, and command 11 needs more than a 20-byte head
    // plus "KQ". Either one carries at most 65535 blocks of 1000 bytes, so 200 + 65,535,000 bytes
    // is accepted and one byte more gives EFBIG.
    const Case cases[] = {
        {8, 0, false, EINVAL},   {8, 199, false, EINVAL}, {8, 200, false, EINVAL}, {8, 201, false, 0},
        {8, 200 + 65535 * 1000, false, 0},                {8, 200 + 65535 * 1000 + 1, false, EFBIG},
        {11, 0, false, ENOEXEC}, {11, 19, true, ENOEXEC}, {11, 20, true, ENOEXEC}, {11, 21, true, 0},
        {11, 21, false, ENOEXEC},  // a body, but no "KQ": not firmware
        {11, 20 + 65535 * 1000, true, 0},                 {11, 20 + 65535 * 1000 + 1, true, EFBIG},
    };
    for (const auto& c : cases) {
        PacketNode req;
        req.command = c.command;
        std::vector<std::uint8_t> file(c.size);
        if (c.firmwareMagic && file.size() >= 2) {
            file[0] = 'K';
            file[1] = 'Q';
        }
        auto t = Transfer::FromBytes(req, std::move(file));
        // The variant holds either a Transfer or an errno value, and 0 here stands for accepted.
        const int err = std::holds_alternative<int>(t) ? std::get<int>(t) : 0;
        EXPECT_EQ(err, c.error) << "command " << c.command << ", " << c.size << " bytes, magic " << c.firmwareMagic;
    }
}

// The file a command 8 or 11 names is read only when it is a regular file of
// a size the transfer can carry: nothing waits on a FIFO or reads a device
// until memory runs out.
TEST(LanTransfer, HostileFilesAreRefusedAtOnce)
{
    // mkdtemp rewrites the XXXXXX suffix in place, so the array must be writable.
    char name[] = "/tmp/lantransferXXXXXX";
    const std::string dir = ::mkdtemp(name);
    // The oversize file exceeds both the image limit and the smaller firmware limit, so it gets
    // EFBIG under either command.
    const auto files = testsupport::MakeHostileFiles(dir, 200 + 65535 * 1000 + 1);  // beyond both kinds
    testsupport::FifoWatchdog watchdog({dir + "/fifo"}, std::chrono::seconds(2));
    const std::map<std::string, int> firmwareError{
        {"fifo", ENODEV},    {"folder", EISDIR},   {"devzero", ENODEV}, {"loop", ELOOP},
        {"oversize", EFBIG}, {"random", ENOEXEC}, {"empty", ENOEXEC},
    };
    for (std::uint32_t command : {8u, 11u})
        for (const auto& file : files) {
            SCOPED_TRACE(file.name + ", command " + std::to_string(command));
            PacketNode req;
            req.command = command;
            req.data.assign(file.path.begin(), file.path.end());
            // The path goes to the transfer as a NUL-terminated string in the request data.
            req.data.push_back(0);
            const auto started = std::chrono::steady_clock::now();
            auto t = Transfer::Open(req);
            // Each file, hostile or not, must be settled within one second, so no open or read may
            // block.
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
            const int err = std::holds_alternative<int>(t) ? std::get<int>(t) : 0;
            // The table lists firmware outcomes. Command 8 differs only where a 4 KB random file
            // is a valid image and an empty file lacks a head.
            int want = firmwareError.at(file.name);
            if (command == 8 && file.name == "random")
                want = 0;  // 4 KB: a head and blocks
            else if (command == 8 && file.name == "empty")
                want = EINVAL;
            EXPECT_EQ(err, want);
        }
    // The watchdog is checked only after every case has run, so a read that waited on the FIFO
    // during any of them fails here.
    EXPECT_FALSE(watchdog.Fired()) << "a read waited on the FIFO";
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(LanTransfer, AcknowledgementsOutOfStepAreIgnored)
{
    // 2500 bytes after the 200-byte head round up to three 1000-byte blocks.
    auto t = Make(8, std::vector<std::uint8_t>(200 + 2500));  // three blocks
    ASSERT_EQ(t.BlockCount(), 3);
    EXPECT_TRUE(t.Acknowledge(9, 0, 0).ignored) << "answer to a frame that was not sent";
    EXPECT_FALSE(t.Acknowledge(8, 0, 3).ignored);
    EXPECT_FALSE(t.Acknowledge(9, 0, 0).ignored);
    // After the command 9 answer, the image blocks start at 1.
    EXPECT_EQ(t.CurrentBlock(), 1u);
    EXPECT_FALSE(t.Acknowledge(10, 0, 1).ignored);
    EXPECT_EQ(t.CurrentBlock(), 2u);
    EXPECT_TRUE(t.Acknowledge(10, 0, 1).ignored) << "repeated acknowledgement of block 1";
    // A late repeat from an earlier, longer transfer names a block not sent yet.
    for (const std::uint16_t ahead : {3, 40, 0xFFFF})
        EXPECT_TRUE(t.Acknowledge(10, 0, ahead).ignored) << "acknowledgement of block " << ahead;
    // word2 names the block the next frame carries: block 1 is acknowledged, so this is block 2.
    EXPECT_EQ(t.PhasePacket().word2, 2);
    EXPECT_FALSE(t.Acknowledge(10, 0, 2).ignored);
    // Acknowledging the last block, 3, moves to phase 3, whose frame is command 15.
    EXPECT_FALSE(t.Acknowledge(10, 0, 3).ignored);
    EXPECT_EQ(t.Phase(), 3);
    EXPECT_EQ(t.PhasePacket().command, 15u);

    // Firmware blocks count from 0; the same rule holds.
    std::vector<std::uint8_t> firmware(20 + 2500);
    firmware[0] = 'K';
    firmware[1] = 'Q';
    auto fw = Make(11, std::move(firmware));
    // Firmware runs through commands 11, 12 and 13, and its blocks are numbered 0, 1 and 2.
    EXPECT_FALSE(fw.Acknowledge(11, 0, 0).ignored);
    EXPECT_FALSE(fw.Acknowledge(12, 0, 3).ignored);
    EXPECT_TRUE(fw.Acknowledge(13, 0, 1).ignored) << "block 1 before block 0";
    EXPECT_FALSE(fw.Acknowledge(13, 0, 0).ignored);
    EXPECT_EQ(fw.CurrentBlock(), 1u);
}

TEST(LanTransfer, ErrorStatusesEndTheTransferExceptTheTwoSpecialOnes)
{
    auto image = Make(8, std::vector<std::uint8_t>(1200));
    // Status 5 on the announcement ends an image transfer at once.
    EXPECT_TRUE(image.Acknowledge(8, 5, 0).ended);

    std::vector<std::uint8_t> firmware(1020);
    firmware[0] = 'K';
    firmware[1] = 'Q';
    auto fw = Make(11, std::move(firmware));
    // Status 9 on the firmware announcement counts as busy: the transfer stays open and resends
    // command 11. Status 10 ends it.
    auto busy = fw.Acknowledge(11, 9, 0);
    EXPECT_TRUE(busy.busy);
    EXPECT_FALSE(busy.ended);
    EXPECT_EQ(busy.status, 9);
    EXPECT_EQ(fw.PhasePacket().command, 11u) << "the announcement goes out again";
    EXPECT_TRUE(fw.Acknowledge(11, 9 + 1, 0).ended);
}
