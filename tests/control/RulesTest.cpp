// Decisions without widgets: port selection, the page a model opens on, what
// an engine report does to the settings window, Ethernet targets, and the
// order of the links of one operation.
#include "tests/control/ControlFixture.h"

#include "document/NCardType.h"
#include "comm/control/CommSettingRules.h"
#include "comm/control/ControllerSearch.h"

#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>

using namespace control;

// ChoosePort always includes the current port and selects it; if the listing lacks that port, it
// is put first. With no current port, the listing comes back unchanged and the index is -1.
TEST(CommSettingRules, ThePortInUseIsAlwaysOffered)
{
    const QString s0 = QStringLiteral("/dev/ttyS0");
    const QString usb = QStringLiteral("/dev/ttyUSB0");
    const QString pty = QStringLiteral("/dev/pts/7");
    const QStringList two{s0, usb};
    struct Case {
        QStringList listed;
        QString current;
        QStringList items;
        int index;
    };
    const Case cases[] = {
        {{usb}, s0, {s0, usb}, 0},  // its device gone: still the port the status bar names
        {{usb}, pty, {pty, usb}, 0},  // a device the listing lacks, listed first
        {two, usb, two, 1},
        {two, pty, {pty, s0, usb}, 0},
        {{}, pty, {pty}, 0},
        {{}, {}, {}, -1},
        {two, {}, two, -1},
    };
    for (const auto& c : cases) {
        const PortChoice choice = ChoosePort(c.listed, c.current);
        // Names each case by its current port and by how many ports were listed.
        SCOPED_TRACE(c.current.toStdString() + ", " + std::to_string(c.listed.size()) + " listed");
        EXPECT_EQ(choice.items, c.items);
        EXPECT_EQ(choice.index, c.index);
    }
}

