// The transfer's state: which frame comes next, and what each acknowledgement does.
#include "lanpost/Transfer.h"

#include <gtest/gtest.h>

using namespace lanpost;

namespace {

Transfer Make(std::uint32_t command, std::vector<std::uint8_t> file)
{
    PacketNode req;
    req.command = command;
    auto t = Transfer::FromBytes(req, std::move(file));
    return std::get<Transfer>(std::move(t));
}

} // namespace

TEST(LanTransfer, RefusesFilesWithoutABlock)
{
    struct Case {
        std::uint32_t command;
        std::size_t size;
        int error;  // 0 = accepted
    };
    const Case cases[] = {
        {8, 0, EINVAL},   {8, 199, EINVAL}, {8, 200, EINVAL}, {8, 201, 0},
        {11, 19, EINVAL}, {11, 20, EINVAL}, {11, 21, 0},
        {8, 200 + 65535 * 1000, 0},         {8, 200 + 65535 * 1000 + 1, EFBIG},
    };
    for (const auto& c : cases) {
        PacketNode req;
        req.command = c.command;
        auto t = Transfer::FromBytes(req, std::vector<std::uint8_t>(c.size));
        const int err = std::holds_alternative<int>(t) ? std::get<int>(t) : 0;
        EXPECT_EQ(err, c.error) << "command " << c.command << ", " << c.size << " bytes";
    }
}

TEST(LanTransfer, AcknowledgementsOutOfStepAreIgnored)
{
    auto t = Make(8, std::vector<std::uint8_t>(200 + 2500));  // three blocks
    ASSERT_EQ(t.BlockCount(), 3);
    EXPECT_TRUE(t.Acknowledge(9, 0, 0).ignored) << "answer to a frame that was not sent";
    EXPECT_FALSE(t.Acknowledge(8, 0, 3).ignored);
    EXPECT_FALSE(t.Acknowledge(9, 0, 0).ignored);
    EXPECT_EQ(t.CurrentBlock(), 1u);
    EXPECT_FALSE(t.Acknowledge(10, 0, 1).ignored);
    EXPECT_EQ(t.CurrentBlock(), 2u);
    EXPECT_TRUE(t.Acknowledge(10, 0, 1).ignored) << "repeated acknowledgement of block 1";
    // A late repeat from an earlier, longer transfer names a block not sent yet.
    for (const std::uint16_t ahead : {3, 40, 0xFFFF})
        EXPECT_TRUE(t.Acknowledge(10, 0, ahead).ignored) << "acknowledgement of block " << ahead;
    EXPECT_EQ(t.PhasePacket().word2, 2);
    EXPECT_FALSE(t.Acknowledge(10, 0, 2).ignored);
    EXPECT_FALSE(t.Acknowledge(10, 0, 3).ignored);
    EXPECT_EQ(t.Phase(), 3);
    EXPECT_EQ(t.PhasePacket().command, 15u);

    // Firmware blocks count from 0; the same rule holds.
    std::vector<std::uint8_t> firmware(20 + 2500);
    firmware[0] = 'K';
    firmware[1] = 'Q';
    auto fw = Make(11, std::move(firmware));
    EXPECT_FALSE(fw.Acknowledge(11, 0, 0).ignored);
    EXPECT_FALSE(fw.Acknowledge(12, 0, 3).ignored);
    EXPECT_TRUE(fw.Acknowledge(13, 0, 1).ignored) << "block 1 before block 0";
    EXPECT_FALSE(fw.Acknowledge(13, 0, 0).ignored);
    EXPECT_EQ(fw.CurrentBlock(), 1u);
}

TEST(LanTransfer, ErrorStatusesEndTheTransferExceptTheTwoSpecialOnes)
{
    auto image = Make(8, std::vector<std::uint8_t>(1200));
    EXPECT_TRUE(image.Acknowledge(8, 5, 0).ended);

    auto fw = Make(11, std::vector<std::uint8_t>(1020));
    auto busy = fw.Acknowledge(11, 9, 0);
    EXPECT_TRUE(busy.busy);
    EXPECT_FALSE(busy.ended);
    EXPECT_EQ(busy.status, 9);
    EXPECT_EQ(fw.PhasePacket().command, 11u) << "the announcement goes out again";
    EXPECT_TRUE(fw.Acknowledge(11, 9 + 1, 0).ended);
}
