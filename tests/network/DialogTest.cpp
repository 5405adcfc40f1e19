// The three network windows offscreen: their controls follow the logic, and
// lanpost's answers reach them through their platform windows.
#include "tests/network/NetworkSupport.h"

#include "tests/support/DateTimeFieldInput.h"
#include "tests/support/GlyphOrder.h"

#include "comm/NCommBox.h"
#include "comm/widgets/network/TEthSettingForm.h"
#include "comm/widgets/network/TIPSettingForm.h"
#include "comm/widgets/network/TTimeSettingForm.h"
#include "comm/TranslateLanReply.h"
#include "tests/support/SourceTree.h"
#include "tests/support/TypedDigits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

using namespace network_test;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Each window under test gets the fixture's PostLog as its poster, so requests are recorded rather
// than sent. Replies are then fed back by hand through Reply, and screens owns the NkqFile objects
// that the windows reach through ScreenList.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reply texts use the English table, so expectations built with Text(key) match what the
        // windows show.
        SetLanReplyTexts([](const QString& k) { return English().GetParam(k); });
    }

public:
    // lanpost's answer to a request, delivered the way lanpost delivers it.
    static void Reply(platform::HWND window, std::uint32_t command, std::uint16_t status, const Bytes& data = {})
    {
        // The reply carries the command, the status and the payload, with a null pointer when the
        // payload is empty. Its address travels as WPARAM. The struct lives only until Reply
        // returns, so the window must handle it within SendMessage.
        const KQP_Reply reply{0, command, status, 0, data.empty() ? nullptr : data.data(),
                              std::uint32_t(data.size()), 0};
        platform::SendMessage(window, WM_KQP_REPLY, platform::WPARAM(&reply), 0);
    }

protected:
    // Shows IP management with its requests recorded, not sent, and its
    // messages collected.
    void ShowRecorded(TIPSettingForm& ip)
    {
        // ShowMessage is replaced so message boxes land in boxes instead of blocking the test.
        ip.Logic().SetPoster(log.Poster());
        ip.ShowMessage = [this](const QString& t) { boxes << t; };
        ip.show();
    }

    std::vector<NkqFile*> ScreenList()
    {
        // The pointers stay valid while screens holds them. push_back moves the unique_ptr
        // objects, but the NkqFile objects themselves stay where they are. A window built earlier
        // calls ScreenList again and so sees screens added later.
        std::vector<NkqFile*> v;
        for (auto& s : screens)
            v.push_back(s.get());
        return v;
    }

    std::vector<std::unique_ptr<NkqFile>> screens;
    PostLog log;
    QStringList boxes;
};

}  // namespace

TEST_F(DialogTest, ClockDialogPickersReportsAndCallbacks)
{
    QSerialPort port;
    NCommBox box(&port);
    auto screen = Screen("s.kq3", 0);
    // Type 3 is an Ethernet-only model, so setting the time posts only over Ethernet.
    screen->type = 3;  // an Ethernet-only model
    {
        TTimeSettingForm form(English(), &box, [&] { return screen.get(); });
        form.Logic().SetPoster(log.Poster());
        EXPECT_EQ(form.windowTitle(), Text("mTimeSetting"));
        EXPECT_EQ(form.setting->text(), Text("Setting"));
        EXPECT_TRUE(form.Label1->text().isEmpty());
        EXPECT_TRUE(form.sysTime->isChecked());
        EXPECT_FALSE(form.customDateValue->isEnabled());
        // While open, the form holds box.OnReport, so serial reports reach its label. Rejecting
        // the form clears OnReport, and once the form is destroyed OnProgress is unset too.
        EXPECT_TRUE(bool(box.OnReport));

        // Choosing a custom time enables both pickers. Setting then sends the picked wall time,
        // which gives kPicked's bytes, with the form's own window for the reply.
        form.customTime->click();
        EXPECT_TRUE(form.customDateValue->isEnabled());
        EXPECT_TRUE(form.customTimeValue->isEnabled());
        form.customDateValue->setDate(QDate(2012, 5, 12));
        form.customTimeValue->setTime(QTime(12, 0, 0));
        form.setting->click();
        ASSERT_EQ(log.posted.size(), 1u);
        EXPECT_EQ(log.posted[0].data, (Bytes{0x4F, 0xAE, 0x50, 0xC0}));
        EXPECT_EQ(log.posted[0].window, form.LanHandle());

        // For command 1, status 0 shows the success text in green and status 1 the time-out text
        // in red. Label1 keeps only its last line, which ends with " >>> " and the text.
        Reply(form.LanHandle(), 1, 0);
        EXPECT_TRUE(form.Label1->text().endsWith(" >>> " + Text("TimeSettingSuccess")));
        EXPECT_EQ(network::LabelColor(form.Label1), clReportGreen);
        Reply(form.LanHandle(), 1, 1);
        EXPECT_TRUE(form.Label1->text().endsWith(" >>> " + Text("SendTimeOut"))) << "only the last line shows";
        EXPECT_EQ(network::LabelColor(form.Label1), clReportRed);

        // A report from the serial box reaches the same label through the OnReport that the form
        // installed.
        box.OnReport(QStringLiteral("serial says"), clReportGreen);
        EXPECT_TRUE(form.Label1->text().endsWith(" >>> serial says"));
        form.reject();
        EXPECT_FALSE(bool(box.OnReport)) << "closing gives the reports back";
    }
    EXPECT_FALSE(bool(box.OnProgress));
}

