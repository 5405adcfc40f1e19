// Enter in a field of a controller window stays in that field: it never
// clicks one of the window's buttons, so nothing is sent to the controller
// (neither over Ethernet nor over the serial link) and what the field shows
// stays as it was. Every window is shown offscreen and every line edit, spin
// box, combo box, date/time edit and list in it gets real key presses.
#include "tests/support/EventLoopWait.h"
#include "tests/support/PostedPackets.h"

#include "document/NCardType.h"
#include "comm/NCommBox.h"
#include "document/NLanguage.h"
#include "document/NSetting.h"
#include "document/NStream.h"
#include "document/NkqFile.h"
#include "display/pipeline/NCreateDataThread.h"
#include "tests/sim/serial/SerialControllerSim.h"
#include "comm/widgets/control/TLumiSettingForm.h"
#include "comm/widgets/control/TNCommSettingForm.h"
#include "comm/widgets/control/TTimingForm.h"
#include "comm/widgets/firmware/TcreateBinForm.h"
#include "comm/widgets/network/TEthSettingForm.h"
#include "comm/widgets/network/TIPSettingForm.h"
#include "comm/widgets/network/TTimeSettingForm.h"
#include "comm/widgets/send/TExportFileForm.h"
#include "comm/widgets/send/TMultipeSendForm.h"
#include "comm/widgets/wizard/TScreenSettingForm.h"
#include "tests/support/SourceTree.h"
#include "tests/support/TypedDigits.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSerialPort>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

namespace {

using testsupport::PostedPacket;

constexpr std::uint8_t kBothLinks = CardCommSerial | CardCommEthernet;

using testsupport::SourceDir;

// One screen on both links, a serial engine whose far end is the simulated
// controller, and a recorder in place of lanpost.
class Windows {
public:
    Windows()
    {
        settings = std::make_unique<NSetting>(AppPaths::ForProgramDir(temp.path()), QLocale(QLocale::English));
        settings->language = NLanguage::English;
        language = std::make_unique<NLanguage>(NLanguage::English, SourceDir() + QStringLiteral("/language"));
        box = std::make_unique<NCommBox>(&port);
        box->UseLanguage(language.get());
        box->SetPort(sim.SlavePath());
        box->SetBaudrate(57600);
        box->SetMakerMarkerPath(QStringLiteral("/nonexistent/qaro.bin"));
        box->OnMessageBox = [](const QString&) {};
        box->OnMainReport = [](const QString&, TColor) {};
        screen.type = 3;
        screen.ethernet.mode = 1;
        screen.ethernet.hostAddr = QStringLiteral("127.0.0.9");
        screen.lumiMode = 2;  // custom steps: the step times are in use
        screen.lumiUse0 = screen.lumiUse1 = screen.lumiUse2 = true;
    }

    void Record(const KQP_Packet& p) { posted.push_back(testsupport::CopyOf(p)); }
    std::function<NkqFile*()> Current()
    {
        return [this] { return &screen; };
    }
    std::vector<NkqFile*> Screens() { return {&screen}; }

