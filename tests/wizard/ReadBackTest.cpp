// Read-back: the wizard asks the current screen's controller for its
// parameters and fills its controls (not the document) from the head that
// comes back, over the serial simulator and over lanpost to the Ethernet
// simulator on loopback.
#include "tests/firmware/TestSupport.h"

#include "comm/NCommBox.h"
#include "document/NkqFile.h"
#include "tests/sim/serial/SerialControllerSim.h"
#include "comm/TranslateLanReply.h"
#include "document/NSetting.h"
#include "comm/wizard/ScreenWizard.h"
#include "comm/widgets/wizard/TScreenSettingForm.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <QObject>
#include <QSerialPort>

#include "platform/qt/QtWindow.h"
#include "tests/support/ReadBackAnswers.h"

#include <gtest/gtest.h>

using fwtest::RunUntil;

namespace {

// A read-back head: model 3, 192 x 32, and distinct values in every field the
// wizard takes.
QByteArray Head(int size = 200, char magic0 = 'H')
{
    // The array starts zero-filled, so any byte not set below reads as 0; a size under 22 comes
    // back all zeros, because the width and height bytes reach index 21.
    QByteArray h(size, 0);
    if (size < 22)
        return h;
    // Bytes 0 and 1 mark the reply as a head; passing another first byte, such as 'X', gives a
    // reply of full length that is still not a head.
    h[0] = magic0;
    h[1] = 'S';
    h[2] = 3;     // model
    h[3] = 60;    // row blanking
    h[4] = 0;     // no 138 decoder
    h[5] = 2;     // frequency id
    h[6] = 7;     // optimisation
    h[7] = 1;     // push button: next program
    h[8] = 4;     // clock delay position
    h[9] = 6;     // latch delay position
    // Width and height are two bytes each, high byte first: 0x00C0 is 192 and 0x0020 is 32.
    h[18] = 0x00; // width 192
    h[19] = char(0xC0);
    h[20] = 0x00; // height 32
    h[21] = 0x20;
    // The later fields are written only when index 26 fits, so a head of 199 bytes still carries
    // them and differs from Head() only in its length.
    if (size > 26) {
        h[22] = 1;  // colour id
        h[23] = 1;  // data polarity id
        h[24] = 0;  // OE polarity id
        h[25] = 11; // scan mode id
        h[26] = 1;  // mirror id
    }
    return h;
}

// These are the values Head() should leave in the controls. Model 3 sits in the second list, so
// gen3 is false, and its limit is 65536 pixels. The row blanking byte lands in sOEDelay, and the
// push-button byte 1 sets rbChangeProgram. The delays are compared by list position, not by id.
void ExpectHeadApplied(const ScreenWizard& w)
{
    EXPECT_FALSE(w.gen3);
    EXPECT_EQ(w.sModule2.CurrentId(-1), 3);
    EXPECT_TRUE(w.sModule2.enabled);
    EXPECT_EQ(w.maxPixels, 65536u);
    EXPECT_EQ(w.sWidth, 192);
    EXPECT_EQ(w.sHeight, 32);
    EXPECT_EQ(w.sOEDelay, 60);
    EXPECT_FALSE(w.sUse138);
    EXPECT_EQ(w.sFrequency.CurrentId(), 2);
    EXPECT_EQ(w.sOptimize, 7);
    EXPECT_TRUE(w.rbChangeProgram);
    EXPECT_EQ(w.sClkDelay.current, 4);
    EXPECT_EQ(w.sStrDelay.current, 6);
    EXPECT_EQ(w.sColor.CurrentId(), 1);
    EXPECT_EQ(w.sDataPola.CurrentId(), 1);
    EXPECT_EQ(w.sOE.CurrentId(), 0);
    EXPECT_EQ(w.sScan.CurrentId(), 11);
    EXPECT_EQ(w.sDataMirror.CurrentId(), 1);
}

// SetUp routes the LAN reply texts through this fixture's language, and TearDown removes that
// lookup so no later test calls a lambda whose language is gone. The document's XML is taken
// before any wizard exists, so each test can show that read-back leaves the document as it was.
class ReadBack : public ::testing::Test {
protected:
    void SetUp() override
    {
        language = fwtest::English();
        SetLanReplyTexts([this](const QString& k) { return language->GetParam(k); });
        reference = screen.ToXml();
    }
    void TearDown() override { SetLanReplyTexts(nullptr); }

