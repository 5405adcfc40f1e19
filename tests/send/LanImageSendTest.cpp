// The temporary image file and the command-8 request handed to lanpost.
#include "tests/send/SendFixture.h"

#include "document/NStream.h"
#include "comm/send/FileSendSession.h"
#include "comm/send/LanImageSend.h"
#include "comm/send/MultiSendSession.h"

#include <QDir>
#include <QFile>

#include <arpa/inet.h>

#include <gtest/gtest.h>

using namespace sendtest;
using sending::LanAddressing;

namespace {

struct Posted {
    KQP_Packet packet{};
    std::vector<std::uint8_t> data;
};

// Returns a poster that appends each packet it gets to out, with the payload copied at post time
// so later checks do not rely on the packet's data pointer staying valid; out is captured by
// reference and must outlive the returned function.
sending::LanPostFn Recorder(std::vector<Posted>& out)
{
    return [&out](const KQP_Packet& p) {
        const auto* bytes = static_cast<const std::uint8_t*>(p.data);
        out.push_back({p, std::vector<std::uint8_t>(bytes, bytes + p.length)});
    };
}

// Converts dotted text with inet_addr, so expected addresses are in the same byte order as the
// ones the code under test puts into packets.
std::uint32_t Ip(const char* text)
{
    return ::inet_addr(text);
}

// Yields "<missing>" when the file cannot be opened, so a missing scratch file fails the
// comparison with an image instead of matching an empty one.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// The send dialog always sends job 0; the multi-screen send numbers its jobs.
// Sent at the same time from windows 21 and 2, job 0 of the one and job 10 of
// the other must not share a file, or one controller gets the other's image.
TEST(LanImageSend, SendsFromTwoWindowsAtOnceKeepTheirOwnImages)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The trailing slash matters: scratch file names are appended directly, as in temp + "70_3.hs"
    // below.
    const QString temp = dir.path() + QStringLiteral("/temp/");
    std::vector<Posted> posted;
    const sending::SendTarget target{4, 1, QStringLiteral("127.0.0.9"), QStringLiteral("a.kq3")};

    // The build function accepts every job without building anything, so images reach the session
    // only through the DataCreated calls below.
    sending::MultiSendSession multi(&English(), temp, [](std::shared_ptr<IScreenCompiler>, std::int32_t) { return true; },
                                    Recorder(posted));
    multi.SetWindow(2);
    multi.Fill({{target, nullptr}});
    multi.CheckAll();
    // Eleven sends give jobs 0 through 10, so the multi session's job 10 from window 2 meets the
    // single session's job 0 from window 21; joined without a separator, both would read 210.
    for (int job = 0; job <= 10; ++job)
        ASSERT_EQ(multi.Send(), 1);
    // The single session records into the same vector, so the multi session's packet comes first
    // and the single one second.
    sending::FileSendSession single(target, {nullptr, &English(), temp, Recorder(posted)});
    single.SetWindow(21);

    // Different sizes and fill bytes let each file's contents show which image it holds.
    const NStream multiImage(QByteArray(700, '\x4D'));
    const NStream singleImage(QByteArray(900, '\x53'));
    multi.DataCreated(multiImage, 10);
    single.DataCreated(singleImage, 0);

    ASSERT_EQ(posted.size(), 2u);
    // The payload is the encoded scratch path with a terminating zero, so reading up to that zero
    // gives the path back.
    const auto pathOf = [](const Posted& p) {
        return QFile::decodeName(QByteArray(reinterpret_cast<const char*>(p.data.data())));
    };
    EXPECT_NE(pathOf(posted[0]), pathOf(posted[1]));
    EXPECT_EQ(ReadAll(pathOf(posted[0])), multiImage.Bytes()) << pathOf(posted[0]).toStdString();
    EXPECT_EQ(ReadAll(pathOf(posted[1])), singleImage.Bytes()) << pathOf(posted[1]).toStdString();
    // TempFile must name the very file the single session posted.
    EXPECT_EQ(single.TempFile(), pathOf(posted[1]));
}

