/*
 * Builds the IP management window's controls and hands every user action to a
 * network::IpManagement object, which holds the rows, edit texts, flags and report line. Each
 * handler makes the same round trip: ReadControls copies the edits, check boxes and chosen entry
 * into the logic, one logic method runs, and ShowState writes the logic's state back into the
 * controls. Reports from the LAN window take the same round trip through LanReport. Only a show
 * started by the program, not one from the window system, refreshes the captions and lets the
 * logic prepare before its state is shown.
 */
#include "comm/widgets/network/TIPSettingForm.h"

#include "comm/widgets/NoDefaultButton.h"

#include "document/NLanguage.h"
#include "ui/DigitFields.h"
#include "ui/DirectionMarks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The text lookup reads language_, which is constructed before logic_ because it is declared
// first; lan_ sends every LAN report to LanReport.
TIPSettingForm::TIPSettingForm(NLanguage& language, network::ScreenList screens, QWidget* parent)
    : QDialog(parent),
      language_(language),
      logic_(std::move(screens), [this](const QString& key) { return language_.GetParam(key); }),
      lan_(this, [this](const QString& t, TColor c, NStream* s) { LanReport(t, c, s); })
{
    commui::NoDefaultButton(*this);
    setObjectName(QStringLiteral("TIPSettingForm"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // The logic is given the handle of the LAN window, the same window whose reports reach
    // LanReport.
    logic_.SetWindow(lan_.Handle());
    // Message boxes use the window's title as their caption.
    ShowMessage = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };
    // ShowMessage is looked up at each call, so a replacement assigned after construction still
    // takes effect, and an empty function shows nothing.
    logic_.OnMessageBox = [this](const QString& text) {
        if (ShowMessage)
            ShowMessage(text);
    };

    listView = network::NewDeviceListView(this);
    // Pixel widths of the device list's first five columns, in column order.
    const int widths[] = {100, 120, 100, 100, 100};
    for (int i = 0; i < 5; ++i)
        listView->setColumnWidth(i, widths[i]);

    btnScan = new QPushButton(this);
    btnScan->setObjectName(QStringLiteral("btnScan"));
    Feedback = new QLabel(this);
    Feedback->setObjectName(QStringLiteral("Feedback"));
    Feedback->setAlignment(Qt::AlignCenter);
    Feedback->setAutoFillBackground(true);
    // The report label paints its own white background; without autoFillBackground the palette's
    // Window color would not be drawn.
    QPalette white = Feedback->palette();
    white.setColor(QPalette::Window, Qt::white);
    Feedback->setPalette(white);
    auto* scanRow = new QHBoxLayout;
    scanRow->addWidget(btnScan);
    scanRow->addWidget(Feedback, 1);

    AdvPanel1 = new QWidget(this);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    IPAddrReSetting = new QCheckBox(AdvPanel1);
    IPAddrReSetting->setObjectName(QStringLiteral("IPAddrReSetting"));
    ipPanel = new QWidget(AdvPanel1);
    ipPanel->setObjectName(QStringLiteral("ipPanel"));
    auto* form = new QFormLayout(ipPanel);
    ipLabel = new QLabel(ipPanel);
    editIPAddr = new QLineEdit(ipPanel);
    editIPAddr->setObjectName(QStringLiteral("editIPAddr"));
    maskLabel = new QLabel(ipPanel);
    editNetMask = new QLineEdit(ipPanel);
    editNetMask->setObjectName(QStringLiteral("editNetMask"));
    gatewayLabel = new QLabel(ipPanel);
    editGateWay = new QLineEdit(ipPanel);
    editGateWay->setObjectName(QStringLiteral("editGateWay"));
    // Each validator is parented to its edit, so it is deleted with it.
    for (QLineEdit* address : {editIPAddr, editNetMask, editGateWay})
        address->setValidator(new ui::AsciiDigitsValidator(address));
    useMac = new QCheckBox(ipPanel);
    useMac->setObjectName(QStringLiteral("useMac"));
    editMacAddr = new QLineEdit(ipPanel);
    editMacAddr->setObjectName(QStringLiteral("editMacAddr"));
    // The MAC edit cannot be typed in; its text only comes from the logic through ShowState, for
    // example after GetMacClick.
    editMacAddr->setReadOnly(true);
    GetMac = new QToolButton(ipPanel);
    GetMac->setObjectName(QStringLiteral("GetMac"));
    GetMac->setText(QStringLiteral("…"));
    auto* macRow = new QHBoxLayout;
    macRow->addWidget(editMacAddr, 1);
    macRow->addWidget(GetMac);
    form->addRow(ipLabel, editIPAddr);
    form->addRow(maskLabel, editNetMask);
    form->addRow(gatewayLabel, editGateWay);
    form->addRow(useMac, macRow);

    Label1 = new QLabel(AdvPanel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    AssociatedList = new QComboBox(AdvPanel1);
    AssociatedList->setObjectName(QStringLiteral("AssociatedList"));
    AssociatedList->setEditable(false);
    btnSetting = new QPushButton(AdvPanel1);
    btnSetting->setObjectName(QStringLiteral("btnSetting"));
    auto* panel = new QGridLayout(AdvPanel1);
    panel->addWidget(IPAddrReSetting, 0, 0, 1, 2);
    panel->addWidget(ipPanel, 1, 0, 1, 2);
    panel->addWidget(Label1, 2, 0);
    panel->addWidget(AssociatedList, 2, 1);
    panel->addWidget(btnSetting, 3, 1, Qt::AlignRight);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listView, 1);
    layout->addLayout(scanRow);
    layout->addWidget(AdvPanel1);
    resize(540, 480);

    connect(btnScan, &QPushButton::clicked, this, [this] { btnScanClick(); });
    connect(listView, &QTreeWidget::itemSelectionChanged, this, [this] { listViewClick(); });
    connect(IPAddrReSetting, &QCheckBox::clicked, this, [this] { IPAddrReSettingClick(); });
    connect(useMac, &QCheckBox::clicked, this, [this] { useMacClick(); });
    connect(GetMac, &QToolButton::clicked, this, [this] { GetMacClick(); });
    connect(btnSetting, &QPushButton::clicked, this, [this] { btnSettingClick(); });
    // activated fires only on a user's choice, so the setCurrentIndex call in ShowState does not
    // write back into the logic.
    connect(AssociatedList, &QComboBox::activated, this, [this](int index) { logic_.associatedIndex = index; });

    // Captions and the logic's first state are in place before the first showing.
    ApplyLanguage();
    ShowState();
}

void TIPSettingForm::ApplyLanguage()
{
    const auto GetParam = [this](const char* key) { return language_.GetParam(QString::fromLatin1(key)); };
    setWindowTitle(GetParam("mIPManagmentTools"));
    network::SetDeviceListHeaders(*listView, [this](const QString& key) { return language_.GetParam(key); });
    useMac->setText(GetParam("MACAddress"));
    ipLabel->setText(GetParam("IPAddress"));
    maskLabel->setText(GetParam("NetMark"));
    gatewayLabel->setText(GetParam("RouterAddress"));
    btnScan->setText(GetParam("Scanning"));
    btnSetting->setText(GetParam("Setting"));
    IPAddrReSetting->setText(GetParam("IPResetting"));
    Label1->setText(GetParam("Associated"));
}

void TIPSettingForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as a restore by the window system, keeps the current controls and
    // state.
    if (!event->spontaneous())
        FormShow();
}

