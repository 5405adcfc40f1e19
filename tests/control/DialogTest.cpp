// The dialogs driven as a user would, with the serial engine on the simulated
// controller and the Ethernet requests recorded instead of sent.
#include "tests/control/ControlFixture.h"
#include "tests/support/DateTimeFieldInput.h"

#include "document/NCardType.h"
#include "comm/widgets/control/TLumiSettingForm.h"
#include "comm/widgets/control/TNCommSettingForm.h"
#include "comm/widgets/control/TSearchform.h"
#include "comm/widgets/control/TTestForm.h"
#include "comm/widgets/control/TTimingForm.h"
#include "comm/control/ControlPayload.h"
#include "comm/control/ControllerSearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTest>

#include <arpa/inet.h>

#include <cerrno>

namespace {

// Copies a simulator request's payload into the same vector type the recorded packets use, so the
// serial bytes and the Ethernet bytes compare directly with EXPECT_EQ.
std::vector<std::uint8_t> Bytes(const QByteArray& a)
{
    return {a.begin(), a.end()};
}

// Flags of a model with both links, for Wire when a test expects one request on each.
const std::uint8_t kBoth = CardCommSerial | CardCommEthernet;

} // namespace

// Adds to the fixture the two helpers every dialog test uses: wiring a dialog's link and waiting
// for its feedback line.
class ControlDialogs : public ControlFixture {
protected:
    // Points the dialog's link at Recorder, so every Ethernet request lands in posted instead of
    // going out. When flags are given, the link is told every screen has those links whatever its
    // model id; without them the link keeps the source it already had.
    template <typename Dialog>
    void Wire(Dialog& dlg, std::optional<std::uint8_t> flags = std::nullopt)
    {
        dlg.Link().SetPoster(Recorder(posted));
        if (flags)
            dlg.Link().SetCommFlagsSource([f = *flags](const NkqFile&) { return f; });
    }
    // Spins the event loop until the label ends with the suffix or the time runs out. The test
    // matches the end of the text because the dialogs put markers such as ">>> " before the
    // message.
    bool WaitLabel(QLabel* label, const QString& suffix, int timeoutMs = 10000)
    {
        return RunUntil([&] { return label->text().endsWith(suffix); }, timeoutMs);
    }
};

// ---------------------------------------------------------------- brightness

TEST_F(ControlDialogs, BrightnessShowsTheScreensScheduleAndStoresItOnClose)
{
    // A custom schedule with periods 0 and 2 switched on and period 1 left off, so the dialog must
    // show each period's own check state.
    file->lumiMode = control::LumiCustom;
    file->lumiDef = 20;
    file->lumiUse0 = true;
    file->lumiUse2 = true;
    file->lumiValue0 = 10;
    file->lumiValue1 = 24;
    file->lumiValue2 = 49;
    file->lumiTime0 = 6 * 3600;
    file->lumiTime1 = 12 * 3600 + 30;
    file->lumiTime2 = 86400 + 60;  // out of range in the file: shown as its time of day

    // The dialog reads the screen through Getter on each use, so with haveScreen true it works on
    // file.
    TLumiSettingForm dlg(*language, box.get(), Getter());
    Wire(dlg);
    EXPECT_EQ(dlg.windowTitle(), Text("LuminanceSetting"));
    dlg.show();
    // Custom mode: the default bar is greyed and the period bars are usable.
    EXPECT_TRUE(dlg.customLumiBtn->isChecked());
    EXPECT_FALSE(dlg.defLumiBar->isEnabled());
    EXPECT_TRUE(dlg.cLumiBar[1]->isEnabled());
    // The bars hold raw values, not percentages. The four pairs the test pins (0→2%, 10→22%,
    // 20→42%, 49→100%) all fit (value + 1) × 2.
    EXPECT_EQ(dlg.defLumiLabel->text(), QStringLiteral("42%"));
    EXPECT_EQ(dlg.cLumiLabel[0]->text(), QStringLiteral("22%"));
    EXPECT_EQ(dlg.cLumiLabel[2]->text(), QStringLiteral("100%"));
    EXPECT_TRUE(dlg.cLumiCheck[0]->isChecked());
    // lumiUse1 was not set above, so period 1 stays unchecked.
    EXPECT_FALSE(dlg.cLumiCheck[1]->isChecked());
    // 12 × 3600 + 30 = 43230 seconds, shown as 12:00:30.
    EXPECT_EQ(dlg.cLumiTime[1]->time(), QTime(12, 0, 30));
    // 86400 + 60 is a full day plus 60 seconds; the field shows only the part within the day,
    // 00:01:00.
    EXPECT_EQ(dlg.cLumiTime[2]->time(), QTime(0, 1));
    EXPECT_TRUE(dlg.Feedback->text().isEmpty());

    // Edits reach the screen on close, without "Setting".
    dlg.defLumiBtn->click();
    // In default mode the default bar is live, and setting it updates its label at once.
    dlg.defLumiBar->setValue(0);
    EXPECT_EQ(dlg.defLumiLabel->text(), QStringLiteral("2%"));
    dlg.cLumiTime[0]->setTime(QTime(23, 59, 59));
    dlg.cLumiCheck[1]->setChecked(true);
    // Closing is what stores the fields into the screen; no request is sent.
    dlg.close();
    // Default mode is stored as 0.
    EXPECT_EQ(file->lumiMode, 0u);
    EXPECT_EQ(file->lumiDef, 0u);
    // 23:59:59 is 23 × 3600 + 59 × 60 + 59 = 86399 seconds.
    EXPECT_EQ(file->lumiTime0, 86399u);
    // Period 2 was never edited, yet it is stored as 60. The value written back is the one shown,
    // the time of day, not the out-of-range 86460.
    EXPECT_EQ(file->lumiTime2, 60u);
    EXPECT_TRUE(file->lumiUse1);
    // Checking period 1 stores its flag but leaves its value as it was.
    EXPECT_EQ(file->lumiValue1, 24u);
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(sim->Requests().empty());
    // The dialog takes the engine's report callback while shown and clears it again on close.
    EXPECT_FALSE(box->OnReport) << "the engine's reports go back to the main window";
}

TEST_F(ControlDialogs, BrightnessModesEnableTheirControls)
{
    // Neither wired nor shown: only the enabling of controls per mode is checked.
    TLumiSettingForm dlg(*language, box.get(), Getter());
    struct Case {
        QRadioButton* button;
        bool def;
        bool steps;
    };
    // Automatic enables neither group, custom only the three periods, default only the default bar
    // and label.
    const Case cases[] = {{dlg.autoLumiBtn, false, false}, {dlg.customLumiBtn, false, true}, {dlg.defLumiBtn, true, false}};
    for (const auto& c : cases) {
        c.button->click();
        EXPECT_EQ(dlg.defLumiBar->isEnabled(), c.def) << c.button->objectName().toStdString();
        EXPECT_EQ(dlg.defLumiLabel->isEnabled(), c.def);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(dlg.cLumiCheck[i]->isEnabled(), c.steps);
            EXPECT_EQ(dlg.cLumiTime[i]->isEnabled(), c.steps);
            EXPECT_EQ(dlg.cLumiBar[i]->isEnabled(), c.steps);
            EXPECT_EQ(dlg.cLumiLabel[i]->isEnabled(), c.steps);
        }
    }
}