    QTemporaryDir temp;
    SerialControllerSim sim;
    QSerialPort port;
    std::unique_ptr<NSetting> settings;
    std::unique_ptr<NLanguage> language;
    std::unique_ptr<NCommBox> box;
    NkqFile screen;
    NETHERNETTYPE ethRecord;
    NStream image{QByteArray(64, '\x11')};
    NCreateDataThread buildThread;
    std::vector<PostedPacket> posted;
    int portListings = 0;
};

struct WindowCase {
    const char* name;
    std::function<std::unique_ptr<QDialog>(Windows&)> make;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

const WindowCase kWindows[] = {
    {"Brightness",
     [](Windows& w) {
         auto d = std::make_unique<TLumiSettingForm>(*w.language, w.box.get(), w.Current());
         d->Link().SetPoster([&w](const KQP_Packet& p) { w.Record(p); });
         d->Link().SetCommFlagsSource([](const NkqFile&) { return kBothLinks; });
         return d;
     }},
    {"TimedSwitching",
     [](Windows& w) {
         auto d = std::make_unique<TTimingForm>(*w.language, w.box.get(), w.Current());
         d->Link().SetPoster([&w](const KQP_Packet& p) { w.Record(p); });
         d->Link().SetCommFlagsSource([](const NkqFile&) { return kBothLinks; });
         return d;
     }},
    {"CommunicationSettings",
     [](Windows& w) {
         auto d = std::make_unique<TNCommSettingForm>(*w.settings, *w.language, w.box.get(), w.Current(), nullptr,
                                                      [&w] {
                                                          ++w.portListings;
                                                          return QStringList{w.sim.SlavePath()};
                                                      });
         d->SetCommFlagsSource([](const NkqFile&) { return kBothLinks; });
         return d;
     }},
    {"ControllerClock",
     [](Windows& w) {
         auto d = std::make_unique<TTimeSettingForm>(*w.language, w.box.get(), w.Current());
         d->Logic().SetPoster([&w](const KQP_Packet& p) { w.Record(p); });
         d->Logic().SetCommFlagsSource([](const NkqFile&) { return kBothLinks; });
         return d;
     }},
    {"IpManagement",
     [](Windows& w) {
         auto d = std::make_unique<TIPSettingForm>(*w.language, [&w] { return w.Screens(); });
         d->Logic().SetPoster([&w](const KQP_Packet& p) { w.Record(p); });
         d->ShowMessage = [](const QString&) {};
         return d;
     }},
    {"EthernetSettings",
     [](Windows& w) {
         auto d = std::make_unique<TEthSettingForm>(w.ethRecord, *w.language, [&w] { return w.Screens(); });
         d->Logic().SetPoster([&w](const KQP_Packet& p) { w.Record(p); });
         d->ShowMessage = [](const QString&) {};
         return d;
     }},
    {"ScreenWizard",
     [](Windows& w) -> std::unique_ptr<QDialog> {
         ScreenWizardLinks links{w.box.get(),
                                 [&w](const KQP_Packet* p) {
                                     w.Record(*p);
                                     return std::int32_t(0);
                                 },
                                 w.Current()};
         return std::make_unique<TScreenSettingForm>(w.screen, *w.settings, *w.language, links);
     }},
    {"UsbExport",
     [](Windows& w) {
         sending::ExportServices services;
         services.language = w.language.get();
         services.scratchDir = w.temp.path() + QStringLiteral("/");
         services.mounts = [] { return std::vector<sending::MountedVolume>{}; };
         services.sysfsRoot = w.temp.path() + QStringLiteral("/sys");
         auto d = std::make_unique<TExportFileForm>(w.image, *w.settings, *w.language, nullptr, services);
         d->showBalloon = [](const QString&) {};
         d->showMessage = [](const QString&, const QString&, bool) {};
         return d;
     }},
    {"MultiSend",
     [](Windows& w) {
         return std::make_unique<TMultipeSendForm>(
             *w.settings, *w.language, w.buildThread, [] { return std::vector<sending::MultiSendScreen>{}; }, nullptr,
             [&w](const KQP_Packet& p) { w.Record(p); });
     }},
    {"FirmwarePacker",
     [](Windows&) {
         auto d = std::make_unique<TcreateBinForm>();
         d->showMessage = [](const QString&) {};
         return d;
     }},
};

// The fields a user types into or moves in with the keys. The line edits
// inside combo and spin boxes belong to those boxes; a combo box's drop-down
// list is a window of its own.
std::vector<QWidget*> Inputs(QDialog& dialog)
{
    std::vector<QWidget*> out;
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        const bool owned = qobject_cast<QComboBox*>(w->parentWidget()) ||
                           qobject_cast<QAbstractSpinBox*>(w->parentWidget());
        if (w->window() != &dialog)
            continue;
        if ((qobject_cast<QLineEdit*>(w) && !owned) || qobject_cast<QAbstractSpinBox*>(w) ||
            qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w))
            out.push_back(w);
    }
    return out;
}

// Brings the page holding `w` to the front and enables `w` and what holds it,
// as the user would by choosing the tab or the mode that uses the field.
void Reach(QWidget* w, QDialog& dialog)
{
    for (QWidget* child = w; child && child != &dialog; child = child->parentWidget()) {
        child->setEnabled(true);
        auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget());
        if (!stack)
            continue;
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            tabs->setCurrentWidget(child);
        else
            stack->setCurrentWidget(child);
    }
}

QString Shown(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
        return s->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return QString::number(c->currentIndex()) + QLatin1Char(':') + c->currentText();
    if (auto* v = qobject_cast<QAbstractItemView*>(w))
        return QString::number(v->currentIndex().row()) + QLatin1Char('/') +
               QString::number(v->model() ? v->model()->rowCount() : 0);
    return {};
}

