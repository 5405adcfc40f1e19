// Setting the controller clock: which links carry it, where the Ethernet
// request goes, and that both links carry the same time.
#include "tests/network/NetworkSupport.h"

#include "comm/network/ClockSetting.h"
#include "comm/network/NetworkCodec.h"

#include "document/NCardType.h"

#include "comm/NCommBox.h"
#include "tests/sim/serial/SerialControllerSim.h"
#include "platform/qt/QtWindow.h"

#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

using namespace network;
using namespace network_test;
using Bytes = std::vector<std::uint8_t>;

namespace {

// kPicked is a local wall time used as the picked time in several tests. kPickedBytes is the
// request the tests expect for it: CodecTest checks that ClockValue of this wall time is
// 0x4FAE50C0 and that ClockRequest writes it high byte first.
const QDateTime kPicked(QDate(2012, 5, 12), QTime(12, 0, 0), Qt::LocalTime);
const Bytes kPickedBytes{0x4F, 0xAE, 0x50, 0xC0};

// The fixture has one screen that the logic treats as current and a PostLog that records each
// Ethernet packet instead of sending it. It also has a platform window whose handler collects
// error messages, so every test can inspect what was posted and what was reported.
class ClockSettingTest : public ::testing::Test {
protected:
    // Make wires a ClockSetting to the fixture. The flags argument stands in for the screen's
    // communication flags and decides which links carry the clock. A null box means there is no
    // serial engine, so serial requests go nowhere.
    ClockSetting Make(std::uint8_t flags, NCommBox* box = nullptr)
    {
        // The screen getter captures this rather than the pointer, so it reads current on each
        // call. A test may therefore change current after Make and the logic sees the change.
        ClockSetting logic([this] { return current; }, box);
        logic.SetPoster(log.Poster());
        logic.SetWindow(window.Handle());
        logic.SetCommFlagsSource([flags](const NkqFile&) { return flags; });
        // Texts passed to OnError collect in errors. Refusals the logic reports to the window
        // arrive separately, through windowErrors.
        logic.OnError = [this](const QString& text) { errors << text; };
        return logic;
    }

    std::unique_ptr<NkqFile> screen = Screen(QStringLiteral("a.kq3"), 0);
    // current starts as the fixture's own screen. Setting it to nullptr models a program with no
    // open screen.
    NkqFile* current = screen.get();
    PostLog log;
    QObject context;
    std::vector<std::uintptr_t> windowErrors;
    // The handler keeps only WM_KQP_ERROR, storing its WPARAM as the error code that the
    // refused-address test compares with EINVAL. Every message, recorded or not, returns 0.
    platform::QtWindow window{&context, [this](platform::UINT msg, platform::WPARAM w, platform::LPARAM) {
                                  if (msg == WM_KQP_ERROR)
                                      windowErrors.push_back(w);
                                  return platform::LRESULT(0);
                              }};
    QStringList errors;
};

}  // namespace

// Mode 0 ignores hostAddr and sends over UDP to 0xFFFFFFFF. Modes 1 and 2 send over TCP to the
// address parsed from hostAddr. Each round clears the log and builds a fresh logic, so the single
// post it checks belongs to that mode.
TEST_F(ClockSettingTest, EthernetTargetFollowsTheScreensAddressMode)
{
    const struct {
        int mode;
        const char* host;
        std::uint32_t transport;
        std::uint32_t address;
    } cases[] = {
        {0, "10.1.2.3", KQP_TRANSPORT_UDP, 0xFFFFFFFFu},  // no fixed address: broadcast
        {1, "127.0.0.5", KQP_TRANSPORT_TCP, Ip(127, 0, 0, 5)},
        {2, "127.0.0.6", KQP_TRANSPORT_TCP, Ip(127, 0, 0, 6)},
    };
    for (const auto& c : cases) {
        log.posted.clear();
        screen->ethernet.mode = c.mode;
        screen->ethernet.hostAddr = QString::fromLatin1(c.host);
        auto logic = Make(CardCommEthernet);
        // With a first argument of false, Send uses the time passed in rather than the clock. The
        // expected post has command 1, both words 0, tag 0, and the fixture's window for the
        // reply.
        EXPECT_EQ(logic.Send(false, kPicked), ClockSetting::Outcome::Sent);
        ASSERT_EQ(log.posted.size(), 1u);
        const Posted& p = log.posted[0];
        EXPECT_EQ(p.transport, c.transport) << c.mode;
        EXPECT_EQ(p.address, c.address) << c.mode;
        EXPECT_EQ(p.command, 1u);
        EXPECT_EQ(p.word1, 0);
        EXPECT_EQ(p.word2, 0);
        EXPECT_EQ(p.data, kPickedBytes);
        EXPECT_EQ(p.window, window.Handle());
        EXPECT_EQ(p.tag, 0u);
    }
}