// A period's time typed as it is written, over the whole field (Ctrl+A,
// Shift+End) or after a click on the hours: every section takes its digits,
// the hours too, and the screen stores them.
TEST_F(ControlDialogs, BrightnessTimeTypedOverTheWholeFieldKeepsEverySection)
{
    // select is the standard key used to select before typing; UnknownKey means the text is typed
    // straight after the click on the hours.
    struct Case {
        const char* name;
        QKeySequence::StandardKey select;
        QString typed;
        QTime expected;
    };
    // The last two cases select nothing, so seconds keep the 3 from the starting time 01:02:03. In
    // "6:5:" each colon moves on to the next section after a single digit.
    const Case cases[] = {
        {"select all, with colons", QKeySequence::SelectAll, QStringLiteral("06:30:00"), QTime(6, 30)},
        {"select all, digits only", QKeySequence::SelectAll, QStringLiteral("074512"), QTime(7, 45, 12)},
        {"to the end, from the start", QKeySequence::SelectEndOfLine, QStringLiteral("23:05:09"), QTime(23, 5, 9)},
        {"a click on the hours only", QKeySequence::UnknownKey, QStringLiteral("06:30"), QTime(6, 30, 3)},
        {"one digit, then the separator", QKeySequence::UnknownKey, QStringLiteral("6:5:"), QTime(6, 5, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so every case starts from the same field state.
        TLumiSettingForm dlg(*language, box.get(), Getter());
        Wire(dlg);
        dlg.show();
        dlg.customLumiBtn->click();
        dlg.cLumiCheck[0]->setChecked(true);
        QTimeEdit* field = dlg.cLumiTime[0];
        // Only the seconds of this starting time can still show after typing, which tells the
        // partial cases apart from a full overwrite.
        field->setTime(QTime(1, 2, 3));
        auto* edit = field->findChild<QLineEdit*>();
        // A click four pixels from the left puts the cursor in the hours section.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
        // SelectEndOfLine selects only from the cursor, so Home comes first to make the selection
        // cover the whole text.
        if (c.select == QKeySequence::SelectEndOfLine)
            QTest::keyClick(field, Qt::Key_Home);
        if (c.select != QKeySequence::UnknownKey) {
            QTest::keySequence(field, QKeySequence(c.select));
            // Stops the case if the selection is not the whole text, since typing would then test
            // a partial edit instead.
            ASSERT_EQ(edit->selectionLength(), edit->text().size()) << edit->selectedText().toStdString();
        }
        QTest::keyClicks(field, c.typed);
        EXPECT_EQ(field->time(), c.expected) << field->text().toStdString();
        dlg.close();
        // Stored in whole seconds of the day; for example 07:45:12 becomes 25200 + 2700 + 12 =
        // 27912.
        EXPECT_EQ(file->lumiTime0, std::uint32_t(c.expected.msecsSinceStartOfDay() / 1000));
    }
}

TEST_F(ControlDialogs, BrightnessSendsOverSerialAndEthernetWithTheSameBytes)
{
    // Opens the port on the simulator so the serial engine has a line to write to.
    ASSERT_TRUE(box->SetActive(true));
    file->lumiMode = control::LumiAutomatic;
    file->lumiTime0 = 6 * 3600;
    file->lumiValue0 = 10;
    TLumiSettingForm dlg(*language, box.get(), Getter());
    Wire(dlg, kBoth);
    dlg.show();
    // One click sends the same payload over both links.
    dlg.setting->click();

    const auto expected = std::vector<std::uint8_t>{0x01, 0x31, 0x00, 0x00, 0x00, 0x0A, 0x31, 0x31, 0x00,
                                                    0x54, 0x60, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // Exactly one Ethernet request per click.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].command, 2u);
    // With the screen's default Ethernet settings the request is a UDP broadcast; the end of the
    // test covers the fixed-address case.
    EXPECT_EQ(posted[0].transport, std::uint32_t(KQP_TRANSPORT_UDP));
    EXPECT_EQ(posted[0].address, control::kBroadcastAddress);
    EXPECT_EQ(posted[0].word1, 0);
    EXPECT_EQ(posted[0].word2, 0);
    EXPECT_EQ(posted[0].data, expected);
    // The dialog's handle goes with the request so lanpost's answer comes back to this window.
    EXPECT_EQ(posted[0].window, dlg.Handle());
    EXPECT_EQ(posted[0].tag, 0u);

    // The serial frame is written from the event loop, so the test waits for it to reach the
    // simulator.
    ASSERT_TRUE(WaitSerial(1, 5000));
    EXPECT_EQ(sim->Requests()[0].command, 2);
    EXPECT_EQ(Bytes(sim->Requests()[0].data), expected);
    // The success line starts with ">>> " and ends with a space and the text, and it is green.
    ASSERT_TRUE(WaitLabel(dlg.Feedback, QLatin1Char(' ') + Text("LuminanceSettingSuccess")));
    EXPECT_TRUE(dlg.Feedback->text().startsWith(QStringLiteral(">>> ")));
    EXPECT_EQ(control::LabelColor(dlg.Feedback), clReportGreen);
    // While the dialog is shown the engine reports to it, so the main window gets nothing.
    EXPECT_TRUE(mainReports.empty());

    // A fixed address goes by TCP to it.
    file->ethernet.mode = 1;
    // Mode 1 with a host address selects the fixed-address route.
    file->ethernet.hostAddr = QStringLiteral("10.0.0.5");
    dlg.setting->click();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].transport, std::uint32_t(KQP_TRANSPORT_TCP));
    // inet_addr gives the address in network byte order, as the recorded packet holds it.
    EXPECT_EQ(posted[1].address, ::inet_addr("10.0.0.5"));
}

TEST_F(ControlDialogs, BrightnessRefusesAFixedAddressThatIsNoAddress)
{
    // An Ethernet-only model, so this test expects no serial traffic.
    file->type = kEthernetModel;
    file->ethernet.mode = 1;
    // The address ends in a dot and is incomplete, so it cannot be parsed.
    file->ethernet.hostAddr = QStringLiteral("192.168.0.");
    TLumiSettingForm dlg(*language, box.get(), Getter());
    Wire(dlg);
    dlg.show();
    dlg.setting->click();
    EXPECT_TRUE(posted.empty()) << "never a TCP request to the all-ones address";
    // The refusal reads Error, a colon and the number EINVAL, in red.
    EXPECT_TRUE(dlg.Feedback->text().endsWith(Text("Error") + QStringLiteral(":") + QString::number(EINVAL)));
    EXPECT_EQ(control::LabelColor(dlg.Feedback), clReportRed);
}

TEST_F(ControlDialogs, WithoutAScreenNothingIsSentOrStored)
{
    // Getter now returns null, so each dialog below runs with no screen.
    haveScreen = false;
    ASSERT_TRUE(box->SetActive(true));
    {
        TLumiSettingForm lumi(*language, box.get(), Getter());
        Wire(lumi, kBoth);
        lumi.show();
        // With no screen the brightness dialog shows default mode with the bar at 49.
        EXPECT_TRUE(lumi.defLumiBtn->isChecked());
        EXPECT_EQ(lumi.defLumiBar->value(), 49);
        lumi.setting->click();
        lumi.close();
    }
    {
        TTimingForm timing(*language, box.get(), Getter());
        Wire(timing, kBoth);
        timing.show();
        // With no screen the switching dialog shows 06:00 to 22:00.
        EXPECT_EQ(timing.startingUp->time(), QTime(6, 0));
        EXPECT_EQ(timing.shuttingDown->time(), QTime(22, 0));
        timing.setting->click();
        timing.close();
    }
    {
        TTestForm test(*language, box.get(), Getter());
        Wire(test, kBoth);
        test.show();
        EXPECT_TRUE(test.Label1->text().isEmpty());
        // Every test button, quit included, is pressed.
        for (auto* b : test.buttons)
            b->click();
        test.close();
    }
    // Gives the event loop time to write any serial frame that had been queued, so the empty
    // checks below mean something.
    RunFor(300);
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(sim->Requests().empty());
    // The dialogs' closes had no screen to store into, so file keeps the values checked here.
    EXPECT_TRUE(file->useTiming == false && file->lumiDef == 49);
}

// ---------------------------------------------------------------- timed switching

TEST_F(ControlDialogs, TimedSwitchingLoadsSendsAndStores)
{
    ASSERT_TRUE(box->SetActive(true));
    file->useTiming = false;
    file->startTime = 6 * 3600;
    file->stopTime = 22 * 3600;
    TTimingForm dlg(*language, box.get(), Getter());
    // Both links, so the same payload must appear in posted and at the simulator.
    Wire(dlg, kBoth);
    EXPECT_EQ(dlg.windowTitle(), Text("TimeSwitch"));
    dlg.show();
    EXPECT_FALSE(dlg.timingUse->isChecked());
    EXPECT_FALSE(dlg.startingUp->isEnabled());
    EXPECT_FALSE(dlg.shuttingDownLabel->isEnabled());

    dlg.setting->click();  // unchecked: the times travel all the same
    const std::vector<std::uint8_t> off{0x00, 0x54, 0x60, 0x01, 0x35, 0x60, 0x00};
    ASSERT_EQ(posted.size(), 1u);
    // Timed switching is command 3 on both links.
    EXPECT_EQ(posted[0].command, 3u);
    EXPECT_EQ(posted[0].data, off);
    ASSERT_TRUE(WaitSerial(1, 5000));
    EXPECT_EQ(sim->Requests()[0].command, 3);
    EXPECT_EQ(Bytes(sim->Requests()[0].data), off);
    // Here the marker comes after a space and before the text, unlike the brightness line.
    ASSERT_TRUE(WaitLabel(dlg.feedback, QStringLiteral(" >>> ") + Text("TimeSwitchSettingSuccess")));
    EXPECT_EQ(control::LabelColor(dlg.feedback), clReportGreen);

    // Checking the box enables the time fields.
    dlg.timingUse->click();
    EXPECT_TRUE(dlg.startingUp->isEnabled());
    EXPECT_TRUE(dlg.shuttingDown->isEnabled());
    // Off before on is neither refused nor reordered.
    dlg.startingUp->setTime(QTime(23, 0));
    dlg.shuttingDown->setTime(QTime(1, 30, 15));
    dlg.close();
    EXPECT_TRUE(file->useTiming);
    // 23:00 is 23 × 3600 = 82800 seconds.
    EXPECT_EQ(file->startTime, 23u * 3600);
    // 01:30:15 is 3600 + 1800 + 15 = 5415 seconds.
    EXPECT_EQ(file->stopTime, 5415u);
}

TEST_F(ControlDialogs, TimedSwitchingReportsASilentController)
{
    ASSERT_TRUE(box->SetActive(true));
    // The simulator stops answering, so the engine's wait for a reply runs out.
    sim->SetSilent(true);
    TTimingForm dlg(*language, box.get(), Getter());
    Wire(dlg);
    dlg.show();
    dlg.setting->click();
    // The timeout text is waited for at most 10 seconds and shown in red.
    ASSERT_TRUE(WaitLabel(dlg.feedback, Text("SendTimeOut"), 10000));
    EXPECT_EQ(control::LabelColor(dlg.feedback), clReportRed);
}

// The brightness and switching windows built in a right-to-left interface:
// the user steps the section shown at a field's left end, reads the field and
// the controller receives that time.
TEST_F(ControlDialogs, RightToLeftTimeFieldsSendTheTimeTheyShow)
{
    using testsupport::InFormatOrder;
    using testsupport::StepLeftSection;
    // Kept for the whole test, so both dialogs below are built while it exists.
    const testsupport::RightToLeftInterface rtl;
    ASSERT_TRUE(box->SetActive(true));
    // The format the field's text must read in, mirrored window or not.
    const QString hms = QStringLiteral("HH:mm:ss");
    {
        file->startTime = 6 * 3600;
        file->stopTime = 22 * 3600;
        TTimingForm dlg(*language, box.get(), Getter());
        Wire(dlg, kBoth);
        dlg.show();
        EXPECT_TRUE(dlg.isRightToLeft()) << "the window itself mirrors";
        EXPECT_EQ(dlg.startingUp->text(), QStringLiteral("06:00:00"));
        EXPECT_EQ(dlg.shuttingDown->text(), QStringLiteral("22:00:00"));
        dlg.timingUse->click();
        // In the mirrored field the section at the left end is the hours, as the 07:00:00 that
        // follows shows.
        StepLeftSection(*dlg.startingUp);
        EXPECT_EQ(dlg.startingUp->text(), QStringLiteral("07:00:00"));
        // The text is still in hours, minutes, seconds order, not reversed.
        EXPECT_EQ(dlg.startingUp->text(), InFormatOrder(*dlg.startingUp, hms));
        dlg.setting->click();
        // The box is checked and the start time is now 07:00; the same bytes must reach both
        // links.
        const std::vector<std::uint8_t> sent{0x00, 0x62, 0x70, 0x01, 0x35, 0x60, 0x01};
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].data, sent);
        ASSERT_TRUE(WaitSerial(1, 5000));
        EXPECT_EQ(Bytes(sim->Requests()[0].data), sent);
        ASSERT_TRUE(WaitLabel(dlg.feedback, QStringLiteral(" >>> ") + Text("TimeSwitchSettingSuccess")));
        dlg.close();
        // 7 × 3600 = 25200 seconds stored on close.
        EXPECT_EQ(file->startTime, 7u * 3600);
    }
    {
        file->lumiMode = control::LumiCustom;
        file->lumiUse0 = true;
        // 20:53:42 is 72000 + 3180 + 42 = 75222 seconds.
        file->lumiTime0 = 20 * 3600 + 53 * 60 + 42;
        TLumiSettingForm dlg(*language, box.get(), Getter());
        Wire(dlg, kBoth);
        dlg.show();
        EXPECT_EQ(dlg.cLumiTime[0]->text(), QStringLiteral("20:53:42"));
        StepLeftSection(*dlg.cLumiTime[0]);
        EXPECT_EQ(dlg.cLumiTime[0]->text(), QStringLiteral("21:53:42"));
        EXPECT_EQ(dlg.cLumiTime[0]->text(), InFormatOrder(*dlg.cLumiTime[0], hms));
        dlg.setting->click();
        // posted gathers requests across both blocks, so the brightness request is the second one.
        ASSERT_EQ(posted.size(), 2u);
        // The same 17-byte brightness payload as in the plain brightness test.
        ASSERT_EQ(posted[1].data.size(), 17u);
        // 21:53:42 is second 78822 of the day.
        EXPECT_EQ(std::vector<std::uint8_t>(posted[1].data.begin() + 8, posted[1].data.begin() + 11),
                  (std::vector<std::uint8_t>{0x01, 0x33, 0xE6}));
    }
}