class EnterInField : public ::testing::TestWithParam<WindowCase> {};

TEST_P(EnterInField, ClicksNoButtonAndSendsNothing)
{
    Windows w;
    ASSERT_TRUE(w.sim.Ok());
    ASSERT_TRUE(w.box->SetActive(true));
    std::unique_ptr<QDialog> dialog = GetParam().make(w);

    QStringList clicked;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        QObject::connect(b, &QPushButton::clicked, dialog.get(),
                         [&clicked, b] { clicked << (b->objectName().isEmpty() ? b->text() : b->objectName()); });
    // A button that opens a window of its own (file dialog, message box)
    // would stop the test: close such windows and note them.
    QStringList opened;
    QTimer modalGuard;
    QObject::connect(&modalGuard, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != dialog.get()) {
            opened << modal->metaObject()->className();
            modal->close();
        }
    });
    modalGuard.start(20);

    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    testsupport::RunFor(20);

    const std::vector<QWidget*> inputs = Inputs(*dialog);
    ASSERT_FALSE(inputs.empty());
    for (QWidget* input : inputs) {
        if (input->isHidden())
            continue;  // kept hidden by design
        SCOPED_TRACE(input->objectName().toStdString() + " (" + input->metaObject()->className() + ")");
        Reach(input, *dialog);
        input->setFocus();
        const QPointer<QWidget> target = QApplication::focusWidget();
        ASSERT_TRUE(target && (target == input || input->isAncestorOf(target)));
        const std::size_t postedBefore = w.posted.size();
        const std::size_t serialBefore = w.sim.Requests().size();
        const int listingsBefore = w.portListings;
        const QString before = Shown(input);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            if (!target || !target->hasFocus()) {
                ADD_FAILURE() << "the field lost the focus";
                break;
            }
            QTest::keyClick(target, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            testsupport::RunFor(30);
        }
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(clicked.isEmpty()) << "clicked: " << clicked.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(opened.isEmpty()) << "opened: " << opened.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(w.posted.size(), postedBefore);
        EXPECT_EQ(w.sim.Requests().size(), serialBefore);
        EXPECT_EQ(w.portListings, listingsBefore);
        EXPECT_EQ(Shown(input).toStdString(), before.toStdString());
        clicked.clear();
        opened.clear();
        if (!dialog->isVisible()) {
            dialog->show();
            QApplication::setActiveWindow(dialog.get());
        }
    }
    modalGuard.stop();
    dialog->hide();
}