void TIPSettingForm::FormShow()
{
    ApplyLanguage();
    // The logic sees the current edits before FormShow runs, so they are not lost when ShowState
    // writes them back.
    ReadControls();
    logic_.FormShow();
    // The last report line was written in the language of an earlier showing.
    if (shownLanguage_ && *shownLanguage_ != int(language_.Type()))
        logic_.feedback = {};
    // Recorded after the comparison, so the next showing compares against this one.
    shownLanguage_ = int(language_.Type());
    ShowState();
    // No row is current after showing, and typing starts at the scan button.
    listView->setCurrentItem(nullptr);
    btnScan->setFocus();
}

// The edits and check boxes the user may have changed.
void TIPSettingForm::ReadControls()
{
    logic_.editIPAddr = editIPAddr->text();
    logic_.editNetMask = editNetMask->text();
    logic_.editGateWay = editGateWay->text();
    logic_.editMacAddr = editMacAddr->text();
    logic_.reSetting = IPAddrReSetting->isChecked();
    logic_.useMac = useMac->isChecked();
    // currentIndex is -1 when the list is empty or nothing is chosen.
    logic_.associatedIndex = AssociatedList->currentIndex();
}

void TIPSettingForm::ShowState()
{
    network::ShowDeviceRows(listView, logic_.rows, logic_.selected);

    editIPAddr->setText(logic_.editIPAddr);
    editNetMask->setText(logic_.editNetMask);
    editGateWay->setText(logic_.editGateWay);
    editMacAddr->setText(logic_.editMacAddr);
    IPAddrReSetting->setChecked(logic_.reSetting);
    // The address fields only accept input while resetting is ticked; the MAC edit and its button
    // only while useMac is ticked.
    ipPanel->setEnabled(logic_.reSetting);
    useMac->setChecked(logic_.useMac);
    editMacAddr->setEnabled(logic_.useMac);
    GetMac->setEnabled(logic_.useMac);

    // Each entry shows its screen's name as written in either direction
    // ("صفحه-1.kq3", not "kq3.1-صفحه"); the item's data keeps the name.
    if (AssociatedList->count() != logic_.associatedList.size() ||
        [&] {
            // For example, three entries whose stored names equal the logic's three names cause no
            // rebuild, so clear() does not reset the user's current entry.
            for (int i = 0; i < AssociatedList->count(); ++i)
                if (AssociatedList->itemData(i).toString() != logic_.associatedList[i])
                    return true;
            return false;
        }()) {
        AssociatedList->clear();
        for (const QString& name : logic_.associatedList)
            AssociatedList->addItem(ui::IsolatedName(name), name);
    }
    // An index of -1 leaves no entry shown as current.
    AssociatedList->setCurrentIndex(logic_.associatedIndex);

    // While a scan runs, the settings panel and the scan button are disabled.
    AdvPanel1->setEnabled(!logic_.scanning);
    btnScan->setEnabled(!logic_.scanning);
    network::SetLabelColor(Feedback, logic_.feedback.color);
    Feedback->setText(logic_.feedback.text);
}