    std::unique_ptr<NLanguage> language;
    NkqFile screen;
    QByteArray reference;
};

} // namespace

// ApplyHead takes the raw bytes as a span of uint8_t; the wizard is shown first so its lists are
// filled before the head selects entries in them.
TEST_F(ReadBack, HeadFillsTheControlsOnly)
{
    ScreenWizard w(screen, *language);
    w.FormShow();
    const QByteArray head = Head();
    w.ApplyHead(std::span(reinterpret_cast<const std::uint8_t*>(head.constData()), std::size_t(head.size())));
    ExpectHeadApplied(w);
    EXPECT_EQ(screen.ToXml(), reference) << "the document changes only at Finish";
}

TEST_F(ReadBack, UnknownModelIdKeepsTheModelChoice)
{
    ScreenWizard w(screen, *language);
    w.FormShow();
    QByteArray head = Head();
    // Id 9 has no row in the model table, so the wizard keeps its model choice: the
    // third-generation list, model 11 and its 49152-pixel limit. The size bytes are still taken.
    head[2] = 9;
    w.ApplyHead(std::span(reinterpret_cast<const std::uint8_t*>(head.constData()), std::size_t(head.size())));
    EXPECT_TRUE(w.gen3);
    EXPECT_EQ(w.sModule.CurrentId(), 11);
    EXPECT_EQ(w.maxPixels, 49152u);
    EXPECT_EQ(w.sWidth, 192) << "the other fields still apply";
}

TEST_F(ReadBack, OverTheSerialLink)
{
    // The box opens the simulator's serial end at 57600 baud. The wizard gets the box, no post
    // function, and a getter for the current screen.
    SerialControllerSim sim;
    ASSERT_TRUE(sim.Ok());
    QSerialPort port;
    NCommBox box(&port);
    box.SetMakerMarkerPath(QStringLiteral("/nonexistent/qaro.bin"));
    box.UseLanguage(language.get());
    box.SetPort(sim.SlavePath());
    box.SetBaudrate(57600);
    ASSERT_TRUE(box.SetActive(true));
    screen.type = 11; // serial only

    ScreenWizard w(screen, *language, {&box, nullptr, [this] { return &screen; }});
    // A fixed clock text makes each feedback line exact, in the form "time >>> message".
    w.timeText = [] { return QStringLiteral("12:00:00"); };
    w.FormShow();
    // Showing the wizard hooks the box's report callback but not its progress callback; FormClose
    // at the end unhooks the report callback again.
    EXPECT_FALSE(box.OnProgress);
    EXPECT_TRUE(box.OnReport);

    // A reply that is not a head is refused in red, as the main window does.
    sim.SetParameterHead(Head(200, 'X'));
    // The refused reply leaves the controls as the new document set them: third generation and
    // width 128.
    w.ReadBackClick();
    const QString success = language->GetParam(QStringLiteral("ParametersReadbackSuccess"));
    const QString unusable = language->GetParam(QStringLiteral("ReadBackHeadUnusable"));
    ASSERT_TRUE(RunUntil([&] { return w.feedback.endsWith(unusable); }));
    EXPECT_EQ(w.feedback, QStringLiteral("12:00:00 >>> ") + unusable);
    EXPECT_EQ(w.feedbackColor, clReportRed);
    EXPECT_TRUE(w.gen3);
    EXPECT_EQ(w.sWidth, 128);

    // Clearing the feedback means the wait below can only be met by the answer to the new click.
    w.feedback.clear();
    sim.SetParameterHead(Head());
    w.ReadBackClick();
    ASSERT_TRUE(RunUntil([&] { return w.feedback.endsWith(success); }));
    ExpectHeadApplied(w);
    EXPECT_EQ(screen.ToXml(), reference);
    // Each click sends one request, so two have been sent; the second carries command 4, the same
    // command the Ethernet frames below carry.
    ASSERT_EQ(sim.Requests().size(), 2u);
    EXPECT_EQ(sim.Requests()[1].command, 4);

    // A silent controller: the time-out in red, the controls stay.
    sim.SetSilent(true);
    // The wait is longer here because only the box's time-out ends it. The controls still hold the
    // head from the previous read.
    w.ReadBackClick();
    const QString timeout = language->GetParam(QStringLiteral("SendTimeOut"));
    ASSERT_TRUE(RunUntil([&] { return w.feedback.endsWith(timeout); }, 10000));
    EXPECT_EQ(w.feedbackColor, clReportRed);
    ExpectHeadApplied(w);

    w.FormClose();
    EXPECT_FALSE(box.OnReport);
}