TEST_F(ClockSettingTest, UnusableFixedAddressIsRefusedNeverBroadcast)
{
    for (const char* host : {"", "controller", "255.255.255.255"}) {
        screen->ethernet.mode = 1;
        screen->ethernet.hostAddr = QString::fromLatin1(host);
        auto logic = Make(CardCommEthernet);
        logic.Send(false, kPicked);
    }
    EXPECT_TRUE(log.posted.empty());
    EXPECT_EQ(windowErrors, (std::vector<std::uintptr_t>{EINVAL, EINVAL, EINVAL}));
}

TEST_F(ClockSettingTest, NothingWithoutAScreenOrAnEthernetModel)
{
    // With no current screen, Send returns NoScreen, even though the time given is an invalid
    // QDateTime.
    current = nullptr;
    auto none = Make(CardCommEthernet);
    EXPECT_EQ(none.Send(true, {}), ClockSetting::Outcome::NoScreen);
    current = screen.get();
    // A serial-only model with no NCommBox still returns Sent, yet posts nothing and reports no
    // error.
    auto serialOnly = Make(CardCommSerial);  // no serial engine given: nothing to do
    EXPECT_EQ(serialOnly.Send(false, kPicked), ClockSetting::Outcome::Sent);
    EXPECT_TRUE(log.posted.empty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ClockSettingTest, SystemTimeIsTakenFromTheClockEachTime)
{
    auto logic = Make(CardCommEthernet);
    int calls = 0;
    // The clock stub counts its calls and returns 00:00:01, then 00:00:02. The posted values 1 and
    // 2 show that Send(true, …) reads the clock on every call and ignores the time passed in.
    logic.SetClock([&] { return QDateTime(QDate(1970, 1, 1), QTime(0, 0, ++calls), Qt::LocalTime); });
    logic.Send(true, kPicked);
    logic.Send(true, kPicked);
    ASSERT_EQ(log.posted.size(), 2u);
    EXPECT_EQ(log.posted[0].data, (Bytes{0, 0, 0, 1}));
    EXPECT_EQ(log.posted[1].data, (Bytes{0, 0, 0, 2}));
}

TEST_F(ClockSettingTest, TimeWithoutAClockValueIsReportedNotSent)
{
    auto logic = Make(CardCommEthernet);
    // 2107-01-01 lies past the last second that fits in 32 bits, 2106-02-07 06:28:15 in CodecTest.
    // ClockValue has no value for it, so Send returns OutOfRange, posts nothing and reports the
    // error text through OnError.
    logic.SetClock([] { return QDateTime(QDate(2107, 1, 1), QTime(0, 0), Qt::LocalTime); });
    EXPECT_EQ(logic.Send(true, {}), ClockSetting::Outcome::OutOfRange);
    EXPECT_TRUE(log.posted.empty());
    EXPECT_EQ(errors, QStringList{QStringLiteral("Error( set time )")});
}

// Picked joins the date and time fields into one wall time. FirstDate and LastDate bound the
// pickable dates. The cases check that even the bounds, at midnight of the first date and 23:59:59
// of the last, give the four bytes in the table rather than OutOfRange.
TEST_F(ClockSettingTest, PickedDateAndTimeOfDayAreSentAsTheyAre)
{
    const struct {
        QDate date;
        QTime time;
        Bytes data;
    } cases[] = {
        {{2012, 5, 12}, {12, 0, 0}, kPickedBytes},
        // Every time of day on the first and last pickable dates has a value.
        {ClockSetting::FirstDate(), {0, 0, 0}, {0, 0, 0, 0}},
        {ClockSetting::LastDate(), {23, 59, 59}, {0xFF, 0xFF, 0xA4, 0xFF}},
    };
    // In POSIX TZ syntax, "<+14>-14" is a zone fourteen hours ahead of UTC. The expected bytes
    // match the wall-clock counts, so any conversion through UTC would shift them by 50400
    // seconds.
    ZoneGuard zone("<+14>-14");  // far from UTC: a zone conversion would show
    auto logic = Make(CardCommEthernet);
    for (const auto& c : cases) {
        log.posted.clear();
        EXPECT_EQ(logic.Send(false, ClockSetting::Picked(c.date, c.time)), ClockSetting::Outcome::Sent);
        ASSERT_EQ(log.posted.size(), 1u);
        EXPECT_EQ(log.posted[0].data, c.data) << c.date.toString(Qt::ISODate).toStdString();
    }
}

// The serial path against the pty simulator: with the maker marker present
// and both links, the serial request carries 5 bytes ending in 0xAA and the
// Ethernet request the same 4 bytes without it.
class ClockSerialTest : public ClockSettingTest {
protected:
    // SetUp opens NCommBox on the pty slave of the controller simulator at 57600 baud and records
    // every OnReport. An ASSERT failure here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(sim.Ok());
        box = std::make_unique<NCommBox>(&port);
        box->SetPort(sim.SlavePath());
        box->SetBaudrate(57600);
        box->OnReport = [this](const QString& t, TColor c) { reports.push_back({t, c}); };
        ASSERT_TRUE(box->SetActive(true));
    }
    // box is released in TearDown while port, which it was given, still exists.
    void TearDown() override { box.reset(); }

    SerialControllerSim sim;
    QSerialPort port;
    std::unique_ptr<NCommBox> box;
    std::vector<std::pair<QString, TColor>> reports;
};