// ---------------------------------------------------------------- screen test

TEST_F(ControlDialogs, ScreenTestSendsTheButtonsCodeOverBothLinks)
{
    ASSERT_TRUE(box->SetActive(true));
    TTestForm dlg(*language, box.get(), Getter());
    Wire(dlg, kBoth);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), Text("ScreenTest"));
    EXPECT_EQ(dlg.buttons.back()->text(), Text("QuitTest"));

    // The last button is quit.
    dlg.buttons.back()->click();  // quit test
    dlg.buttons[5]->click();      // a diagonal
    ASSERT_EQ(posted.size(), 2u);
    // Over Ethernet the screen test is command 19, with the button's code in word1 and no data:
    // 0x00FF for quit, 5 for button 5.
    EXPECT_EQ(posted[0].command, 19u);
    EXPECT_EQ(posted[0].word1, 0x00FF);
    EXPECT_EQ(posted[0].word2, 0);
    EXPECT_TRUE(posted[0].data.empty());
    EXPECT_EQ(posted[1].word1, 5);

    ASSERT_TRUE(WaitSerial(2, 10000));
    // A copy of the requests taken once, so both indexes read the same list.
    const auto req = sim->Requests();
    // The serial engine uses its own command number, 164, for the same action.
    EXPECT_EQ(req[0].command, 164);
    EXPECT_EQ(Bytes(req[0].data), (std::vector<std::uint8_t>{0xFF, 0, 0, 0})) << "the code travels little-endian";
    EXPECT_EQ(Bytes(req[1].data), (std::vector<std::uint8_t>{5, 0, 0, 0}));
    ASSERT_TRUE(WaitLabel(dlg.Label1, QStringLiteral(" >>> ") + Text("OperationSuccess")));
    EXPECT_EQ(control::LabelColor(dlg.Label1), clReportGreen);

    // lanpost's answers reach the label through the dialog's window.
    const KQP_Reply busy{0, 19, 10, 0, nullptr, 0, 0};
    // A reply for command 19 built by hand and delivered to the dialog's handle. The label is
    // checked straight after the call with no event-loop wait, so this delivery updates it before
    // returning.
    platform::SendMessage(dlg.Handle(), WM_KQP_REPLY, platform::WPARAM(&busy), 0);
    EXPECT_TRUE(dlg.Label1->text().endsWith(QStringLiteral(" >>> ") + Text("SystemBusy")));
    EXPECT_EQ(control::LabelColor(dlg.Label1), clReportRed);

    dlg.close();
    // Closing gives the report callback up.
    EXPECT_FALSE(box->OnReport);
    dlg.show();
    // Each showing clears the old line.
    EXPECT_TRUE(dlg.Label1->text().isEmpty()) << "every showing starts without a line";
}

