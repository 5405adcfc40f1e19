// Status bar logic without widgets: read-back heads, the communication
// panel, the report line, the progress bar and the controller requests.
#include "editor/app/ControllerCommands.h"
#include "editor/app/ReadBack.h"
#include "editor/app/StatusPanels.h"
#include "comm/TransferProgress.h"

#include "document/NCardType.h"
#include "document/NkqFile.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>


namespace {

// A head as a controller of model `type` would give it back.
QByteArray Head(int type, int width, int height, bool twoColour)
{
    // A head is exactly 200 zero bytes with fields set; 199 or 201 bytes are refused (see
    // OtherDataChangeNothing).
    QByteArray h(200, '\0');
    h[0] = 'H';
    h[1] = 'S';
    h[2] = char(type);
    h[3] = char(60);  // ghosting
    h[4] = char(0);   // use138
    h[5] = char(2);   // frequency
    h[6] = char(1);   // optimize
    h[7] = char(5);   // btnSetting
    h[8] = char(7);   // clkdelay
    h[9] = char(9);   // strdelay
    // Width and height are two bytes each, high byte first: width 128 gives bytes 18 and 19 as
    // 0x00 and 0x80.
    h[18] = char(width >> 8);
    h[19] = char(width);
    h[20] = char(height >> 8);
    h[21] = char(height);
    h[22] = char(twoColour ? 1 : 0);
    h[23] = char(1);  // dataPola
    h[24] = char(0);  // OEPola
    h[25] = char(3);  // scanMode
    h[26] = char(1);  // dataMirror
    return h;
}

// Translation for the tests: the key is returned in angle brackets, so "PortClosed" becomes
// "<PortClosed>" and expected texts show which key was looked up.
QString Text(const QString& key) { return QStringLiteral("<%1>").arg(key); }

// Returns the first model whose serial and Ethernet bits equal `flags` exactly, other bits
// ignored; nullptr when none, and callers skip or fail on that.
const NCARDTYPE* ModelWith(std::uint8_t flags)
{
    for (const NCARDTYPE& c : CardTable())
        if ((c.commFlags & (CardCommSerial | CardCommEthernet)) == flags)
            return &c;
    return nullptr;
}

} // namespace

TEST(ReadBackTest, HeadIsCopiedModelAndColourBeforeSize)
{
    NkqFile file;
    file.type = 99; // unknown model: every size would clamp to 16
    ASSERT_TRUE(ApplyReadBackHead(file, Head(11, 128, 32, true)));
    EXPECT_EQ(file.type, 11u);
    EXPECT_EQ(file.color, 1);
    EXPECT_EQ(file.height, 32u);
    NkqFile expected;
    expected.type = 11;
    expected.color = 1;
    // The expected file sets height before width, as the head is applied, because the width limit
    // depends on model, colour and height.
    expected.SetHeight(32);
    expected.SetWidth(128);
    EXPECT_EQ(file.width, expected.width) << "the width is limited for the new model and height";
    EXPECT_EQ(file.ghosting, 60u);
    EXPECT_FALSE(file.use138);
    EXPECT_EQ(file.frequency, 2u);
    EXPECT_EQ(file.optimize, 1u);
    EXPECT_EQ(file.btnSetting, 5u);
    EXPECT_EQ(file.clkdelay, 7u);
    EXPECT_EQ(file.strdelay, 9u);
    EXPECT_TRUE(file.dataPola);
    EXPECT_FALSE(file.OEPola);
    EXPECT_EQ(file.scanMode, 3u);
    EXPECT_TRUE(file.dataMirror);
}

TEST(ReadBackTest, OtherDataChangeNothing)
{
    QByteArray wrongMagic = Head(11, 64, 16, false);
    wrongMagic[1] = 'X';
    // Rejected inputs: a text reply, one byte short, one byte long, a wrong second magic byte, and
    // empty data.
    const QByteArray cases[] = {
        QByteArray("TimeSettingSuccess"),
        Head(11, 64, 16, false).left(199),
        Head(11, 64, 16, false) + QByteArray(1, '\0'),
        wrongMagic,
        QByteArray(),
    };
    for (const QByteArray& data : cases) {
        NkqFile file;
        // Comparing the whole XML before and after proves no field was written, not even partly.
        const QByteArray before = file.ToXml();
        EXPECT_FALSE(ApplyReadBackHead(file, data)) << data.size();
        EXPECT_EQ(file.ToXml(), before);
    }
}