TEST_F(ClockSerialTest, MakerModeAddsTheFifthByteOnTheSerialLinkOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty file at the marker path is all that turns maker mode on; the test only creates it.
    const QString marker = dir.filePath(QStringLiteral("qaro.bin"));
    box->SetMakerMarkerPath(marker);
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    // Both links are set at once. The clock stands at 12:00:00.500, and ClockValue drops the
    // milliseconds, so both links carry the value of 12:00:00. The serial request alone gets the
    // fifth byte 0xAA.
    auto logic = Make(CardCommSerial | CardCommEthernet, box.get());
    // A time half-way between two seconds: both links carry the same one.
    logic.SetClock([] { return QDateTime(QDate(2012, 5, 12), QTime(12, 0, 0, 500), Qt::LocalTime); });
    ASSERT_EQ(logic.Send(true, {}), ClockSetting::Outcome::Sent);

    // The serial exchange completes through the event loop. RunUntil processes events until the
    // box reports, and a green report means the simulator acknowledged the request.
    ASSERT_TRUE(RunUntil([&] { return !reports.empty(); }));
    const auto requests = sim.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].command, 1);
    EXPECT_EQ(requests[0].data, QByteArray("\x4F\xAE\x50\xC0\xAA", 5));
    EXPECT_EQ(reports[0].second, clReportGreen);

    ASSERT_EQ(log.posted.size(), 1u);
    EXPECT_EQ(log.posted[0].data, kPickedBytes);
}

// A picked wall time that the local zone skips (the spring-forward hour) still
// has a clock value: the controller counts wall-clock seconds.
TEST_F(ClockSerialTest, WallTimeInADaylightSavingGapGoesOutOnBothLinks)
{
    // Under these POSIX rules, clocks move from 02:00 to 03:00 on the last Sunday of March. On
    // 2012-03-25, 02:30 therefore does not exist as a local time, yet the test expects it to be
    // sent without error.
    ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // A marker path that cannot exist keeps maker mode off, so the serial request holds only the
    // four value bytes.
    box->SetMakerMarkerPath(QStringLiteral("/nonexistent/qaro.bin"));
    auto logic = Make(CardCommSerial | CardCommEthernet, box.get());
    EXPECT_EQ(logic.Send(false, ClockSetting::Picked(QDate(2012, 3, 25), QTime(2, 30, 0))),
              ClockSetting::Outcome::Sent);
    EXPECT_TRUE(errors.isEmpty());
    const Bytes expected{0x4F, 0x6E, 0x83, 0x28};  // 2012-03-25 02:30:00 counted from 1970-01-01 00:00
    ASSERT_EQ(log.posted.size(), 1u);
    EXPECT_EQ(log.posted[0].data, expected);
    ASSERT_TRUE(RunUntil([&] { return !reports.empty(); }));
    const auto requests = sim.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].data, QByteArray(reinterpret_cast<const char*>(expected.data()), 4));
}

TEST_F(ClockSerialTest, WithoutTheMarkerFourBytes)
{
    box->SetMakerMarkerPath(QStringLiteral("/nonexistent/qaro.bin"));
    auto logic = Make(CardCommSerial, box.get());
    // This test sets only the serial link and sends 1970-01-01 00:00 local, whose value is 0. The
    // serial request is four zero bytes, and nothing is posted on Ethernet.
    logic.Send(false, QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime));
    ASSERT_TRUE(RunUntil([&] { return !reports.empty(); }));
    const auto requests = sim.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].data, QByteArray(4, '\0'));
    EXPECT_TRUE(log.posted.empty());
}