INSTANTIATE_TEST_SUITE_P(ControllerWindows, EnterInField, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

// The port box takes a typed device name; Enter after typing one keeps it
// as typed and neither opens it nor lists again (typing another name has
// already closed the open port, as choosing one from the list does).
TEST(EnterInPortBox, KeepsTheTypedNameAndTouchesNoPort)
{
    Windows w;
    ASSERT_TRUE(w.sim.Ok());
    ASSERT_TRUE(w.box->SetActive(true));
    const auto comm = std::find_if(std::begin(kWindows), std::end(kWindows), [](const WindowCase& c) {
        return std::string_view(c.name) == "CommunicationSettings";
    });
    ASSERT_NE(comm, std::end(kWindows));
    std::unique_ptr<QDialog> made = comm->make(w);
    auto& form = static_cast<TNCommSettingForm&>(*made);
    QStringList clicked;
    for (QPushButton* b : form.findChildren<QPushButton*>())
        QObject::connect(b, &QPushButton::clicked, &form, [&clicked, b] { clicked << b->objectName(); });
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.PageControl1->setCurrentIndex(0);
    const int listings = w.portListings;
    const QString typed = QStringLiteral("/dev/serial/by-id/usb-adapter-port0");
    form.CommPort->setFocus();
    QTest::keyClick(form.CommPort, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form.CommPort, typed);
    // Typing another name has closed the open port, as choosing one does;
    // Enter then changes nothing about the port.
    const bool activeBefore = w.box->GetActive();
    const QString portBefore = w.box->GetPort();
    const QString captionBefore = form.CommActive->text();
    EXPECT_FALSE(activeBefore);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(QApplication::focusWidget(), key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        testsupport::RunFor(30);
    }
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(clicked.isEmpty()) << clicked.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(form.CommPort->currentText(), typed);
    EXPECT_EQ(form.CommPort->count(), 1) << "typing adds no item";
    EXPECT_EQ(w.portListings, listings);
    EXPECT_EQ(w.box->GetActive(), activeBefore);
    EXPECT_EQ(w.box->GetPort(), portBefore);
    EXPECT_EQ(w.box->GetPort(), w.sim.SlavePath()) << "the typed name is not opened by Enter";
    EXPECT_EQ(form.CommActive->text(), captionBefore);
    EXPECT_TRUE(w.sim.Requests().empty());
    form.hide();
}

// Enter in the wizard's size fields still does what leaving them does:
// model 11 allows at most 64 rows and 49152 pixels.
TEST(EnterInWizardSize, ClampsTheTypedSizeAndAsksNothing)
{
    Windows w;
    ASSERT_TRUE(w.sim.Ok());
    ASSERT_TRUE(w.box->SetActive(true));
    w.screen.type = 11;
    w.screen.width = 256;
    w.screen.height = 32;
    const auto wizard = std::find_if(std::begin(kWindows), std::end(kWindows),
                                     [](const WindowCase& c) { return std::string_view(c.name) == "ScreenWizard"; });
    ASSERT_NE(wizard, std::end(kWindows));
    std::unique_ptr<QDialog> made = wizard->make(w);
    auto& form = static_cast<TScreenSettingForm&>(*made);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.PageControl1->setCurrentWidget(form.TabSheet1);

    const struct {
        QLineEdit* field;
        const char* typed;
        const char* shown;
    } cases[] = {{form.sHeight, "100", "64"}, {form.sWidth, "5000", "768"}, {form.sWidth, "20", "16"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        c.field->setFocus();
        c.field->selectAll();
        QTest::keyClicks(c.field, QLatin1String(c.typed));
        QTest::keyClick(c.field, Qt::Key_Return);
        testsupport::RunFor(30);
        EXPECT_EQ(c.field->text().toStdString(), c.shown);
        EXPECT_TRUE(c.field->hasFocus());
    }
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(w.posted.empty());
    EXPECT_TRUE(w.sim.Requests().empty());
}

}  // namespace

namespace {

// Enter and the keypad's Enter on a button that has the focus press it, once
// each, on every page of every controller window (the wizard's Next, OK in
// the network windows ...), while Enter in a field above presses nothing.
class EnterOnButton : public ::testing::TestWithParam<WindowCase> {};

TEST_P(EnterOnButton, PressesTheFocusedButton)
{
    Windows w;
    ASSERT_TRUE(w.sim.Ok());
    ASSERT_TRUE(w.box->SetActive(true));
    std::unique_ptr<QDialog> dialog = GetParam().make(w);
    QTimer modalGuard;
    QObject::connect(&modalGuard, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != dialog.get())
            modal->close();
    });
    modalGuard.start(20);
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));

    int tried = 0;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->isHidden() || button->window() != dialog.get())
            continue;
        SCOPED_TRACE(button->objectName().toStdString() + " \"" + button->text().toStdString() + "\"");
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            if (!dialog->isVisible()) {
                dialog->show();
                QApplication::setActiveWindow(dialog.get());
                ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
            }
            Reach(button, *dialog);
            button->setFocus();
            if (!button->hasFocus())
                break;  // a button that never takes the focus
            int clicks = 0;
            const QMetaObject::Connection counting =
                QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
            QTest::keyClick(button, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            testsupport::RunFor(30);
            QObject::disconnect(counting);
            EXPECT_EQ(clicks, 1);
            ++tried;
        }
    }
    EXPECT_GT(tried, 0);
    modalGuard.stop();
    dialog->hide();
}

INSTANTIATE_TEST_SUITE_P(ControllerWindows, EnterOnButton, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

}  // namespace