TEST_F(ReadBack, OverEthernet)
{
    // The simulator is shared by the whole test environment, so each case clears what it received
    // and the test removes its responder at the end. Window messages reach whichever wizard
    // `target` names, and nothing while it is null.
    sim::EthernetSim& net = fwtest::LanSimEnvironment::Sim();
    screen.type = 3; // Ethernet only
    QObject context;
    ScreenWizard* target = nullptr;
    platform::QtWindow window(&context, [&](platform::UINT msg, platform::WPARAM wp, platform::LPARAM lp) {
        if (target)
            target->HandleMessage({0, msg, wp, lp});
        return platform::LRESULT(0);
    });
    QByteArray answer;
    // The responder reads `answer` when each request arrives, so setting `answer` before a click
    // chooses that case's reply.
    net.SetResponder(0, [&](const sim::Received& r, int, sim::EthernetSim&) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(answer.constData());
        return std::vector<sim::Output>{
            sim::Output{sim::EthernetSim::Reply(r, 0, std::span(b, std::size_t(answer.size())))}};
    });

    struct Case {
        std::int32_t mode;
        QByteArray reply;
        bool applied;
    };
    // Mode 1 goes over TCP and mode 0 is broadcast. The last two replies are refused: one is a
    // byte short, the other lacks the head mark.
    const Case cases[] = {
        {1, Head(), true},
        {0, Head(), true},       // broadcast, redirected to the simulator's relay
        {1, Head(199), false},
        {1, Head(200, 'X'), false},
    };
    const QString success = language->GetParam(QStringLiteral("ParametersReadbackSuccess"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.reply.size() << " bytes");
        net.ClearReceived(0);
        answer = c.reply;
        screen.ethernet.mode = c.mode;
        screen.ethernet.hostAddr = QString::fromStdString(net.AddressText(0));
        // With neither a box nor a post function, the request goes out over Ethernet. Its answer
        // comes back as a message to the window handle set below, which must therefore be set
        // before the click.
        ScreenWizard w(screen, *language, {nullptr, nullptr, [this] { return &screen; }});
        w.timeText = [] { return QStringLiteral("08:15:00"); };
        w.SetWindow(window.Handle());
        target = &w;
        w.FormShow();
        w.ReadBackClick();
        // Either outcome writes feedback, so the wait ends on any text and the colour then tells
        // which one it was.
        ASSERT_TRUE(RunUntil([&] { return !w.feedback.isEmpty(); }));
        EXPECT_EQ(w.feedbackColor, c.applied ? clReportGreen : clReportRed);
        if (c.applied) {
            EXPECT_EQ(w.feedback, QStringLiteral("08:15:00 >>> ") + success);
            ExpectHeadApplied(w);
        } else {
            EXPECT_EQ(w.feedback,
                      QStringLiteral("08:15:00 >>> ") + language->GetParam(QStringLiteral("ReadBackHeadUnusable")));
            // A refused answer leaves the new document's values in the controls: 50 for the
            // blanking and 128 for the width.
            EXPECT_EQ(w.sOEDelay, 50);
            EXPECT_EQ(w.sWidth, 128);
        }
        // Exactly one frame is sent per click: command 4 with no data, over TCP for mode 1 and as
        // a broadcast for mode 0.
        const auto frames = net.ReceivedBy(0);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].frame.command, 4);
        EXPECT_TRUE(frames[0].frame.data.empty());
        EXPECT_EQ(frames[0].tcp, c.mode == 1);
        EXPECT_EQ(frames[0].broadcast, c.mode == 0);
        // The pointer is cleared before `w` is destroyed at the end of the loop body, so a late
        // message cannot reach a dead wizard.
        target = nullptr;
    }
    net.SetResponder(0, nullptr);
}