// A second request on a slow controller: the answer to the first no longer
// shows while the second waits, in each window that sends one request.
TEST_F(ControlDialogs, AnEarlierAnswerGoesWhileTheNextRequestWaits)
{
    ASSERT_TRUE(box->SetActive(true));
    // Run once per dialog: one answered request, then a second that gets no answer.
    const auto check = [&](auto& dlg, QLabel* label, QPushButton* send, const char* success) {
        // Serial only, so each answer comes from the simulator.
        Wire(dlg, CardCommSerial);
        dlg.show();
        // Undoes the silence left by the previous dialog's run.
        sim->SetSilent(false);
        send->click();
        ASSERT_TRUE(WaitLabel(label, Text(success)));
        sim->SetSilent(true);  // the next answer is long in coming
        send->click();
        // The second click clears the first answer at once, before any reply.
        EXPECT_TRUE(label->text().isEmpty()) << label->text().toStdString();
        dlg.close();
        // The condition is never true, so this simply waits 3.5 seconds. That lets the unanswered
        // request time out before the next dialog starts, so its timeout does not land in the next
        // run.
        RunUntil([] { return false; }, 3500);  // the unanswered request times out
    };
    {
        SCOPED_TRACE("screen test");
        TTestForm dlg(*language, box.get(), Getter());
        // Button 5 sends a single request.
        check(dlg, dlg.Label1, dlg.buttons[5], "OperationSuccess");
    }
    {
        SCOPED_TRACE("brightness");
        TLumiSettingForm dlg(*language, box.get(), Getter());
        check(dlg, dlg.Feedback, dlg.setting, "LuminanceSettingSuccess");
    }
    {
        SCOPED_TRACE("timed switching");
        TTimingForm dlg(*language, box.get(), Getter());
        check(dlg, dlg.feedback, dlg.setting, "TimeSwitchSettingSuccess");
    }
}

// ---------------------------------------------------------------- communication settings

