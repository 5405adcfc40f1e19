/*
 * Implements the Ethernet settings dialog on top of a logic object that holds the record, the
 * typed field values, the scanned rows and the feedback texts. Three radio buttons pick one of
 * three stacked pages: changing addresses, setting the controller, and scanning for controllers.
 * Each action copies the widgets into logic_ with ReadControls, calls logic_, and redraws from it
 * with ShowState; lanpost answers arrive through lan_ as LanReport and take the same path. logic_
 * answers through OnMessageBox, which uses ShowMessage, and through OnClose, which accepts the
 * dialog.
 */
#include "comm/widgets/network/TEthSettingForm.h"

#include "comm/widgets/NoDefaultButton.h"

#include "document/NLanguage.h"
#include "document/NkqFile.h"
#include "ui/DigitFields.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QLabel* HelpLabel(QWidget* parent, const char* name)
{
    // Help texts share this green, word-wrapped style, set through the palette's WindowText
    // colour.
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(0, 128, 0));
    label->setPalette(p);
    return label;
}

QLineEdit* Edit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // The validator is parented to the edit, so it is deleted with it.
    edit->setValidator(new ui::AsciiDigitsValidator(edit));
    return edit;
}

}  // namespace

TEthSettingForm::TEthSettingForm(NETHERNETTYPE& record, NLanguage& language, network::ScreenList screens,
                                 QWidget* parent)
    : QDialog(parent),
      language_(language),
      logic_(record, std::move(screens), [this](const QString& key) { return language_.GetParam(key); }),
      lan_(this, [this](const QString& t, TColor c, NStream* s) { LanReport(t, c, s); })
{
    commui::NoDefaultButton(*this);
    setObjectName(QStringLiteral("TEthSettingForm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    // logic_ is given the handle of lan_, whose callback is LanReport.
    logic_.SetWindow(lan_.Handle());
    ShowMessage = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };
    logic_.OnMessageBox = [this](const QString& text) {
        // ShowMessage may be cleared or replaced, so it is checked on every call.
        if (ShowMessage)
            ShowMessage(text);
    };
    // logic_ can end the dialog with an accepted result.
    logic_.OnClose = [this] { accept(); };

    rbChange = new QRadioButton(this);
    rbChange->setObjectName(QStringLiteral("rbChange"));
    rbChange->setChecked(true);
    rbSetting = new QRadioButton(this);
    rbSetting->setObjectName(QStringLiteral("rbSetting"));
    rbScan = new QRadioButton(this);
    rbScan->setObjectName(QStringLiteral("rbScan"));
    // Tag is the page index that rbChangeClick reads, so it must match the order the pages are
    // added: change 0, setting 1, scan 2.
    rbChange->setProperty("Tag", 0);
    rbSetting->setProperty("Tag", 1);
    rbScan->setProperty("Tag", 2);
    auto* top = new QHBoxLayout;
    for (QRadioButton* rb : {rbChange, rbSetting, rbScan}) {
        top->addWidget(rb);
        connect(rb, &QRadioButton::clicked, this, [this, rb] { rbChangeClick(rb); });
    }
    pages = new QStackedWidget(this);

    // change
    auto* change = new QWidget(pages);
    cLable = HelpLabel(change, "cLable");
    ecIPLabel = new QLabel(change);
    ecIPAddr = Edit(change, "ecIPAddr");
    ecMaskLabel = new QLabel(change);
    ecNetMask = Edit(change, "ecNetMask");
    ecGatewayLabel = new QLabel(change);
    ecGateWay = Edit(change, "ecGateWay");
    btnChangeApply = new QPushButton(QStringLiteral("确定"), change);
    btnChangeApply->setObjectName(QStringLiteral("btnChangeApply"));
    auto* changeForm = new QFormLayout;
    changeForm->addRow(ecIPLabel, ecIPAddr);
    changeForm->addRow(ecMaskLabel, ecNetMask);
    changeForm->addRow(ecGatewayLabel, ecGateWay);
    auto* changeLayout = new QVBoxLayout(change);
    changeLayout->addWidget(cLable);
    changeLayout->addLayout(changeForm);
    changeLayout->addWidget(btnChangeApply, 0, Qt::AlignRight);
    pages->addWidget(change);

    // setting
    auto* setting = new QWidget(pages);
    esIPLabel = new QLabel(setting);
    esIPAddr = Edit(setting, "esIPAddr");
    esMaskLabel = new QLabel(setting);
    esNetMask = Edit(setting, "esNetMask");
    esGatewayLabel = new QLabel(setting);
    esGateWay = Edit(setting, "esGateWay");
    useMac = new QCheckBox(setting);
    useMac->setObjectName(QStringLiteral("useMac"));
    esMacAddr = Edit(setting, "esMacAddr");
    // The MAC field cannot be typed into; it shows logic_.MacShown, which GetMACClick renews with
    // a random address.
    esMacAddr->setReadOnly(true);
    esGetMac = new QToolButton(setting);
    esGetMac->setObjectName(QStringLiteral("esGetMac"));
    esGetMac->setText(QStringLiteral("…"));
    Label4 = new QLabel(setting);
    Label4->setObjectName(QStringLiteral("Label4"));
    rbUDP = new QRadioButton(setting);
    rbUDP->setObjectName(QStringLiteral("rbUDP"));
    rbTCP = new QRadioButton(setting);
    rbTCP->setObjectName(QStringLiteral("rbTCP"));
    // TCP, captioned Multi, is the default; ReadControls sets logic_.udp only when the button
    // captioned Single is checked.
    rbTCP->setChecked(true);
    // The group makes the two transport buttons exclusive of each other.
    auto* transports = new QButtonGroup(setting);
    transports->addButton(rbUDP);
    transports->addButton(rbTCP);
    sLabel = HelpLabel(setting, "sLabel");
    btnSettingApply = new QPushButton(setting);
    btnSettingApply->setObjectName(QStringLiteral("btnSettingApply"));
    sFeedback = new QLabel(setting);
    sFeedback->setObjectName(QStringLiteral("sFeedback"));
    auto* macRow = new QHBoxLayout;
    macRow->addWidget(esMacAddr, 1);
    macRow->addWidget(esGetMac);
    auto* transportRow = new QHBoxLayout;
    transportRow->addWidget(rbUDP);
    transportRow->addWidget(rbTCP);
    auto* settingForm = new QFormLayout;
    settingForm->addRow(esIPLabel, esIPAddr);
    settingForm->addRow(esMaskLabel, esNetMask);
    settingForm->addRow(esGatewayLabel, esGateWay);
    settingForm->addRow(useMac, macRow);
    settingForm->addRow(Label4, transportRow);
    auto* settingLayout = new QVBoxLayout(setting);
    settingLayout->addLayout(settingForm);
    settingLayout->addWidget(sLabel);
    settingLayout->addWidget(btnSettingApply, 0, Qt::AlignRight);
    settingLayout->addWidget(sFeedback);
    pages->addWidget(setting);

    // scan
    auto* scan = new QWidget(pages);
    listView = network::NewDeviceListView(scan);
    // Column 1, the MAC address, keeps its default width.
    listView->setColumnWidth(0, 80);
    listView->setColumnWidth(2, 95);
    listView->setColumnWidth(3, 95);
    listView->setColumnWidth(4, 95);
    btnAssociated = new QPushButton(scan);
    btnAssociated->setObjectName(QStringLiteral("btnAssociated"));
    btnScanScanning = new QPushButton(scan);
    btnScanScanning->setObjectName(QStringLiteral("btnScanScanning"));
    scanFeedback = new QLabel(scan);
    scanFeedback->setObjectName(QStringLiteral("scanFeedback"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(scanFeedback, 1);
    buttons->addWidget(btnAssociated);
    buttons->addWidget(btnScanScanning);
    auto* scanLayout = new QVBoxLayout(scan);
    scanLayout->addWidget(listView, 1);
    scanLayout->addLayout(buttons);
    pages->addWidget(scan);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pages, 1);
    setFixedSize(494, 330);

    connect(useMac, &QCheckBox::clicked, this, [this] { useMacClick(); });
    connect(esGetMac, &QToolButton::clicked, this, [this] { GetMACClick(); });
    connect(btnChangeApply, &QPushButton::clicked, this, [this] { btnChangeApplyClick(); });
    connect(btnSettingApply, &QPushButton::clicked, this, [this] { btnSettingApplyClick(); });
    connect(btnScanScanning, &QPushButton::clicked, this, [this] { btnScanScanningClick(); });
    connect(btnAssociated, &QPushButton::clicked, this, [this] { btnAssociatedClick(); });
    connect(listView, &QTreeWidget::itemSelectionChanged, this, [this] {
        const auto items = listView->selectedItems();
        // ShowDeviceRows blocks this signal, so only the user's own selection changes
        // logic_.selected, which is -1 when nothing is selected.
        logic_.selected = items.isEmpty() ? -1 : listView->indexOfTopLevelItem(items.front());
    });

    // The change page and the setting page both start from the record's host, mask and router
    // addresses.
    const NETHERNETTYPE& r = logic_.Record();
    ecIPAddr->setText(r.hostAddr);
    esIPAddr->setText(r.hostAddr);
    ecNetMask->setText(r.netMark);
    esNetMask->setText(r.netMark);
    ecGateWay->setText(r.routerAddr);
    esGateWay->setText(r.routerAddr);
    // Fills the MAC field, list and feedback from logic_, then enables the MAC controls to match
    // the unchecked box, then sets all captions.
    ShowState();
    useMacClick();
    ApplyLanguage();
}

void TEthSettingForm::ApplyLanguage()
{
    const auto GetParam = [this](const char* key) { return language_.GetParam(QString::fromLatin1(key)); };
    // The title joins two looked-up words with a space.
    setWindowTitle(GetParam("Ethernet") + QStringLiteral(" ") + GetParam("Setting"));
    rbChange->setText(GetParam("Change"));
    rbSetting->setText(GetParam("Setting"));
    rbScan->setText(GetParam("Scanning"));
    for (QLabel* l : {ecIPLabel, esIPLabel})
        l->setText(GetParam("IPAddress"));
    for (QLabel* l : {ecMaskLabel, esMaskLabel})
        l->setText(GetParam("NetMark"));
    for (QLabel* l : {ecGatewayLabel, esGatewayLabel})
        l->setText(GetParam("RouterAddress"));
    // Headers are set after the column widths above, so only captions wider than those widths grow
    // a column.
    network::SetDeviceListHeaders(*listView, [this](const QString& key) { return language_.GetParam(key); });
    btnAssociated->setText(GetParam("Associated"));
    btnScanScanning->setText(GetParam("Scanning"));
    btnSettingApply->setText(GetParam("Setting"));
    useMac->setText(GetParam("MACAddress"));
    Label4->setText(GetParam("ScreenCount"));
    rbUDP->setText(GetParam("Single"));
    rbTCP->setText(GetParam("Multi"));
    cLable->setText(GetParam("EthSettingHelpA"));
    sLabel->setText(GetParam("EthSettingHelpB"));
}

void TEthSettingForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows made by the program reset the page; spontaneous ones from the window system, such
    // as restoring a minimised window, keep the current page.
    if (!event->spontaneous())
        FormShow();
}

void TEthSettingForm::FormShow()
{
    rbChange->setChecked(true);
    // setChecked does not emit clicked, so the page switch is called directly.
    rbChangeClick(rbChange);
}

void TEthSettingForm::rbChangeClick(QRadioButton* sender)
{
    // The index is stored in logic_ as well as shown in the stack.
    logic_.page = sender->property("Tag").toInt();
    pages->setCurrentIndex(logic_.page);
}

void TEthSettingForm::ReadControls()
{
    // Both pages' fields are copied whichever page is visible; the MAC is not, since its text
    // comes from logic_.
    logic_.ecIPAddr = ecIPAddr->text();
    logic_.ecNetMask = ecNetMask->text();
    logic_.ecGateWay = ecGateWay->text();
    logic_.esIPAddr = esIPAddr->text();
    logic_.esNetMask = esNetMask->text();
    logic_.esGateWay = esGateWay->text();
    logic_.useMac = useMac->isChecked();
    logic_.udp = rbUDP->isChecked();
}

void TEthSettingForm::ShowState()
{
    esMacAddr->setText(logic_.MacShown());
    network::ShowDeviceRows(listView, logic_.rows, logic_.selected);
    // The scan button stays disabled while logic_ reports a scan in progress.
    btnScanScanning->setEnabled(!logic_.scanning);
    network::SetLabelColor(sFeedback, logic_.sFeedback.color);
    sFeedback->setText(logic_.sFeedback.text);
    network::SetLabelColor(scanFeedback, logic_.scanFeedback.color);
    scanFeedback->setText(logic_.scanFeedback.text);
}

void TEthSettingForm::useMacClick()
{
    const bool on = useMac->isChecked();
    esMacAddr->setEnabled(on);
    esGetMac->setEnabled(on);
}

void TEthSettingForm::GetMACClick()
{
    logic_.NewRandomMac();
    ShowState();
}

void TEthSettingForm::btnChangeApplyClick()
{
    // No redraw follows: the change page has no feedback label of its own.
    ReadControls();
    logic_.ChangeApply();
}

void TEthSettingForm::btnSettingApplyClick()
{
    ReadControls();
    logic_.SettingApply();
    ShowState();
}

void TEthSettingForm::btnScanScanningClick()
{
    ReadControls();
    logic_.Scan();
    ShowState();
}

void TEthSettingForm::btnAssociatedClick()
{
    // Uses logic_.selected as set by the list's selection signal; the fields are not re-read.
    logic_.Associate();
}

void TEthSettingForm::LanReport(const QString& text, TColor color, NStream* stream)
{
    // The controls are read first, so logic_ handles the answer with the fields as currently
    // typed, and the view is redrawn afterwards.
    ReadControls();
    logic_.LanReport(text, color, stream);
    ShowState();
}