TEST(LanImageSend, RequestByModeAndAddressing)
{
    struct Case {
        const char* name;
        std::int32_t mode;
        const char* host;
        LanAddressing addressing;
        std::uint32_t transport;
        std::uint32_t address;
    } cases[] = {
        {"mode 0 broadcasts by UDP", 0, "127.1.2.3", LanAddressing::ByMode, KQP_TRANSPORT_UDP, 0xFFFFFFFFu},
        {"mode 1 goes by TCP to the host", 1, "127.1.2.3", LanAddressing::ByMode, KQP_TRANSPORT_TCP, Ip("127.1.2.3")},
        {"multi-send always names the host", 1, "127.0.0.9", LanAddressing::AlwaysHost, KQP_TRANSPORT_TCP,
         Ip("127.0.0.9")},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString temp = dir.path() + QStringLiteral("/temp/");
    const QByteArray image(300, '\x5A');
    for (const Case& c : cases) {
        std::vector<Posted> posted;
        sending::SendTarget target{4, c.mode, QString::fromLatin1(c.host), QStringLiteral("a.kq3")};
        // Window 70 and job 3 make the scratch file temp + "70_3.hs"; the tag must carry job 3.
        const auto outcome =
            sending::PostImageOverLan(image, target, c.addressing, 70, 3, temp, Recorder(posted), &English());
        ASSERT_TRUE(outcome.posted) << c.name << ": " << outcome.error.toStdString();
        ASSERT_EQ(posted.size(), 1u) << c.name;
        const KQP_Packet& p = posted[0].packet;
        EXPECT_EQ(p.transport, c.transport) << c.name;
        EXPECT_EQ(p.command, 8u) << c.name;
        EXPECT_EQ(p.address, c.address) << c.name;
        EXPECT_EQ(p.word1, 0) << c.name;
        EXPECT_EQ(p.word2, 0) << c.name;
        EXPECT_EQ(p.window, 70u) << c.name;
        EXPECT_EQ(sending::PendingImages::JobOf(p.tag), 3) << c.name;
        EXPECT_EQ(p.tag, outcome.tag) << c.name;
        // The expected payload is the encoded path followed by one zero byte, and the packet
        // length counts that zero.
        const QByteArray path = QFile::encodeName(temp + QStringLiteral("70_3.hs"));
        std::vector<std::uint8_t> expected(path.begin(), path.end());
        expected.push_back(0);
        EXPECT_EQ(posted[0].data, expected) << c.name;
        EXPECT_EQ(p.length, expected.size()) << c.name;
        // The file on disk must hold exactly the image bytes.
        EXPECT_EQ(ReadAll(outcome.path), image) << c.name;
    }
}

TEST(LanImageSend, NothingIsPostedWhenTheAddressOrTheFileFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString temp = dir.path() + QStringLiteral("/temp/");
    const QByteArray image(300, '\x11');
    const QString error = English().GetParam(QStringLiteral("Error"));

    // A host that is no address: inet_addr would have made it the broadcast.
    for (const char* host : {"", "controller", "300.1.1.1", "255.255.255.255"}) {
        std::vector<Posted> posted;
        // Mode 1 with ByMode means the host is needed, so each of these hosts has to be rejected
        // before any file is written.
        const auto outcome = sending::PostImageOverLan(image, {4, 1, QString::fromLatin1(host), {}},
                                                       LanAddressing::ByMode, 70, 0, temp, Recorder(posted),
                                                       &English());
        EXPECT_FALSE(outcome.posted) << host;
        EXPECT_TRUE(posted.empty()) << host;
        // The error is the "Error" text, a colon and the host exactly as given, even when the host
        // is empty.
        EXPECT_EQ(outcome.error, error + QStringLiteral(":") + QString::fromLatin1(host));
        // The address is checked before the file is written, so a rejected host leaves no scratch
        // file behind.
        EXPECT_FALSE(QFile::exists(temp + QStringLiteral("70_0.hs"))) << host;
    }

    // The scratch path is taken by a directory: the file cannot be written.
    ASSERT_TRUE(QDir().mkpath(temp + QStringLiteral("71_0.hs")));
    std::vector<Posted> posted;
    // Mode 0 broadcasts and needs no host, so the only possible failure here is writing the file.
    const auto outcome = sending::PostImageOverLan(image, {4, 0, {}, {}}, LanAddressing::ByMode, 71, 0, temp,
                                                   Recorder(posted), &English());
    EXPECT_FALSE(outcome.posted);
    EXPECT_TRUE(posted.empty());
    // startsWith, because the error can go on after the path.
    EXPECT_TRUE(outcome.error.startsWith(error + QStringLiteral(":") + temp + QStringLiteral("71_0.hs")))
        << outcome.error.toStdString();
}