TEST_F(ControlDialogs, CommSettingsSelectsTheEnginesPort)
{
    // A stored name whose device is gone (an adapter unplugged, the
    // pseudo-terminal of an earlier run): the window names the port the
    // status bar names, and offers the one listed.
    settings->CommPort = QStringLiteral("/dev/tavrel-absent-port");
    // The engine starts on the absent port.
    box->SetPort(settings->CommPort);
    // The listing holds only the simulator's device, so the absent name is not in it.
    QStringList ports{sim->SlavePath()};
    // The last argument lists the ports; the test swaps what it returns between steps.
    TNCommSettingForm dlg(*settings, *language, box.get(), Getter(), nullptr, [&] { return ports; });
    // The port in use comes first even though the listing lacks it, with the listed device after
    // it at index 1.
    EXPECT_EQ(dlg.CommPort->currentText().toStdString(), "/dev/tavrel-absent-port");
    EXPECT_EQ(dlg.CommPort->findText(sim->SlavePath()), 1);
    EXPECT_EQ(dlg.CommActiveTag(), 0) << "shown closed";
    // Choosing the listed port and opening it moves the engine, and the
    // status bar with it, to that port.
    dlg.CommPort->setCurrentIndex(1);
    // Opening takes the chosen entry, so the engine, the status bar's name and the settings all
    // move to it.
    dlg.CommActiveClick();
    EXPECT_TRUE(box->GetActive());
    EXPECT_EQ(box->GetPort(), sim->SlavePath());
    EXPECT_EQ(settings->CommPort, sim->SlavePath());
    // Clicks again to close, so the next steps start from a closed port.
    dlg.CommActiveClick();
    ASSERT_FALSE(box->GetActive());

    ports = {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1")};
    box->SetPort(QStringLiteral("/dev/ttyS1"));
    // A search refills the box with exactly the listing and selects the engine's port.
    dlg.SearchPort->click();
    EXPECT_EQ(dlg.CommPort->count(), 2);
    EXPECT_EQ(dlg.CommPort->currentText(), QStringLiteral("/dev/ttyS1")) << "the engine's port";

    ports.clear();
    box->SetPort(QString());
    // An empty listing and no engine port leave the box empty.
    dlg.SearchPortClick();
    EXPECT_EQ(dlg.CommPort->count(), 0);
    dlg.CommActiveClick();
    EXPECT_FALSE(box->GetActive()) << "no port listed or typed: nothing to open";
    EXPECT_EQ(dlg.CommActiveTag(), 0);
    EXPECT_TRUE(dlg.feedback->text().endsWith(Text("PortNameMissing")));
}

TEST_F(ControlDialogs, CommSettingsOpensTheModelsPageAndSetsTheEthernetMode)
{
    TNCommSettingForm dlg(*settings, *language, box.get(), Getter(), nullptr, [] { return QStringList{}; });
    // Changed in place for each case; the dialog reads it through the source set below.
    std::uint8_t flags = CardCommSerial;
    dlg.SetCommFlagsSource([&](const NkqFile&) { return flags; });
    struct Case {
        std::uint8_t flags;
        int lastPage;
        int expected;
    };
    const Case cases[] = {
        {CardCommSerial, 1, 0},
        {CardCommEthernet, 0, 1},
        {kBoth, 0, 1},
        {CardCommDisk, 1, 1},  // neither link: the page shown last
        {CardCommDisk, 0, 0},
    };
    for (const auto& c : cases) {
        dlg.PageControl1->setCurrentIndex(c.lastPage);
        flags = c.flags;
        dlg.show();
        EXPECT_EQ(dlg.CurrentPage(), c.expected) << int(c.flags);
        // The advanced group is hidden again at each showing.
        EXPECT_TRUE(dlg.AdvGroupBox2->isHidden());
        dlg.close();
    }

    flags = CardCommEthernet;
    file->ethernet.mode = 1;
    file->ethernet.hostAddr = QStringLiteral("10.1.2.3");
    dlg.show();
    // Mode 1 shows as the customize box, with the address page.
    EXPECT_TRUE(dlg.CustomizeBox->isChecked());
    EXPECT_EQ(dlg.ethernetPages->currentIndex(), 1);
    EXPECT_EQ(dlg.HostAddr->text(), QStringLiteral("10.1.2.3"));
    dlg.simplifyBox->click();
    // The radio boxes write the mode into the screen at once, not on close.
    EXPECT_EQ(file->ethernet.mode, 0);
    EXPECT_EQ(dlg.ethernetPages->currentIndex(), 0);
    dlg.CustomizeBox->click();
    EXPECT_EQ(file->ethernet.mode, 1);
    EXPECT_EQ(dlg.ethernetPages->currentIndex(), 1);

    // The Ethernet settings window edits the screen's record; the address is shown again.
    EXPECT_FALSE(dlg.EthSetting->isEnabled());
    // The opener edits the screen's record in place. It clears the engine's reports the way
    // another window would, to check that this window takes them back.
    dlg.SetEthernetSettingsOpener([this](NETHERNETTYPE& rec) {
        rec.hostAddr = QStringLiteral("10.9.9.9");
        box->OnReport = nullptr;  // as another dialog would
    });
    dlg.EthSetting->click();
    EXPECT_EQ(dlg.HostAddr->text(), QStringLiteral("10.9.9.9"));
    EXPECT_TRUE(box->OnReport) << "the window takes the engine's reports back";
    dlg.close();

    haveScreen = false;
    dlg.PageControl1->setCurrentIndex(1);
    dlg.show();
    // Without a screen the serial page is shown, even though the last page was 1.
    EXPECT_EQ(dlg.CurrentPage(), 0) << "without a screen: serial";
    dlg.close();
}

TEST_F(ControlDialogs, CommSettingsStoresPortRateAndPacketSize)
{
    // A non-default size, so the box visibly shows the stored value.
    settings->PacketSize = 1020;
    bool statusRedrawn = false;
    TNCommSettingForm dlg(*settings, *language, box.get(), Getter(), nullptr, [&] { return QStringList{sim->SlavePath()}; });
    dlg.OnUpdateCommStatus = [&] { statusRedrawn = true; };
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), Text("CommunicationSetting"));
    EXPECT_EQ(dlg.packetSize->value(), 1020);
    EXPECT_EQ(dlg.CommActive->text(), Text("Open"));
    // The rate comes from the engine, set to 57600 in the fixture.
    EXPECT_EQ(dlg.Baudrate->text(), QStringLiteral("57600"));

    dlg.CommActive->click();
    ASSERT_TRUE(box->GetActive());
    EXPECT_EQ(dlg.CommActiveTag(), 1);
    EXPECT_EQ(dlg.CommActive->text(), Text("Close"));
    // Opening stores the port and rate into the settings.
    EXPECT_EQ(settings->CommPort, sim->SlavePath());
    EXPECT_EQ(settings->Baudrate, 57600);

    // Choosing a port closes the open one.
    dlg.CommPortChange();
    EXPECT_FALSE(box->GetActive());
    EXPECT_EQ(dlg.CommActiveTag(), 0);

    dlg.packetSize->setValue(512);
    dlg.close();
    EXPECT_EQ(settings->PacketSize, 512);
    // The settings report 492 for a stored size of 512.
    EXPECT_EQ(settings->GetPacket(), 492);
    // Closing asks the main window to redraw the status bar, and gives the engine's reports back.
    EXPECT_TRUE(statusRedrawn);
    EXPECT_FALSE(box->OnReport);
}