TEST_F(DialogTest, ClockDialogSendsAPickedTimeThatTheLocalZoneSkips)
{
    ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");  // clocks go from 02:00 to 03:00 on 2012-03-25
    QSerialPort port;
    NCommBox box(&port);
    auto screen = Screen("s.kq3", 0);
    screen->type = 3;  // an Ethernet-only model
    TTimeSettingForm form(English(), &box, [&] { return screen.get(); });
    form.Logic().SetPoster(log.Poster());
    // The picked 02:30 does not exist locally, yet the dialog posts its wall-clock count and
    // leaves Label1 empty, meaning no error.
    form.customTime->click();
    form.customDateValue->setDate(QDate(2012, 3, 25));
    form.customTimeValue->setTime(QTime(2, 30, 0));
    form.setting->click();
    ASSERT_EQ(log.posted.size(), 1u);
    EXPECT_EQ(log.posted[0].data, (Bytes{0x4F, 0x6E, 0x83, 0x28}));
    EXPECT_TRUE(form.Label1->text().isEmpty());
}

// Built in a right-to-left interface the clock window's fields still read in
// their formats' order, and the time sent is the one shown.
TEST_F(DialogTest, ClockDialogRightToLeftSendsTheTimeItShows)
{
    // rtl lives for the whole test, so the form is built in a right-to-left interface.
    const testsupport::RightToLeftInterface rtl;
    QSerialPort port;
    NCommBox box(&port);
    auto screen = Screen("s.kq3", 0);
    screen->type = 3;  // an Ethernet-only model
    TTimeSettingForm form(English(), &box, [&] { return screen.get(); });
    form.Logic().SetPoster(log.Poster());
    form.show();
    EXPECT_TRUE(form.isRightToLeft()) << "the window itself mirrors";
    form.customTime->click();
    form.customDateValue->setDate(QDate(2012, 5, 12));
    form.customTimeValue->setTime(QTime(20, 53, 42));
    // The time text still reads hour first. StepLeftSection steps the section drawn leftmost, and
    // the hour changes from 20 to 21, so the fields are not mirrored. The posted value is the time
    // shown, 21:53:42.
    EXPECT_EQ(form.customTimeValue->text(), QStringLiteral("20:53:42"));
    EXPECT_EQ(form.customDateValue->text(),
              testsupport::InFormatOrder(*form.customDateValue, form.customDateValue->displayFormat()));
    testsupport::StepLeftSection(*form.customTimeValue);
    EXPECT_EQ(form.customTimeValue->text(), QStringLiteral("21:53:42"));
    form.setting->click();
    ASSERT_EQ(log.posted.size(), 1u);
    EXPECT_EQ(log.posted[0].data, (Bytes{0x4F, 0xAE, 0xDB, 0xE6})) << "2012-05-12 21:53:42";
}