TEST_F(ReadBack, AsksTheCurrentScreenNotTheEditedOne)
{
    NkqFile other;
    other.type = 3;
    other.ethernet.mode = 1;
    other.ethernet.hostAddr = QStringLiteral("127.0.0.77");
    std::vector<KQP_Packet> posted;
    NkqFile* current = nullptr;
    // The wizard edits `screen`, but the getter supplies the screen that is asked. The post
    // function only records each packet and returns 0.
    ScreenWizard w(screen, *language,
                   {nullptr, [&](const KQP_Packet* p) { posted.push_back(*p); return 0; }, [&] { return current; }});
    w.ReadBackClick();
    EXPECT_TRUE(posted.empty()) << "no current screen: nothing happens";
    current = &other;
    w.ReadBackClick();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].command, 4u);
    EXPECT_EQ(posted[0].transport, std::uint32_t(KQP_TRANSPORT_TCP));
    EXPECT_EQ(posted[0].address, htonl(0x7F00004D));
    EXPECT_EQ(posted[0].length, 0u);
}

TEST_F(ReadBack, WindowShowsTheHeadReadOverEthernet)
{
    sim::EthernetSim& net = fwtest::LanSimEnvironment::Sim();
    net.ClearReceived(0);
    const QByteArray head = Head();
    // The head is a local that outlives both dialogs, and the responder is removed before the
    // document checks.
    net.SetResponder(0, [&](const sim::Received& r, int, sim::EthernetSim&) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(head.constData());
        return std::vector<sim::Output>{
            sim::Output{sim::EthernetSim::Reply(r, 0, std::span(b, std::size_t(head.size())))}};
    });
    screen.type = 3;
    screen.ethernet.mode = 1;
    screen.ethernet.hostAddr = QString::fromStdString(net.AddressText(0));
    const QByteArray before = screen.ToXml();
    QTemporaryDir dir;
    // The settings are rooted in a temporary program directory, which is removed when `dir` goes
    // out of scope.
    NSetting settings(AppPaths::ForProgramDir(dir.path() + QLatin1Char('/')));
    {
        TScreenSettingForm form(screen, settings, *language, {nullptr, nullptr, [this] { return &screen; }});
        form.open();
        form.sReadBack->click();
        // The line edit shows 192 only once the answer has been applied, so the other fields can
        // be checked right after.
        ASSERT_TRUE(RunUntil([&] { return form.sWidth->text() == QStringLiteral("192"); }));
        EXPECT_EQ(form.sHeight->text(), QStringLiteral("32"));
        EXPECT_TRUE(form.BTNGen2->isChecked());
        EXPECT_EQ(form.sModule2->currentData().toInt(), 3);
        EXPECT_TRUE(form.Feedback->text().endsWith(language->GetParam(QStringLiteral("ParametersReadbackSuccess"))));
        // Closing without Finish must leave the document byte for byte as it was, which the XML
        // comparison after the block checks.
        form.reject(); // closed without Finish
    }
    EXPECT_EQ(screen.ToXml(), before);

    // Read back again and finish: the document takes what the controller holds.
    {
        TScreenSettingForm form(screen, settings, *language, {nullptr, nullptr, [this] { return &screen; }});
        form.open();
        form.sReadBack->click();
        ASSERT_TRUE(RunUntil([&] { return form.sWidth->text() == QStringLiteral("192"); }));
        form.sBasicFinsh->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    net.SetResponder(0, nullptr);
    // Finish copies every field of the head into the document: the row blanking byte becomes
    // ghosting, the push-button byte becomes btnSetting, and the delays keep their positions. The
    // model stays 3.
    EXPECT_EQ(screen.type, 3u);
    EXPECT_EQ(screen.width, 192u);
    EXPECT_EQ(screen.height, 32u);
    EXPECT_EQ(screen.color, 1);
    EXPECT_TRUE(screen.dataPola);
    EXPECT_FALSE(screen.OEPola);
    EXPECT_TRUE(screen.dataMirror);
    EXPECT_FALSE(screen.use138);
    EXPECT_EQ(screen.scanMode, 11u);
    EXPECT_EQ(screen.frequency, 2u);
    EXPECT_EQ(screen.ghosting, 60u);
    EXPECT_EQ(screen.optimize, 7u);
    EXPECT_EQ(screen.btnSetting, 1u);
    EXPECT_EQ(screen.clkdelay, 4u);
    EXPECT_EQ(screen.strdelay, 6u);
}