// A port that cannot be opened, then the right one: the red refusal goes
// once the port is open, so the window does not say the port in use failed.
TEST_F(ControlDialogs, CommSettingsDropTheRefusalOnceAPortOpens)
{
    TNCommSettingForm dlg(*settings, *language, box.get(), Getter(), nullptr, [&] { return QStringList{sim->SlavePath()}; });
    dlg.show();
    // The line is looked up by its object name each time so that it reads the current text.
    const auto feedback = [&] { return dlg.findChild<QLabel*>(QStringLiteral("feedback"))->text(); };
    // The refusal text, with the port name put in it.
    const QString refusal = Text("PortCannotOpen").arg(QStringLiteral("/dev/null"));
    dlg.CommPort->setEditText(QStringLiteral("/dev/null"));  // a device, but no serial line
    dlg.CommActive->click();
    ASSERT_FALSE(box->GetActive());
    // The line may hold the name HTML-escaped or as plain text, so either form is accepted.
    ASSERT_TRUE(feedback().contains(refusal.toHtmlEscaped()) || feedback().contains(refusal)) << feedback().toStdString();

    dlg.CommPort->setEditText(sim->SlavePath());
    dlg.CommActive->click();
    ASSERT_TRUE(box->GetActive());
    // Once the good port opens, the old refusal naming /dev/null is gone.
    EXPECT_FALSE(feedback().contains(QStringLiteral("/dev/null"))) << feedback().toStdString();
    dlg.close();
}

TEST_F(ControlDialogs, CommSettingsDetectionFindsTheRateOnce)
{
    // The simulator answers only at 38400, so detection has to try rates until it gets there.
    sim->SetRate(38400);
    TNCommSettingForm dlg(*settings, *language, box.get(), Getter(), nullptr, [&] { return QStringList{sim->SlavePath()}; });
    dlg.show();
    dlg.Detection->click();
    dlg.Detection->click();  // a detection runs: ignored
    // Tag 1 marks a detection in progress, and the button's caption says so.
    EXPECT_EQ(dlg.DetectionTag(), 1);
    EXPECT_EQ(dlg.Detection->text(), Text("Detecting"));
    EXPECT_TRUE(box->GetActive()) << "the port is opened first";
    // Detection may take several rates in turn, so up to 15 seconds are allowed.
    ASSERT_TRUE(WaitLabel(dlg.feedback, QStringLiteral(" >>> ") + Text("DetectSuccess"), 15000));
    EXPECT_EQ(control::LabelColor(dlg.feedback), clReportGreen);
    EXPECT_EQ(dlg.Baudrate->text(), QStringLiteral("38400"));
    // The found rate is stored in the settings and shown.
    EXPECT_EQ(settings->Baudrate, 38400);
    EXPECT_EQ(dlg.DetectionTag(), 0);
    EXPECT_EQ(dlg.Detection->text(), Text("Detect"));
    RunFor(1500);  // a second detection would have found the rate again by now
    int found = 0;
    for (const auto& r : sim->Requests())
        found += r.command == 161 && r.rate == 38400;
    EXPECT_EQ(found, 1);
}

TEST_F(ControlDialogs, CommSettingsDetectionThatFindsNothing)
{
    sim->SetRate(4800);  // a rate the engine never tries
    TNCommSettingForm dlg(*settings, *language, box.get(), Getter(), nullptr, [&] { return QStringList{sim->SlavePath()}; });
    dlg.show();
    dlg.DetectionClick();
    ASSERT_TRUE(WaitLabel(dlg.feedback, Text("DetectFail"), 15000));
    EXPECT_EQ(control::LabelColor(dlg.feedback), clReportRed);
    EXPECT_EQ(dlg.DetectionTag(), 0) << "usable again";
    EXPECT_EQ(dlg.Detection->text(), Text("Detect"));
    // Nothing was found, so the settings keep the old rate.
    EXPECT_EQ(settings->Baudrate, 57600);
    // No rate was found: the line keeps the one it had, and the window says so
    // now and when it is shown again.
    RunFor(200);
    EXPECT_EQ(box->GetBaudrate(), 57600);
    EXPECT_EQ(dlg.Baudrate->text(), QStringLiteral("57600"));
    // Hiding and showing again must not bring back a rate the search tried.
    dlg.hide();
    dlg.show();
    EXPECT_EQ(dlg.Baudrate->text(), QStringLiteral("57600"));
}

// While a detection holds the line, another one is refused: the window's
// button stays usable and says nothing is being detected, and a port sweep
// waits for the line instead of passing its port over.
TEST_F(ControlDialogs, DetectionRefusedWhileTheLineIsBusy)
{
    sim->SetRate(38400);
    // The port is opened before any window, so the detection below can start at once.
    box->SetPort(sim->SlavePath());
    ASSERT_TRUE(box->SetActive(true));
    const auto found = [&] {
        int n = 0;
        for (const auto& r : sim->Requests())
            n += r.command == 161 && r.rate == 38400;
        return n;
    };
    {
        TNCommSettingForm dlg(*settings, *language, box.get(), Getter(), nullptr,
                              [&] { return QStringList{sim->SlavePath()}; });
        dlg.show();
        // A detection started on the engine itself, holding the line.
        ASSERT_TRUE(box->DetectBaudrate());   // another window's detection
        // Refused at once, in red, and the button stays usable.
        dlg.Detection->click();
        EXPECT_EQ(control::LabelColor(dlg.feedback), clReportRed);
        EXPECT_TRUE(dlg.feedback->text().endsWith(Text("SerialLinkBusy"))) << dlg.feedback->text().toStdString();
        EXPECT_EQ(dlg.DetectionTag(), 0) << "the button is not stuck";
        EXPECT_EQ(dlg.Detection->text(), Text("Detect"));
        // Waits until the first detection gives the line back.
        ASSERT_TRUE(RunUntil([&] { return !box->LineBusy(); }, 15000));
        EXPECT_EQ(found(), 1);
    }

    // A second detection holds the line again before the sweep starts.
    ASSERT_TRUE(box->DetectBaudrate());
    control::PortSweep sweep(box.get(), 100);
    QList<int> swept;
    // Records each port index the sweep reports.
    sweep.OnPort = [&](int index, int) { swept << index; };
    sweep.Start({sim->SlavePath()});
    ASSERT_TRUE(RunUntil([&] { return !sweep.Running() && !box->LineBusy(); }, 20000));
    // The sweep waited for the line and still swept its only port.
    EXPECT_EQ(swept, QList<int>{0});
    // One hit from the first block, one from the detection just above, one from the sweep: 3.
    EXPECT_EQ(found(), 3) << "the first detection ran to its end, then the sweep's own";
}