TEST(CommStatusTest, PanelByModelBits)
{
    const NCARDTYPE* serial = ModelWith(CardCommSerial);
    const NCARDTYPE* ethernet = ModelWith(CardCommEthernet);
    const NCARDTYPE* both = ModelWith(CardCommSerial | CardCommEthernet);
    // Port name, baud rate and whether the port is open.
    const SerialState open{QStringLiteral("/dev/ttyS1"), 57600, true};
    const SerialState closed{QStringLiteral("/dev/ttyS1"), 9600, false};

    // With no file the panel still gets a status: text "NULL" and the image from the port state.
    auto none = ComputeCommStatus(nullptr, open, Text);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->image, kImageSerialOpen);
    EXPECT_EQ(none->text, QStringLiteral("NULL"));

    NkqFile file;
    if (serial) {
        file.type = serial->id;
        auto s = ComputeCommStatus(&file, closed, Text);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->image, kImageSerialClosed);
        // The serial text is port, baud and the closed text, each separated by two spaces.
        EXPECT_EQ(s->text, QStringLiteral("/dev/ttyS1  9600  <PortClosed>"));
        EXPECT_EQ(ComputeCommStatus(&file, open, Text)->image, kImageSerialOpen);
    }
    for (const NCARDTYPE* model : {ethernet, both}) {
        if (!model)
            continue;
        file.type = model->id;
        // Ethernet mode 0 shows the Simplify text; mode 1 shows the host address instead.
        file.ethernet.mode = 0;
        auto s = ComputeCommStatus(&file, open, Text);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->image, kImageEthernet) << "Ethernet replaces the serial text";
        EXPECT_EQ(s->text, QStringLiteral("<Ethernet> : <Simplify>"));
        file.ethernet.mode = 1;
        file.ethernet.hostAddr = QStringLiteral("10.0.0.7");
        EXPECT_EQ(ComputeCommStatus(&file, open, Text)->text, QStringLiteral("<Ethernet> : 10.0.0.7"));
    }
    file.type = 9; // no such model: no bits, the panel keeps its text
    // An empty result means the caller leaves the panel as it was.
    EXPECT_FALSE(ComputeCommStatus(&file, open, Text));
}