TEST_F(DialogTest, IpManagementWindowFromScanToSetting)
{
    // The screen is linked in mode 1 at 10.0.0.100. AssociatedList holds the "don't change" entry
    // at index 0, then one entry per screen, each carrying the file name as its data.
    screens.push_back(Screen("a.kq3", 1, "10.0.0.100", "255.255.255.0", "10.0.0.1"));
    screens[0]->type = 3;
    TIPSettingForm form(English(), [this] { return ScreenList(); });
    form.Logic().SetPoster(log.Poster());
    form.ShowMessage = [this](const QString& t) { boxes << t; };
    form.show();
    EXPECT_EQ(form.windowTitle(), Text("mIPManagmentTools"));
    ASSERT_EQ(form.AssociatedList->count(), 2);
    EXPECT_EQ(form.AssociatedList->itemData(1).toString(), "a.kq3");
    EXPECT_FALSE(form.ipPanel->isEnabled());

    // Scanning disables the panel and the scan button. Each status-0 reply to command 17 with a
    // device record adds a row, and this row is linked to a.kq3 because their addresses match.
    // Status 1 ends the scan and enables everything again.
    form.btnScan->click();
    EXPECT_FALSE(form.AdvPanel1->isEnabled());
    EXPECT_FALSE(form.btnScan->isEnabled());
    Reply(form.LanHandle(), 17, 0,
          DeviceInfoBytes({0x5E, 0x4D, 0x3C, 0x2B, 0x1A, 0x00}, {10, 0, 0, 100}, {255, 255, 255, 0}, {10, 0, 0, 1}));
    ASSERT_EQ(form.listView->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = form.listView->topLevelItem(0);
    EXPECT_EQ(row->text(0), "a.kq3");
    EXPECT_EQ(row->text(1), "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(row->text(2), "10.0.0.100");
    Reply(form.LanHandle(), 17, 1);
    EXPECT_TRUE(form.AdvPanel1->isEnabled());
    EXPECT_TRUE(form.Feedback->text().endsWith(Text("ScanningComplete")));

    // With no row selected, Setting posts nothing and shows PleaseSelectAItem.
    form.btnSetting->click();
    EXPECT_EQ(boxes, QStringList{Text("PleaseSelectAItem")});

    // Selecting a row fills the fields from it and selects the linked screen in the link box.
    form.listView->setCurrentItem(form.listView->topLevelItem(0));
    EXPECT_EQ(form.editIPAddr->text(), "10.0.0.100");
    EXPECT_EQ(form.editMacAddr->text(), "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(form.AssociatedList->currentIndex(), 1);

    // GetMac is enabled only while useMac is ticked, and it draws a random MAC beginning with
    // 60-00-.
    form.IPAddrReSetting->click();
    EXPECT_TRUE(form.ipPanel->isEnabled());
    EXPECT_FALSE(form.GetMac->isEnabled());
    form.useMac->click();
    EXPECT_TRUE(form.GetMac->isEnabled());
    form.GetMac->click();
    EXPECT_TRUE(form.editMacAddr->text().startsWith("60-00-"));
    form.editIPAddr->setText(QStringLiteral("10.0.0.101"));
    form.btnSetting->click();
    // The log now holds the scan and the set-address request. That request is command 14 with
    // word1 15, and its data starts with the new address, high byte first.
    ASSERT_EQ(log.posted.size(), 2u);
    EXPECT_EQ(log.posted[1].command, 14u);
    EXPECT_EQ(log.posted[1].word1, 15);
    EXPECT_EQ(Bytes(log.posted[1].data.begin(), log.posted[1].data.begin() + 4), (Bytes{10, 0, 0, 101}));

    // The confirmation updates both the row and the hostAddr of the linked screen.
    Reply(form.LanHandle(), 14, 0);
    EXPECT_EQ(form.listView->topLevelItem(0)->text(2), "10.0.0.101");
    EXPECT_EQ(screens[0]->ethernet.hostAddr, "10.0.0.101") << "the associated screen follows";

    // Unchecking the address setting unchecks the MAC option as well.
    form.IPAddrReSetting->click();
    EXPECT_FALSE(form.useMac->isChecked());
    EXPECT_FALSE(form.ipPanel->isEnabled());
    // Hiding and showing again keeps the found rows but opens the form as new, with the link box
    // back at index 0.
    form.hide();
    form.show();
    EXPECT_EQ(form.listView->topLevelItemCount(), 1) << "rows stay between showings";
    EXPECT_EQ(form.AssociatedList->currentIndex(), 0) << "opened as new";

    // A second change of the same controller, selected again: the linked
    // screen follows again, so the next command goes to the address the
    // controller now has.
    form.listView->setCurrentItem(form.listView->topLevelItem(0));
    EXPECT_EQ(form.AssociatedList->currentIndex(), 1) << "the link box shows the link of the selected row";
    form.IPAddrReSetting->click();
    form.editIPAddr->setText(QStringLiteral("10.0.0.102"));
    form.btnSetting->click();
    ASSERT_EQ(log.posted.size(), 3u);
    Reply(form.LanHandle(), 14, 0);
    EXPECT_EQ(form.listView->topLevelItem(0)->text(2), "10.0.0.102");
    EXPECT_EQ(screens[0]->ethernet.hostAddr, "10.0.0.102") << "the linked screen follows the second change too";
}

// A controller that no open screen is linked to: its link box says that a
// change leaves every screen as it is, instead of showing nothing.
TEST_F(DialogTest, IpManagementShowsWhatAnUnlinkedRowMeans)
{
    screens.push_back(Screen("a.kq3", 1, "10.0.0.100", "255.255.255.0", "10.0.0.1"));
    screens[0]->type = 3;
    TIPSettingForm form(English(), [this] { return ScreenList(); });
    form.Logic().SetPoster(log.Poster());
    form.show();
    form.btnScan->click();
    Reply(form.LanHandle(), 17, 0,
          DeviceInfoBytes({0x11, 0x22, 0x33, 0x44, 0x55, 0x66}, {10, 0, 0, 7}, {255, 255, 255, 0}, {10, 0, 0, 1}));
    Reply(form.LanHandle(), 17, 1);
    ASSERT_EQ(form.listView->topLevelItemCount(), 1);
    EXPECT_TRUE(form.listView->topLevelItem(0)->text(0).isEmpty()) << "no screen is linked";
    form.listView->setCurrentItem(form.listView->topLevelItem(0));
    EXPECT_EQ(form.AssociatedList->currentIndex(), 0);
    EXPECT_EQ(form.AssociatedList->currentData().toString(), "--- " + Text("DontChange") + " ---");

    // After the change is confirmed, no screen takes the new address.
    form.IPAddrReSetting->click();
    form.editIPAddr->setText(QStringLiteral("10.0.0.8"));
    form.btnSetting->click();
    Reply(form.LanHandle(), 14, 0);
    EXPECT_EQ(screens[0]->ethernet.hostAddr, "10.0.0.100") << "no screen follows";
    EXPECT_EQ(form.AssociatedList->currentIndex(), 0);
}

TEST_F(DialogTest, EthernetSettingsWindowPagesAndChange)
{
    NETHERNETTYPE record;
    record.mode = 1;
    record.hostAddr = "127.0.0.9";
    // The form edits the record it is given; after the confirmation, record.hostAddr holds the new
    // address.
    TEthSettingForm form(record, English(), [this] { return ScreenList(); });
    form.Logic().SetPoster(log.Poster());
    form.ShowMessage = [this](const QString& t) { boxes << t; };
    form.show();
    EXPECT_EQ(form.windowTitle(), Text("Ethernet") + " " + Text("Setting"));
    // The size is fixed, and the change page's apply caption is fixed text rather than one taken
    // from the language table.
    EXPECT_EQ(form.size(), QSize(494, 330));
    EXPECT_EQ(form.btnChangeApply->text(), QStringLiteral("确定"));
    EXPECT_EQ(form.pages->currentIndex(), 0);
    // Mode 1 checks TCP. The MAC field shows a drawn MAC with " - " between pairs, and GetMac
    // stays disabled until useMac is ticked.
    EXPECT_TRUE(form.rbTCP->isChecked());
    EXPECT_FALSE(form.esGetMac->isEnabled());
    EXPECT_TRUE(form.esMacAddr->text().startsWith("60 - 00 - "));

    // The radio buttons switch pages: scan shows page 2 and setting shows page 1. A status-1 scan
    // reply enables the scan button again.
    form.rbScan->click();
    EXPECT_EQ(form.pages->currentIndex(), 2);
    form.btnScanScanning->click();
    EXPECT_FALSE(form.btnScanScanning->isEnabled());
    Reply(form.LanHandle(), 17, 1);
    EXPECT_TRUE(form.btnScanScanning->isEnabled());

    form.rbSetting->click();
    EXPECT_EQ(form.pages->currentIndex(), 1);
    form.useMac->click();
    EXPECT_TRUE(form.esGetMac->isEnabled());
    form.esIPAddr->setText(QStringLiteral("127.0.0.10"));
    form.btnSettingApply->click();
    // Two posts, the scan and the set-address request. The request goes over TCP, following the
    // record's mode, and has word1 15. The confirmation stores the sent address in the record.
    ASSERT_EQ(log.posted.size(), 2u);
    EXPECT_EQ(log.posted[1].transport, KQP_TRANSPORT_TCP);
    EXPECT_EQ(log.posted[1].word1, 15);
    Reply(form.LanHandle(), 14, 0);
    EXPECT_EQ(record.hostAddr, "127.0.0.10");
    EXPECT_TRUE(form.sFeedback->text().endsWith(Text("EthernetAddressSettingSuccess")));

    form.rbChange->click();
    form.ecNetMask->setText(QStringLiteral("255.255.255.0"));
    form.ecGateWay->setText(QStringLiteral("10.0.0.1"));
    // An address no window could send to is not stored (read as octal, this
    // one would name 8.0.0.1).
    form.ecIPAddr->setText(QStringLiteral("010.0.0.1"));
    // The refused address leaves the record alone and the window open, and shows "ERROR : " with
    // the IPAddress text. A valid address is stored, mode included unchanged, and the dialog is
    // accepted and closes.
    form.btnChangeApply->click();
    EXPECT_EQ(boxes, QStringList{"ERROR : " + Text("IPAddress")});
    EXPECT_EQ(record.hostAddr, "127.0.0.10");
    EXPECT_TRUE(form.isVisible());
    boxes.clear();
    form.ecIPAddr->setText(QStringLiteral("10.0.0.7"));
    form.btnChangeApply->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(record.hostAddr, "10.0.0.7");
    EXPECT_EQ(record.mode, 1);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(DialogTest, IpManagementRecaptionsAtEveryShowingEthernetSettingsOnceOnly)
{
    // One language object is shared by both windows. After ReplaceLanguage, IP management takes
    // the new captions when next shown and drops its old report line. The Ethernet settings window
    // keeps the captions it was built with.
    NLanguage language(NLanguage::English, testsupport::LanguageDir());
    NETHERNETTYPE record;
    TIPSettingForm ip(language, [] { return std::vector<NkqFile*>{}; });
    TEthSettingForm eth(record, language, [] { return std::vector<NkqFile*>{}; });
    ip.show();
    const QString englishIp = ip.windowTitle();
    const QString englishEth = eth.windowTitle();
    // A poster that drops every packet lets the scan write a Feedback line without sending
    // anything.
    ip.Logic().SetPoster([](const KQP_Packet&) {});
    ip.btnScan->click();
    ASSERT_FALSE(ip.Feedback->text().isEmpty());
    ip.hide();
    ASSERT_TRUE(language.ReplaceLanguage(NLanguage::Spanish));
    ASSERT_NE(language.GetParam(QStringLiteral("mIPManagmentTools")), englishIp);
    ip.show();
    eth.show();
    EXPECT_EQ(ip.windowTitle(), language.GetParam(QStringLiteral("mIPManagmentTools")));
    EXPECT_EQ(ip.btnScan->text(), language.GetParam(QStringLiteral("Scanning")));
    EXPECT_EQ(ip.AssociatedList->itemData(0).toString(), "--- " + language.GetParam(QStringLiteral("DontChange")) + " ---");
    EXPECT_TRUE(ip.Feedback->text().isEmpty()) << "no report line left in the previous language";
    EXPECT_EQ(eth.windowTitle(), englishEth);
}

namespace {

void TypeInto(QLineEdit* edit, const QString& text)
{
    // Clearing and then typing key by key runs the field's own input handling, unlike setText.
    edit->clear();
    QTest::keyClicks(edit, text);
}

// The scan answer of a controller at 10.0.0.<last>, mask 255.255.255.0,
// gateway 10.0.0.1.
Bytes ControllerAt(std::uint8_t last)
{
    return DeviceInfoBytes({0x5E, 0x4D, 0x3C, 0x2B, 0x1A, last}, {10, 0, 0, last}, {255, 255, 255, 0}, {10, 0, 0, 1});
}

// Two screens of an Ethernet model: "eth.kq3" at 127.0.0.9 for the Ethernet
// settings window, "ip.kq3" at 10.0.0.50 for the controller IP management finds.
void AddTwoEthernetScreens(std::vector<std::unique_ptr<NkqFile>>& screens)
{
    screens.push_back(Screen("eth.kq3", 1, "127.0.0.9"));
    screens.push_back(Screen("ip.kq3", 1, "10.0.0.50", "255.255.255.0", "10.0.0.1"));
    for (auto& s : screens)
        s->type = 3;
}

// IP management scans, finds the controller at 10.0.0.50 and opens its row
// for a new address.
void FindTheControllerToReset(TIPSettingForm& ip)
{
    ip.btnScan->click();
    // An ASSERT here returns only from this helper, so each caller checks HasFatalFailure before
    // going on.
    DialogTest::Reply(ip.LanHandle(), 17, 0, ControllerAt(50));
    DialogTest::Reply(ip.LanHandle(), 17, 1);
    ASSERT_EQ(ip.listView->topLevelItemCount(), 1);
    ip.listView->setCurrentItem(ip.listView->topLevelItem(0));
    ip.IPAddrReSetting->click();
}

}  // namespace

// Shown again, IP management keeps the controllers found but has nothing
// armed: no row selected, neither check box ticked, the focus not on Setup,
// so that a key pressed at once sends nothing to a controller.
TEST_F(DialogTest, IpManagementOpensAgainWithNothingArmed)
{
    AddTwoEthernetScreens(screens);
    TIPSettingForm ip(English(), [this] { return ScreenList(); });
    ShowRecorded(ip);
    FindTheControllerToReset(ip);
    if (HasFatalFailure())
        return;
    ip.useMac->click();
    TypeInto(ip.editIPAddr, QStringLiteral("10.0.0.51"));
    ip.AssociatedList->setCurrentIndex(1);
    ip.btnSetting->setFocus();
    // Space on the focused Setup button sends exactly one set-address request, the state the
    // reopened window must not arm again.
    QTest::keyClick(ip.btnSetting, Qt::Key_Space);
    const auto setAddress = [this] {
        return std::count_if(log.posted.begin(), log.posted.end(), [](const Posted& p) { return p.command == 14; });
    };
    ASSERT_EQ(setAddress(), 1);
    ip.hide();

    ip.show();
    // The window must be active for focusWidget to report the form's focus.
    QApplication::setActiveWindow(&ip);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ip));
    EXPECT_EQ(ip.listView->topLevelItemCount(), 1) << "the controllers found stay until the next scan";
    EXPECT_TRUE(ip.listView->selectedItems().isEmpty());
    EXPECT_FALSE(ip.IPAddrReSetting->isChecked());
    EXPECT_FALSE(ip.useMac->isChecked());
    EXPECT_FALSE(ip.ipPanel->isEnabled());
    EXPECT_TRUE(ip.editIPAddr->text().isEmpty());
    EXPECT_EQ(ip.AssociatedList->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), ip.btnScan);
    // Space and Return go to whatever has focus, expected to be the scan button, and must post no
    // further command 14.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return})
        QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_EQ(setAddress(), 1) << "nothing sent again";
}

// A controller's MAC address and addresses, and the name of the screen it is
// linked to, read in their written order in the list of a right-to-left
// interface.
TEST_F(DialogTest, AddressesReadLeftToRightInARightToLeftWindow)
{
    const testsupport::RightToLeftInterface rtl;
    const QString name = QString::fromUtf8("صفحه-1.kq3");
    screens.push_back(Screen(name, 1, "10.0.0.5", "255.255.255.0", "10.0.0.1"));
    screens.back()->type = 3;
    TIPSettingForm ip(English(), [this] { return ScreenList(); });
    ShowRecorded(ip);
    ip.btnScan->click();
    Reply(ip.LanHandle(), 17, 0,
          DeviceInfoBytes({0xC1, 0x3E, 0xBD, 0xF5, 0x00, 0x60}, {10, 0, 0, 5}, {255, 255, 255, 0}, {10, 0, 0, 1}));
    Reply(ip.LanHandle(), 17, 1);
    ASSERT_EQ(ip.listView->topLevelItemCount(), 1);
    QTreeWidgetItem* row = ip.listView->topLevelItem(0);
    ASSERT_EQ(row->text(1), "60-00-F5-BD-3E-C1");
    ASSERT_TRUE(ip.isRightToLeft());
    // What a text looks like drawn in a paragraph of `direction`: its ink,
    // cut to the pixels drawn.
    const auto ink = [&](const QString& text, Qt::LayoutDirection direction) {
        // ink draws the text centred in a 400 by 40 white image and crops it to the box around
        // every non-white pixel. Two texts that give equal images therefore look alike on screen.
        QImage image(400, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(ip.listView->font());
        painter.setLayoutDirection(direction);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignVCenter | Qt::AlignHCenter, text);
        painter.end();
        QRect drawn;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    drawn |= QRect(x, y, 1, 1);
        return image.copy(drawn);
    };
    // For columns 1 to 4 the test uses the column's own delegate, or else the view's. The
    // delegate's text drawn right to left must look like the raw text drawn left to right, so
    // addresses keep their written order.
    for (int column = 1; column < 5; ++column) {
        SCOPED_TRACE(column);
        auto* delegate = qobject_cast<QStyledItemDelegate*>(ip.listView->itemDelegateForColumn(column));
        if (!delegate)
            delegate = qobject_cast<QStyledItemDelegate*>(ip.listView->itemDelegate());
        ASSERT_TRUE(delegate);
        const QString painted = delegate->displayText(row->data(column, Qt::DisplayRole), ip.listView->locale());
        EXPECT_TRUE(ink(painted, Qt::RightToLeft) == ink(row->text(column), Qt::LeftToRight))
            << row->text(column).toStdString() << " reads in another order";
    }
    ASSERT_EQ(row->text(0), name);
    QAbstractItemDelegate* shown = ip.listView->itemDelegateForColumn(0);
    auto* names = qobject_cast<QStyledItemDelegate*>(shown ? shown : ip.listView->itemDelegate());
    ASSERT_TRUE(names);
    // The name column's delegate text must still read as the file name, Arabic letters included.
    EXPECT_TRUE(testsupport::ReadsAsFileName(names->displayText(name, ip.listView->locale()), name));
    // The box of the screen linked to the selected controller shows the name
    // as written too, closed and in its list.
    ip.listView->setCurrentItem(row);
    ASSERT_EQ(ip.AssociatedList->currentIndex(), 1);
    EXPECT_TRUE(testsupport::ReadsAsFileName(ip.AssociatedList->currentText(), name))
        << ip.AssociatedList->currentText().toStdString();
    EXPECT_EQ(ip.AssociatedList->currentData().toString(), name);
}

// The controller's confirmation stores the addresses that were sent, not
// what the fields hold by then (the user may have typed on meanwhile).
TEST_F(DialogTest, AConfirmedAddressIsTheOneThatWasSent)
{
    AddTwoEthernetScreens(screens);

    NETHERNETTYPE& eth = screens[0]->ethernet;
    {
        TEthSettingForm form(eth, English(), [this] { return ScreenList(); });
        form.Logic().SetPoster(log.Poster());
        form.show();
        form.rbSetting->click();
        TypeInto(form.esIPAddr, QStringLiteral("10.0.0.8"));
        form.btnSettingApply->click();
        ASSERT_FALSE(log.posted.empty());
        TypeInto(form.esIPAddr, QStringLiteral("10.0.0.99"));
        Reply(form.LanHandle(), 14, 0);
        EXPECT_EQ(eth.hostAddr, "10.0.0.8");
    }

    TIPSettingForm ip(English(), [this] { return ScreenList(); });
    ShowRecorded(ip);
    FindTheControllerToReset(ip);
    if (HasFatalFailure())
        return;
    TypeInto(ip.editIPAddr, QStringLiteral("10.0.0.51"));
    // An empty boxes means the request was accepted. After it, the fields are changed again, yet
    // the confirmation stores the address and gateway that were sent.
    ip.btnSetting->click();
    EXPECT_TRUE(boxes.isEmpty());
    TypeInto(ip.editIPAddr, QStringLiteral("10.0.0.77"));
    TypeInto(ip.editGateWay, QStringLiteral("10.0.0.254"));
    Reply(ip.LanHandle(), 14, 0);
    EXPECT_EQ(ip.listView->topLevelItem(0)->text(2), "10.0.0.51");
    EXPECT_EQ(screens[1]->ethernet.hostAddr, "10.0.0.51");
    EXPECT_EQ(screens[1]->ethernet.routerAddr, "10.0.0.1");

    // A second confirmation with nothing sent since changes nothing.
    Reply(ip.LanHandle(), 14, 0);
    EXPECT_EQ(screens[1]->ethernet.hostAddr, "10.0.0.51");
}

// Blanks typed around an address are not part of it: the windows keep the
// address alone, so a later scan finds the screen that holds it. Screens
// saved with such blanks still match their controllers.
// Addresses typed on a Persian or Arabic keyboard, whose digits are not
// ASCII, are kept and sent in ASCII digits, in both windows that take them.
TEST_F(DialogTest, AddressesTypedInPersianDigitsAreKeptInAsciiDigits)
{
    AddTwoEthernetScreens(screens);
    // Each character is sent as a key press. The addresses mix Extended Arabic-Indic
    // (U+06F0–U+06F9), Arabic-Indic (U+0660–U+0669) and ASCII digits, and each window must store
    // them with ASCII digits only.
    const auto type = [](QLineEdit* field, const char16_t* text) {
        field->clear();
        testsupport::TypeKeys(field, QString::fromUtf16(text));
    };
    NETHERNETTYPE& eth = screens[0]->ethernet;
    TEthSettingForm form(eth, English(), [this] { return ScreenList(); });
    form.Logic().SetPoster(log.Poster());
    form.ShowMessage = [this](const QString& t) { boxes << t; };
    form.show();
    type(form.ecIPAddr, u"\u06F1\u06F0.\u06F0.\u06F0.\u06F7");
    type(form.ecNetMask, u"\u0662\u0665\u0665.\u0662\u0665\u0665.\u0662\u0665\u0665.\u0660");
    type(form.ecGateWay, u"1\u06F0.0.\u0660.\u06F1");
    form.btnChangeApply->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(eth.hostAddr, "10.0.0.7");
    EXPECT_EQ(eth.netMark, "255.255.255.0");
    EXPECT_EQ(eth.routerAddr, "10.0.0.1");

    // IP management: a found controller is given a new address.
    TIPSettingForm ip(English(), [this] { return ScreenList(); });
    ShowRecorded(ip);
    FindTheControllerToReset(ip);
    if (HasFatalFailure())
        return;
    type(ip.editIPAddr, u"\u06F1\u06F0.\u0660.\u06F0.\u06F5\u06F1");
    type(ip.editNetMask, u"\u06F2\u06F5\u06F5.\u06F2\u06F5\u06F5.\u06F2\u06F5\u06F5.\u06F0");
    type(ip.editGateWay, u"\u0661\u0660.0.0.\u0661");
    ip.btnSetting->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
    Reply(ip.LanHandle(), 14, 0);
    EXPECT_EQ(screens[1]->ethernet.hostAddr, "10.0.0.51");
    EXPECT_EQ(screens[1]->ethernet.netMark, "255.255.255.0");
    EXPECT_EQ(screens[1]->ethernet.routerAddr, "10.0.0.1");
}

TEST_F(DialogTest, AddressesTypedWithBlanksAreKeptWithoutThem)
{
    AddTwoEthernetScreens(screens);

    // Ethernet settings, change page, typed with blanks.
    NETHERNETTYPE& eth = screens[0]->ethernet;
    {
        TEthSettingForm form(eth, English(), [this] { return ScreenList(); });
        form.Logic().SetPoster(log.Poster());
        form.ShowMessage = [this](const QString& t) { boxes << t; };
        form.show();
        TypeInto(form.ecIPAddr, QStringLiteral(" 10.0.0.7 "));
        TypeInto(form.ecNetMask, QStringLiteral("255.255.255.0  "));
        TypeInto(form.ecGateWay, QStringLiteral("  10.0.0.1"));
        form.btnChangeApply->click();
        EXPECT_TRUE(boxes.isEmpty());
        EXPECT_EQ(eth.hostAddr, "10.0.0.7");
        EXPECT_EQ(eth.netMark, "255.255.255.0");
        EXPECT_EQ(eth.routerAddr, "10.0.0.1");
    }
    // Ethernet settings, setting page: the controller confirms the new address.
    {
        TEthSettingForm form(eth, English(), [this] { return ScreenList(); });
        form.Logic().SetPoster(log.Poster());
        form.show();
        form.rbSetting->click();
        TypeInto(form.esIPAddr, QStringLiteral("  10.0.0.8 "));
        form.btnSettingApply->click();
        ASSERT_FALSE(log.posted.empty());
        // Blanks typed around the new address are not sent, and the confirmed hostAddr has none.
        EXPECT_EQ(log.posted.back().command, 14u);
        Reply(form.LanHandle(), 14, 0);
        EXPECT_EQ(eth.hostAddr, "10.0.0.8");

        // A scan lists the controller against the screen that now holds its address.
        form.rbScan->click();
        form.btnScanScanning->click();
        Reply(form.LanHandle(), 17, 0, ControllerAt(8));
        ASSERT_EQ(form.listView->topLevelItemCount(), 1);
        EXPECT_EQ(form.listView->topLevelItem(0)->text(0), "eth.kq3");
    }

    // IP management: a found controller is given a new address typed with
    // blanks, and the associated screen takes it.
    TIPSettingForm ip(English(), [this] { return ScreenList(); });
    ShowRecorded(ip);
    FindTheControllerToReset(ip);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(ip.listView->topLevelItem(0)->text(0), "ip.kq3");
    TypeInto(ip.editIPAddr, QStringLiteral(" 10.0.0.51"));
    TypeInto(ip.editNetMask, QStringLiteral("255.255.255.0 "));
    TypeInto(ip.editGateWay, QStringLiteral(" 10.0.0.1 "));
    ip.btnSetting->click();
    EXPECT_TRUE(boxes.isEmpty());
    Reply(ip.LanHandle(), 14, 0);
    EXPECT_EQ(ip.listView->topLevelItem(0)->text(2), "10.0.0.51");
    EXPECT_EQ(screens[1]->ethernet.hostAddr, "10.0.0.51");
    EXPECT_EQ(screens[1]->ethernet.netMark, "255.255.255.0");
    EXPECT_EQ(screens[1]->ethernet.routerAddr, "10.0.0.1");
    // A new scan finds the controller at its new address and links it to ip.kq3 again.
    ip.btnScan->click();
    Reply(ip.LanHandle(), 17, 0, ControllerAt(51));
    Reply(ip.LanHandle(), 17, 1);
    ASSERT_EQ(ip.listView->topLevelItemCount(), 1);
    EXPECT_EQ(ip.listView->topLevelItem(0)->text(0), "ip.kq3");

    // A screen saved earlier with blanks around its addresses, reopened.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.kq3"));
    {
        auto old = Screen("old.kq3", 1, " 10.0.0.60 ", " 255.255.255.0", "10.0.0.1 ");
        old->type = 3;
        ASSERT_TRUE(old->SaveToFile(path));
    }
    QString error;
    // ip was built before this screen was added. Its getter calls ScreenList at scan time, so the
    // new screen is included.
    screens.push_back(NkqFile::Open(path, &error));
    ASSERT_TRUE(screens.back()) << error.toStdString();
    ASSERT_EQ(screens.back()->ethernet.hostAddr, " 10.0.0.60 ");
    ip.btnScan->click();
    Reply(ip.LanHandle(), 17, 0, ControllerAt(60));
    Reply(ip.LanHandle(), 17, 1);
    ASSERT_EQ(ip.listView->topLevelItemCount(), 1);
    EXPECT_EQ(ip.listView->topLevelItem(0)->text(0), "old.kq3");
}