void TIPSettingForm::btnScanClick()
{
    // Reading the controls first matters in every handler: ShowState afterwards writes the logic's
    // copies back, and without this step text typed since the last round trip would be replaced.
    ReadControls();
    logic_.Scan();
    ShowState();
}

void TIPSettingForm::listViewClick()
{
    ReadControls();
    const auto selected = listView->selectedItems();
    // The index of the first selected top-level row, or -1 when the selection is empty.
    logic_.SelectRow(selected.isEmpty() ? -1 : listView->indexOfTopLevelItem(selected.front()));
    ShowState();
}

void TIPSettingForm::IPAddrReSettingClick()
{
    ReadControls();
    logic_.SetReSetting(IPAddrReSetting->isChecked());
    ShowState();
}

void TIPSettingForm::useMacClick()
{
    ReadControls();
    logic_.SetUseMac(useMac->isChecked());
    ShowState();
}

void TIPSettingForm::GetMacClick()
{
    ReadControls();
    logic_.GetMac();
    ShowState();
}

void TIPSettingForm::btnSettingClick()
{
    ReadControls();
    logic_.Setting();
    ShowState();
}

void TIPSettingForm::LanReport(const QString& text, TColor color, NStream* stream)
{
    // A report can arrive while the user is typing, so the controls are read before the logic
    // changes and ShowState rewrites them.
    ReadControls();
    logic_.LanReport(text, color, stream);
    ShowState();
}