TEST_F(ControlDialogs, CommSettingsSetsTheControllersRateAndFollowsIt)
{
    TNCommSettingForm dlg(*settings, *language, box.get(), Getter(), nullptr, [&] { return QStringList{sim->SlavePath()}; });
    dlg.show();
    dlg.CommActiveClick();
    ASSERT_TRUE(box->GetActive());
    // Shows the advanced group, with the engine's current rate chosen.
    dlg.alterBaudrate->click();
    EXPECT_FALSE(dlg.AdvGroupBox2->isHidden());
    EXPECT_EQ(dlg.BaudrateList->currentText(), QStringLiteral("57600"));
    // Index 4 is 9600 in this list, as the assertion below checks.
    dlg.BaudrateList->setCurrentIndex(4);
    ASSERT_EQ(dlg.BaudrateList->currentText(), QStringLiteral("9600"));
    dlg.BaudrateSetting->click();
    ASSERT_TRUE(WaitLabel(dlg.feedback, Text("SetTheBaudrateSuccessfully")));
    const auto req = sim->Requests();
    ASSERT_FALSE(req.empty());
    EXPECT_EQ(req.back().command, 235);
    // The command is 235, and its single data byte equals the list index chosen.
    EXPECT_EQ(Bytes(req.back().data), std::vector<std::uint8_t>{4});
    // After success the engine, the settings and the window all switch to 9600.
    EXPECT_EQ(box->GetBaudrate(), 9600);
    EXPECT_EQ(settings->Baudrate, 9600);
    EXPECT_EQ(dlg.Baudrate->text(), QStringLiteral("9600"));

    // The controller listens at the new rate now, and so does the port.
    box->ClearData();
    ASSERT_TRUE(WaitLabel(dlg.feedback, Text("DataClearSuccess")));
}

// A device the system's listing does not report (here the simulator's
// pseudo-terminal) is typed into the port box, opened, detected on and used.
TEST_F(ControlDialogs, CommSettingsOpensATypedDeviceAndKeepsShowingIt)
{
    box->SetPort(QStringLiteral("/dev/ttyS0"));
    settings->CommPort = QStringLiteral("/dev/ttyS0");
    const QStringList listed{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1")};
    TNCommSettingForm dlg(*settings, *language, box.get(), Getter(), nullptr, [&] { return listed; });
    dlg.show();
    dlg.CommPort->setFocus();
    // Ctrl+A selects the editable text so the typing replaces it.
    QTest::keyClick(dlg.CommPort, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dlg.CommPort, sim->SlavePath());
    EXPECT_EQ(dlg.CommPort->currentText(), sim->SlavePath());

    dlg.Detection->click();  // opens the typed port first
    ASSERT_TRUE(box->GetActive());
    EXPECT_EQ(box->GetPort(), sim->SlavePath());
    EXPECT_EQ(dlg.CommActive->text(), Text("Close"));
    ASSERT_TRUE(WaitLabel(dlg.feedback, QStringLiteral(" >>> ") + Text("DetectSuccess"), 15000));
    RunFor(700);  // the detection's last pause ends; commands sent during it are dropped
    // Any command sent now shows whether the line is usable; command 1 is waited for.
    box->SetTime(QDateTime(QDate(2026, 12, 12), QTime(10, 30)));
    ASSERT_TRUE(RunUntil([&] {
        for (const auto& r : sim->Requests())
            if (r.command == 1)
                return true;
        return false;
    }));
    // The first request on the line was the detection's 161.
    EXPECT_EQ(sim->Requests().front().command, 161);
    dlg.close();

    // The settings file names the typed device, and the window shows it again.
    ASSERT_TRUE(settings->Save());
    {
        // A fresh settings object read from the same paths proves Save wrote the typed name.
        NSetting reread(settings->paths, QLocale(QLocale::English));
        EXPECT_EQ(reread.CommPort, sim->SlavePath());
    }
    dlg.show();
    EXPECT_EQ(dlg.CommPort->currentText(), sim->SlavePath());
    // The typed device is put first because the listing lacks it.
    EXPECT_EQ(dlg.CommPort->itemText(0), sim->SlavePath()) << "listed first: the listing lacks it";
    // 3 = the two listed ports plus the typed device.
    EXPECT_EQ(dlg.CommPort->count(), 3);
    EXPECT_EQ(dlg.CommActive->text(), Text("Close"));
    dlg.SearchPort->click();
    // A new search keeps the port in use chosen, not the first listed one.
    EXPECT_EQ(dlg.CommPort->currentText(), sim->SlavePath()) << "searching again keeps the port in use";
    dlg.close();
}

// Typing another name while a port is open closes it, as choosing one from
// the list does: the window never shows one name while another is in use.
TEST_F(ControlDialogs, TypingAnotherPortClosesTheOpenOne)
{
    settings->CommPort = sim->SlavePath();
    box->SetPort(sim->SlavePath());
    ASSERT_TRUE(box->SetActive(true));
    TNCommSettingForm dlg(*settings, *language, box.get(), Getter(), nullptr, [&] { return QStringList{sim->SlavePath()}; });
    dlg.show();
    ASSERT_EQ(dlg.CommActive->text(), Text("Close"));
    dlg.CommPort->setFocus();
    // Replaces the last character of the name with 9, so the box names another port.
    QTest::keyClick(dlg.CommPort, Qt::Key_End);
    QTest::keyClick(dlg.CommPort, Qt::Key_Backspace);
    QTest::keyClicks(dlg.CommPort, QStringLiteral("9"));
    // The edit alone closes the open port.
    EXPECT_FALSE(box->GetActive());
    EXPECT_EQ(dlg.CommActive->text(), Text("Open"));
    EXPECT_EQ(dlg.CommActiveTag(), 0);

    // Typing the name in use back does not reopen it behind the user's back.
    QTest::keyClick(dlg.CommPort, Qt::Key_Backspace);
    // Typing the last character back restores the name in use, but the port stays closed.
    QTest::keyClicks(dlg.CommPort, sim->SlavePath().right(1));
    EXPECT_FALSE(box->GetActive());
    // Only the button reopens it.
    dlg.CommActive->click();
    EXPECT_TRUE(box->GetActive());
    EXPECT_EQ(box->GetPort(), sim->SlavePath());

    // Search and showing again refill the box without closing the port.
    dlg.SearchPort->click();
    dlg.close();
    dlg.show();
    EXPECT_TRUE(box->GetActive());
    EXPECT_EQ(dlg.CommActive->text(), Text("Close"));
    dlg.close();
}

// The port named by hand in the settings and opened at start-up is the one
// the window shows, whatever the listing holds.
TEST_F(ControlDialogs, CommSettingsShowsThePortInUse)
{
    settings->CommPort = sim->SlavePath();
    ASSERT_TRUE(box->SetActive(true));
    QStringList listed{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1")};
    TNCommSettingForm dlg(*settings, *language, box.get(), Getter(), nullptr, [&] { return listed; });
    // Three listings, down to an empty one; the port in use is shown first each time.
    for (const QStringList& ports : {listed, QStringList{QStringLiteral("/dev/ttyS0")}, QStringList{}}) {
        listed = ports;
        dlg.SearchPortClick();
        dlg.show();
        EXPECT_EQ(dlg.CommPort->currentIndex(), 0) << ports.size();
        EXPECT_EQ(dlg.CommPort->currentText(), sim->SlavePath()) << ports.size();
        // The count is the listing plus the port in use.
        EXPECT_EQ(dlg.CommPort->count(), ports.size() + 1);
        EXPECT_EQ(dlg.CommActive->text(), Text("Close"));
        dlg.close();
    }

    // Closed and opened again behind the window's back: the next showing says so.
    box->SetActive(false);
    dlg.show();
    // The caption follows the engine's state at showing time.
    EXPECT_EQ(dlg.CommActive->text(), Text("Open"));
    EXPECT_EQ(dlg.CommPort->currentText(), sim->SlavePath());
    dlg.close();

    // Closed with one other port listed: the device in use is still there,
    // so it stays chosen (Open must not open the listed one instead).
    listed = {QStringLiteral("/dev/ttyS0")};
    dlg.SearchPortClick();
    dlg.show();
    EXPECT_EQ(dlg.CommPort->currentText(), sim->SlavePath());
    dlg.CommActiveClick();
    // Open opens the device in use, not the listed one.
    EXPECT_TRUE(box->GetActive());
    EXPECT_EQ(box->GetPort(), sim->SlavePath());
    dlg.close();
}

// A typed name that cannot be opened gives a red line naming it; the port
// in use, the status bar's name and the settings stay as they were.
TEST_F(ControlDialogs, CommSettingsSaysWhenATypedPortCannotBeOpened)
{
    settings->CommPort = sim->SlavePath();
    TNCommSettingForm dlg(*settings, *language, box.get(), Getter(), nullptr, [&] { return QStringList{sim->SlavePath()}; });
    dlg.show();
    // A regular file, not a device.
    const QString plain = temp.filePath(QStringLiteral("plain-file"));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        QString typed;
        bool engineTried;  // a device: the engine tries it and shows its own message
    } cases[] = {
        {QStringLiteral("/dev/tavrel-no-such-port"), false},
        {plain, false},
        {temp.path(), false},
        {QStringLiteral("tavrel-no-such-port"), false},
        {QStringLiteral("   "), false},
        {QStringLiteral("/dev/null"), true},
    };
    // Typed names that are missing, a regular file, a directory, a relative name, blanks, and a
    // device that is no serial line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const std::size_t boxesBefore = messageBoxes.size();
        dlg.feedback->clear();
        dlg.CommPort->setFocus();
        QTest::keyClick(dlg.CommPort, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dlg.CommPort, c.typed);
        // Both buttons must refuse and leave everything closed.
        for (QPushButton* button : {dlg.CommActive, dlg.Detection}) {
            button->click();
            EXPECT_FALSE(box->GetActive());
            EXPECT_EQ(dlg.CommActiveTag(), 0);
            EXPECT_EQ(dlg.DetectionTag(), 0) << "no detection on a port that did not open";
            EXPECT_EQ(control::LabelColor(dlg.feedback), clReportRed);
            // Blanks are not matched against the line, because trimmed they name nothing.
            if (!c.typed.trimmed().isEmpty()) {
                EXPECT_TRUE(dlg.feedback->text().contains(c.typed)) << dlg.feedback->text().toStdString();
            }
            EXPECT_EQ(box->GetPort(), sim->SlavePath()) << "the engine and the status bar keep the old name";
            EXPECT_EQ(settings->CommPort, sim->SlavePath());
        }
        // Only /dev/null reaches the engine, which shows its own message box, once per button, so
        // 2.
        EXPECT_EQ(messageBoxes.size() - boxesBefore, c.engineTried ? 2u : 0u);
    }
    RunFor(300);
    // No refused attempt sent anything to the simulator.
    EXPECT_TRUE(sim->Requests().empty());
    dlg.close();
}