// The wizard's Read back takes an answer only when the main window's read-back
// (F8) would: any other answer is refused in red in the same words, and
// Finish then leaves the screen's model and size as they were. The table of
// answers is the one F8 is run through, over the serial line and Ethernet.
TEST_F(ReadBack, WindowTakesOnlyAHeadTheMainWindowWouldTake)
{
    SerialControllerSim serial;
    ASSERT_TRUE(serial.Ok());
    QSerialPort port;
    NCommBox box(&port);
    box.SetMakerMarkerPath(QStringLiteral("/nonexistent/qaro.bin"));
    box.UseLanguage(language.get());
    box.SetPort(serial.SlavePath());
    box.SetBaudrate(57600);
    ASSERT_TRUE(box.SetActive(true));
    sim::EthernetSim& net = fwtest::LanSimEnvironment::Sim();
    // The answer sits behind a shared_ptr that the responder holds by value, so the lambda keeps
    // it alive wherever it runs. Each loop step writes the same bytes to both simulators.
    auto answer = std::make_shared<QByteArray>();
    net.SetResponder(0, [answer](const sim::Received& r, int, sim::EthernetSim&) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(answer->constData());
        return std::vector<sim::Output>{
            sim::Output{sim::EthernetSim::Reply(r, 0, std::span(b, std::size_t(answer->size())))}};
    });
    QTemporaryDir dir;
    NSetting settings(AppPaths::ForProgramDir(dir.path() + QLatin1Char('/')));
    const QString success = language->GetParam(QStringLiteral("ParametersReadbackSuccess"));
    const QString unusable = language->GetParam(QStringLiteral("ReadBackHeadUnusable"));

    struct Path {
        const char* name;
        std::uint32_t model;
        NCommBox* box;
    };
    // Model 11 reaches the controller over the serial box only, and model 3 over Ethernet only, so
    // each path is chosen by the document's model.
    for (const Path path : {Path{"serial", 11, &box}, Path{"Ethernet", 3, nullptr}}) {
        for (const testsupport::ReadBackAnswer& a : testsupport::ReadBackAnswers()) {
            SCOPED_TRACE(std::string(path.name) + ": " + a.name);
            NkqFile doc;
            doc.type = path.model;
            doc.ethernet.mode = 1;
            doc.ethernet.hostAddr = QString::fromStdString(net.AddressText(0));
            // The lambda reads the document afresh on each call, so `before` and the later check
            // compare the same four fields.
            const auto state = [&] { return std::tuple(doc.type, doc.width, doc.height, doc.color); };
            const auto before = state();
            serial.SetParameterHead(a.data);
            *answer = a.data;
            TScreenSettingForm form(doc, settings, *language, {path.box, nullptr, [&doc] { return &doc; }});
            form.open();
            // The width is taken before the click, so any resize caused by the feedback text shows
            // up in the comparison.
            const int width = form.width();
            form.sReadBack->click();
            ASSERT_TRUE(RunUntil([&] {
                return form.Feedback->text().endsWith(success) || form.Feedback->text().endsWith(unusable);
            }));
            // Pending events are handled first, so a layout change caused by the new feedback has
            // already resized the window when its width is compared.
            QApplication::processEvents();
            EXPECT_EQ(form.width(), width) << "the answer is said within the window, which keeps its width";
            form.sBasicFinsh->click();
            EXPECT_EQ(form.result(), QDialog::Accepted);
            if (a.applied) {
                EXPECT_TRUE(form.Feedback->text().endsWith(success)) << form.Feedback->text().toStdString();
                // Every accepted answer in the table must end as model 11, 64 x 16 with colour 1,
                // whichever path it took.
                EXPECT_EQ(state(), std::tuple(11u, 64u, 16u, std::uint8_t(1)));
            } else {
                EXPECT_TRUE(form.Feedback->text().endsWith(unusable)) << form.Feedback->text().toStdString();
                EXPECT_EQ(state(), before) << "the screen is unchanged";
            }
        }
    }
    net.SetResponder(0, nullptr);
}