TEST(ReportLineTest, AlwaysGreenWithTimeAndEscapedText)
{
    // The time 13:05:09 should appear with two-digit fields, hence the "05" check below.
    const QString html = ReportLineHtml(QStringLiteral("a<b"), QTime(13, 5, 9));
    EXPECT_TRUE(html.startsWith(QStringLiteral("<FONT color=\"#008000\"> >>> "))) << html.toStdString();
    EXPECT_TRUE(html.endsWith(QStringLiteral(" : a&lt;b</FONT>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("05"))) << html.toStdString();
    // A key without text gives an empty text after the time.
    EXPECT_TRUE(ReportLineHtml(QString(), QTime(1, 2, 3)).endsWith(QStringLiteral(" : </FONT>")));
}

TEST(ProgressTest, SerialAndEthernetConventions)
{
    TransferProgress p;
    // A negative count sets the maximum to its size and resets the position: -40 gives maximum 40,
    // position 0.
    p.CommProgress(-40);
    EXPECT_EQ(p.maximum, 40);
    EXPECT_EQ(p.position, 0);
    // A non-negative count sets the position and leaves the maximum.
    p.CommProgress(12);
    EXPECT_EQ(p.position, 12);
    p.CommProgress(0);
    EXPECT_EQ(p.position, 0);
    EXPECT_EQ(p.maximum, 40);
    // LanProgress with a second argument of 0 sets the total; with 1 it sets the position.
    p.LanProgress(300, 0);
    EXPECT_EQ(p.maximum, 300);
    EXPECT_EQ(p.position, 0);
    p.LanProgress(150, 1);
    EXPECT_EQ(p.position, 150);
    EXPECT_EQ(p.maximum, 300);
}

TEST(ControllerRequestTest, ClockDataAreLocalSecondsBigEndian)
{
    const QDateTime t(QDate(2024, 3, 1), QTime(12, 0, 0, 600), Qt::LocalTime);
    // Local wall-clock time counted as if it were UTC, milliseconds dropped: 12:00:00.600 gives
    // the seconds of 12:00:00.
    const std::uint32_t expected = std::uint32_t(QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0), QTimeZone::utc()).toSecsSinceEpoch());
    const QByteArray plain = ClockRequestData(t, false);
    ASSERT_EQ(plain.size(), 4);
    // The four bytes are read back high byte first.
    const std::uint32_t got = std::uint32_t(std::uint8_t(plain[0])) << 24 | std::uint32_t(std::uint8_t(plain[1])) << 16 |
                              std::uint32_t(std::uint8_t(plain[2])) << 8 | std::uint8_t(plain[3]);
    EXPECT_EQ(got, expected) << "the second begun";
    // With the flag set a fifth byte 0xAA is appended.
    const QByteArray maker = ClockRequestData(t, true);
    ASSERT_EQ(maker.size(), 5);
    EXPECT_EQ(std::uint8_t(maker[4]), 0xAA);
}

TEST(ControllerRequestTest, OperationsFollowTheModelBits)
{
    QTemporaryDir dir;
    struct Sent {
        int serial = 0;
        std::vector<std::uint32_t> lan;
        QByteArray lastData;
        int refused = 0;
    } sent;
    ControllerCommands::Link link;
    // All serial callbacks count into one field, so each operation is expected to make exactly one
    // serial call or none.
    link.serialGetParameters = [&] { ++sent.serial; };
    link.serialClearData = [&] { ++sent.serial; };
    link.serialSetTime = [&](const QDateTime&) { ++sent.serial; };
    link.postLan = [&](const KQP_Packet& p) {
        sent.lan.push_back(p.command);
        sent.lastData = QByteArray(static_cast<const char*>(p.data), int(p.length));
        // Every LAN packet carries the window value 77 given to the constructor, with zero tag and
        // words.
        EXPECT_EQ(p.window, KQP_HWND(77));
        EXPECT_EQ(p.tag, 0u);
        EXPECT_EQ(p.word1, 0);
        EXPECT_EQ(p.word2, 0);
    };
    link.refused = [&](const QString&) { ++sent.refused; };
    // The marker file does not exist yet; creating it later switches the clock data to the
    // five-byte form.
    const QString marker = dir.filePath(QStringLiteral("qaro.bin"));
    ControllerCommands commands(link, 77, marker);
    const std::uint32_t kLanCommand[] = {4, 18, 1}; // read back, clear, clock

    // Serial-only bits give one serial call and no packet, Ethernet-only one packet and no serial
    // call, both bits one of each.
    struct Case {
        std::uint8_t flags;
        int serial;
        std::size_t lan;
    } cases[] = {
        {CardCommSerial, 1, 0},
        {CardCommEthernet, 0, 1},
        {CardCommSerial | CardCommEthernet, 1, 1},
    };
    const NETHERNETTYPE broadcast;
    for (const Case& c : cases) {
        for (int op = 0; op < 3; ++op) {
            // Counters are reset so each operation is counted alone.
            sent = {};
            if (op == 0)
                commands.ReadBack(c.flags, broadcast);
            else if (op == 1)
                commands.ClearData(c.flags, broadcast);
            else
                commands.AdjustTime(c.flags, broadcast, QDateTime::currentDateTime());
            EXPECT_EQ(sent.serial, c.serial) << int(c.flags) << " op " << op;
            ASSERT_EQ(sent.lan.size(), c.lan) << int(c.flags) << " op " << op;
            if (c.lan) {
                EXPECT_EQ(sent.lan[0], kLanCommand[op]);
            }
        }
    }

    const NCARDTYPE* ethernet = ModelWith(CardCommEthernet);
    ASSERT_TRUE(ethernet);
    NkqFile file;
    file.type = ethernet->id;
    sent = {};
    // Creating the empty marker file turns on the 0xAA byte for the next clock request.
    QFile(marker).open(QIODevice::WriteOnly);
    commands.AdjustTime(file, QDateTime::currentDateTime());
    EXPECT_EQ(sent.lastData.size(), 5) << "maker mode adds 0xAA";
    file.ethernet.mode = 1;
    // Mode 1 with a host address that does not parse: no packet is sent and the refusal callback
    // runs once.
    file.ethernet.hostAddr = QStringLiteral("nonsense");
    sent = {};
    commands.ClearData(file);
    EXPECT_TRUE(sent.lan.empty());
    EXPECT_EQ(sent.refused, 1);
}