// ---------------------------------------------------------------- search

TEST_F(ControlDialogs, SearchSweepsThePortsQuietly)
{
    // The listing puts a missing device first and the simulator last, so the sweep must pass the
    // first without stopping.
    TSearchform dlg(box.get(), nullptr, [&] { return QStringList{QStringLiteral("/dev/null-tavrel-absent"), sim->SlavePath()}; },
                    {}, 200);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Search Controller"));
    dlg.show();
    dlg.SearchCard->click();
    // While searching the button is greyed.
    EXPECT_TRUE(dlg.Searching());
    EXPECT_FALSE(dlg.SearchCard->isEnabled());

    // The sweep ends within 20 seconds.
    ASSERT_TRUE(RunUntil([&] { return !dlg.Searching(); }, 20000));
    EXPECT_TRUE(dlg.SearchCard->isEnabled());
    // The engine stays on the last port swept.
    EXPECT_EQ(box->GetPort(), sim->SlavePath()) << "the engine stays on the last port";
    // The detection on the last port goes on after the sweep and finds the controller.
    ASSERT_TRUE(RunUntil(
        [&] {
            for (const auto& r : sim->Requests())
                if (r.command == 161 && r.rate == 57600)
                    return true;
            return false;
        },
        5000));
    RunFor(300);
    // The detection on that last port leaves the rate at the simulator's 57600.
    EXPECT_EQ(box->GetBaudrate(), 57600);
    // The sweep's reports never reach the main window.
    EXPECT_TRUE(mainReports.empty()) << "the sweep's reports are discarded";
    dlg.close();
    // Closing gives the engine's reports back.
    EXPECT_FALSE(box->OnReport);

    // No controller information line is shown after this sweep.
    EXPECT_TRUE(dlg.cardInfo->text().isEmpty());
}

TEST_F(ControlDialogs, CommSettingsReappliesCaptionsOnlyAfterALanguageChange)
{
    TNCommSettingForm dlg(*settings, *language, box.get(), Getter(), nullptr, [] { return QStringList{}; });
    dlg.show();
    const QString english = dlg.windowTitle();
    EXPECT_EQ(english, Text("CommunicationSetting"));
    // The box shows the settings' packet size at the first showing.
    EXPECT_EQ(dlg.packetSize->value(), settings->PacketSize);
    dlg.close();

    // Same language: the values shown are kept as the handlers left them.
    settings->PacketSize = 256;
    dlg.show();
    EXPECT_EQ(dlg.packetSize->value(), 1020);
    dlg.close();

    // The language changes under the window, and Text now returns the new texts.
    ASSERT_TRUE(language->ReplaceLanguage(NLanguage::SimplifiedChinese));
    settings->language = NLanguage::SimplifiedChinese;
    settings->PacketSize = 256;
    dlg.show();
    // The title follows the new language, so it differs from the English one.
    EXPECT_EQ(dlg.windowTitle(), Text("CommunicationSetting"));
    EXPECT_NE(dlg.windowTitle(), english);
    EXPECT_EQ(dlg.SearchPort->text(), Text("Search"));
    // After a language change the values are read from the settings again, so 256 shows.
    EXPECT_EQ(dlg.packetSize->value(), 256);
    dlg.close();
}