namespace {

std::unique_ptr<TScreenSettingForm> ShownWizard(Windows& w)
{
    const auto wizard = std::find_if(std::begin(kWindows), std::end(kWindows),
                                     [](const WindowCase& c) { return std::string_view(c.name) == "ScreenWizard"; });
    std::unique_ptr<QDialog> made = wizard->make(w);
    std::unique_ptr<TScreenSettingForm> form(static_cast<TScreenSettingForm*>(made.release()));
    form->show();
    QApplication::setActiveWindow(form.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return form;
}

// Tab on the wizard's basic page goes as the eye reads: row by row, each
// label's field left before right, then the page's buttons.
TEST(WizardKeys, TabFollowsTheBasicPageRowByRow)
{
    Windows w;
    ASSERT_TRUE(w.sim.Ok());
    std::unique_ptr<TScreenSettingForm> form = ShownWizard(w);
    form->PageControl1->setCurrentWidget(form->TabSheet1);
    form->sWidth->setFocus(Qt::TabFocusReason);
    QStringList order{form->sWidth->objectName()};
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || now == form->sWidth)
            break;
        order << now->objectName();
    }
    const QStringList expected{"sWidth", "sHeight", "sColor", "sDataPola", "sOE", "sScan", "sUse138", "sBasicNext"};
    qsizetype last = -1;
    for (const QString& name : expected) {
        const qsizetype at = order.indexOf(name);
        EXPECT_GT(at, last) << name.toStdString() << " in " << order.join(QStringLiteral(" -> ")).toStdString();
        last = std::max(last, at);
    }
}

// The wizard opens with the keyboard on its pages: Enter right away asks
// the controller for nothing.
TEST(WizardKeys, EnterAtOpeningSendsNothing)
{
    Windows w;
    ASSERT_TRUE(w.sim.Ok());
    ASSERT_TRUE(w.box->SetActive(true));
    std::unique_ptr<TScreenSettingForm> form = ShownWizard(w);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_NE(focus, form->sReadBack);
    QTest::keyClick(focus, Qt::Key_Return);
    testsupport::RunFor(50);
    EXPECT_TRUE(w.posted.empty());
    EXPECT_TRUE(w.sim.Requests().empty());
}

// How many pixels of `w` are plainly green.
int GreenPixels(QWidget* w)
{
    const QImage image = w->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.green() > c.red() + 60 && c.green() > c.blue() + 60;
        }
    return n;
}

// The screen's width and height take the digits a Persian or Arabic keyboard
// types, and the size they read is the size the screen gets.
TEST(WizardKeys, SizesTakePersianAndArabicIndicDigits)
{
    Windows w;
    ASSERT_TRUE(w.sim.Ok());
    std::unique_ptr<TScreenSettingForm> form = ShownWizard(w);
    form->PageControl1->setCurrentWidget(form->TabSheet1);
    for (QLineEdit* field : {form->sWidth, form->sHeight})
        testsupport::ExpectTypedDigitsShown(field);
    // Leaving the field hands the number to the screen, which keeps it.
    form->sWidth->setFocus();
    form->sWidth->clear();
    testsupport::TypeKeys(form->sWidth, QString::fromUtf16(u"\u06F2\u06F5\u06F6"));
    QTest::keyClick(form->sWidth, Qt::Key_Tab);
    EXPECT_EQ(form->sWidth->text(), QStringLiteral("256"));
    ASSERT_EQ(QApplication::focusWidget(), form->sHeight);
    form->sHeight->selectAll();
    testsupport::TypeKeys(form->sHeight, QString::fromUtf16(u"\u0663\u0662"));

    // The advanced page's delay, a spin box, takes them too.
    form->PageControl1->setCurrentWidget(form->TabSheet2);
    if (!form->sOEDelay->isEnabled())
        form->sAdvancedUseDefault->click();
    ASSERT_TRUE(form->sOEDelay->isEnabled());
    form->sOEDelay->selectAll();
    testsupport::TypeKeys(form->sOEDelay, QString::fromUtf16(u"\u06F1\u0662\u06F3"));
    EXPECT_EQ(form->sOEDelay->value(), 123);

    // Finish: the screen gets the typed size.
    form->sAdvancedFinsh->click();
    EXPECT_EQ(w.screen.width, 256u);
    EXPECT_EQ(w.screen.height, 32u);
}

// The green captions of the advanced page grey out with their controls.
TEST(WizardKeys, DisabledGreenCaptionsLookDisabled)
{
    Windows w;
    ASSERT_TRUE(w.sim.Ok());
    std::unique_ptr<TScreenSettingForm> form = ShownWizard(w);
    form->PageControl1->setCurrentWidget(form->TabSheet2);
    QTest::qWait(20);
    for (QWidget* caption : {static_cast<QWidget*>(form->sOptimizeLabel),
                             static_cast<QWidget*>(form->sAdvancedUseDefault)}) {
        SCOPED_TRACE(caption->objectName().toStdString());
        caption->setEnabled(true);
        EXPECT_GT(GreenPixels(caption), 0);
        caption->setEnabled(false);
        EXPECT_EQ(GreenPixels(caption), 0);
    }
}

}  // namespace