// CheckPortName reports NoName for blank or whitespace-only names and None for a character device;
// a bare name is looked up below /dev, and links are followed. It reports NotADevice for a missing
// path, a regular file or a directory. PortDevicePath adds /dev/ only to bare names.
TEST(CommSettingRules, TypedPortNames)
{
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("plain")));
    // Opening for writing creates the regular file that one of the NotADevice cases points at.
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // A symbolic link to /dev/null, showing that links are followed to the device.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("by-id-link"))));
    struct Case {
        QString name;
        PortProblem problem;
    } cases[] = {
        {QStringLiteral(""), PortProblem::NoName},
        {QStringLiteral(" \t"), PortProblem::NoName},
        {QStringLiteral("/dev/null"), PortProblem::None},                 // a character device
        {QStringLiteral("null"), PortProblem::None},                      // taken below /dev
        {dir.filePath(QStringLiteral("by-id-link")), PortProblem::None},  // followed to the device
        {QStringLiteral("/dev/tavrel-absent"), PortProblem::NotADevice},
        {dir.filePath(QStringLiteral("plain")), PortProblem::NotADevice},
        {dir.path(), PortProblem::NotADevice},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckPortName(c.name), c.problem) << c.name.toStdString();
    EXPECT_EQ(PortDevicePath(QStringLiteral("ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(PortDevicePath(QStringLiteral("/dev/pts/3")), QStringLiteral("/dev/pts/3"));
}

// No screen gives the serial page, and the Ethernet bit wins when both links are set. A model with
// neither link keeps the page that was shown last.
TEST(CommSettingRules, PageForTheModelsLinks)
{
    struct Case {
        std::optional<std::uint8_t> flags;
        int last;
        int expected;
    };
    const Case cases[] = {
        {std::nullopt, EthernetPage, SerialPage},  // no screen
        {CardCommSerial, EthernetPage, SerialPage},
        {CardCommEthernet, SerialPage, EthernetPage},
        {CardCommSerial | CardCommEthernet, SerialPage, EthernetPage},
        {CardCommDisk, EthernetPage, EthernetPage},  // neither link: the last page stays
        {CardCommDisk, SerialPage, SerialPage},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageFor(c.flags ? &*c.flags : nullptr, c.last), c.expected) << int(c.flags.value_or(0xFF));
}

// The text lookup wraps a key in angle brackets, so a report equal to `<Key>` is matched as that
// key. The raw "baudrate" report also ends detection and gives the DetectSuccess text.
TEST(CommSettingRules, ReportEffects)
{
    const auto texts = [](const QString& key) { return QStringLiteral("<") + key + QStringLiteral(">"); };
    auto e = ClassifyReport(QStringLiteral("baudrate"), texts);
    EXPECT_TRUE(e.detectionDone);
    EXPECT_EQ(e.text, QStringLiteral("<DetectSuccess>"));
    e = ClassifyReport(QStringLiteral("<DetectFail>"), texts);
    EXPECT_TRUE(e.detectionFailed);
    EXPECT_FALSE(e.detectionDone);
    EXPECT_EQ(e.text, QStringLiteral("<DetectFail>"));
    e = ClassifyReport(QStringLiteral("<SetTheBaudrateSuccessfully>"), texts);
    EXPECT_TRUE(e.followDeviceRate);
    e = ClassifyReport(QStringLiteral("<SendTimeOut>"), texts);
    // A send timeout changes neither the detection state nor the rate.
    EXPECT_FALSE(e.detectionDone || e.detectionFailed || e.followDeviceRate);

    EXPECT_EQ(RateOfItemText(QStringLiteral("9600")), 9600);
    // Item text that is not a number, and empty text, both fall back to 57600.
    EXPECT_EQ(RateOfItemText(QStringLiteral("fast")), 57600);
    EXPECT_EQ(RateOfItemText(QString()), 57600);
}

// Mode 0 always gives UDP to the broadcast address, even with an unparsable host. Other modes give
// TCP to the host address, or no target at all when the host is empty or a name.
TEST(ControllerTarget, BroadcastOrFixedAddress)
{
    NETHERNETTYPE eth;
    eth.mode = 0;
    eth.hostAddr = QStringLiteral("not an address");
    auto t = TargetOf(eth);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->transport, std::uint32_t(KQP_TRANSPORT_UDP));
    EXPECT_EQ(t->address, kBroadcastAddress);

    struct Case {
        const char* host;
        std::optional<const char*> address;  // dotted form of the result
    };
    const Case cases[] = {
        {"192.168.0.200", "192.168.0.200"},
        {"", std::nullopt},
        {"host.example", std::nullopt},
    };  // the address rule itself: tests/comm/HostAddressTest.cpp
    for (int mode : {1, 2}) {  // every mode but 0 means a fixed address
        for (const auto& c : cases) {
            eth.mode = mode;
            eth.hostAddr = QString::fromLatin1(c.host);
            t = TargetOf(eth);
            ASSERT_EQ(t.has_value(), c.address.has_value()) << c.host;
            if (!t)
                continue;
            EXPECT_EQ(t->transport, std::uint32_t(KQP_TRANSPORT_TCP));
            // inet_addr yields the address in network byte order, the form TargetOf's result is
            // compared in.
            EXPECT_EQ(t->address, ::inet_addr(*c.address)) << c.host;
        }
    }
}

// Run sends over serial and then over Ethernet, following the Serial and Ethernet bits; the Disk
// bit changes nothing. The returned flags say which links were used, and packets handed to the
// poster carry the window set below and tag 0.
TEST(ControllerLinkOrder, SerialFirstThenEthernetByModelBits)
{
    QSerialPort port;
    NCommBox box(&port);
    NkqFile file;
    std::vector<std::string> order;
    ControllerLink link(&box);
    link.SetWindow(7);
    link.SetPoster([&](const KQP_Packet& p) {
        order.push_back("ethernet");
        EXPECT_EQ(p.window, 7u);
        EXPECT_EQ(p.tag, 0u);
    });
    const std::uint8_t data[2] = {1, 2};
    struct Case {
        std::uint8_t flags;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {CardCommSerial, {"serial"}},
        {CardCommEthernet, {"ethernet"}},
        {CardCommSerial | CardCommEthernet, {"serial", "ethernet"}},
        {CardCommSerial | CardCommDisk | CardCommEthernet, {"serial", "ethernet"}},
        {CardCommDisk, {}},
        {0, {}},
    };
    for (const auto& c : cases) {
        order.clear();
        // Each case replaces the flags source before it runs.
        link.SetCommFlagsSource([&](const NkqFile&) { return c.flags; });
        const auto sent = link.Run(file, [&](NCommBox&) { order.push_back("serial"); }, {2, 0, 0, data});
        EXPECT_EQ(order, c.expected) << int(c.flags);
        EXPECT_EQ(sent.serial, bool(c.flags & CardCommSerial));
        EXPECT_EQ(sent.ethernet, bool(c.flags & CardCommEthernet));
    }

    // Without a flags source the model table decides.
    link.SetCommFlagsSource({});
    file.type = kEthernetModel;
    order.clear();
    link.Run(file, [&](NCommBox&) { order.push_back("serial"); }, {2, 0, 0, data});
    EXPECT_EQ(order, std::vector<std::string>{"ethernet"});
    file.type = kSerialModel;
    order.clear();
    link.Run(file, [&](NCommBox&) { order.push_back("serial"); }, {2, 0, 0, data});
    EXPECT_EQ(order, std::vector<std::string>{"serial"});
}
