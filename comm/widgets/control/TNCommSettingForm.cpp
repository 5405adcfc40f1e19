/*
 * Builds and drives the communication settings window: a stacked widget whose page 0 holds the
 * serial tabs (port, bit rate, detection, controller rate, packet size) and whose page 1 holds the
 * Ethernet mode choice. FormShow points the engine's OnReport at CommReport, picks the page from
 * the current screen's communication flags and loads that screen's Ethernet record; FormClose
 * unhooks the engine, stores the packet size and forgets the screen. Opening a port always goes
 * through OpenPort, which checks the typed name, restores the previous port on failure and saves
 * port and rate only on success. Engine reports reach CommReport, which classifies them to end a
 * detection or follow the controller's rate before showing the line.
 */
#include "comm/widgets/control/TNCommSettingForm.h"

#include "comm/control/CommSettingRules.h"
#include "document/NCardType.h"
#include "comm/control/ControllerSearch.h"
#include "comm/NCommBox.h"
#include "document/NLanguage.h"
#include "document/NSetting.h"
#include "document/NkqFile.h"
#include "comm/control/ReportLine.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

// An empty listPorts falls back to control::SystemSerialPorts, so the ListPorts call at the end of
// construction always has a lister.
TNCommSettingForm::TNCommSettingForm(NSetting& settings, NLanguage& language, NCommBox* box,
                                     control::CurrentFileGetter currentFile, QWidget* parent, PortLister listPorts)
    : ShowCloseDialog(parent),
      settings_(settings),
      language_(language),
      box_(box),
      currentFile_(std::move(currentFile)),
      listPorts_(listPorts ? std::move(listPorts) : PortLister(&control::SystemSerialPorts))
{
    setObjectName(QStringLiteral("TNCommSettingForm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Page 0: serial.
    serialTabs = new QTabWidget(PageControl1);
    basicSetting = new QWidget;
    basicSetting->setObjectName(QStringLiteral("basicSetting"));
    advancedSetting = new QWidget;
    advancedSetting->setObjectName(QStringLiteral("advancedSetting"));
    // Tab titles stay empty until ApplyLanguage sets them by index: 0 is the basic tab, 1 the
    // advanced one.
    serialTabs->addTab(basicSetting, QString());
    serialTabs->addTab(advancedSetting, QString());

    auto* basic = new QGridLayout(basicSetting);
    CommPortLabel = new QLabel(basicSetting);
    CommPort = new QComboBox(basicSetting);
    CommPort->setObjectName(QStringLiteral("CommPort"));
    // A device the listing misses can be typed; it is checked when opened.
    // Typing never adds an item or completes to a listed name.
    CommPort->setEditable(true);
    CommPort->setInsertPolicy(QComboBox::NoInsert);
    CommPort->setCompleter(nullptr);
    // Wide enough for a typed path such as /dev/serial/by-id/usb-...
    CommPort->setMinimumContentsLength(24);
    CommPort->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    SearchPort = new QPushButton(basicSetting);
    SearchPort->setObjectName(QStringLiteral("SearchPort"));
    CommActive = new QPushButton(basicSetting);
    CommActive->setObjectName(QStringLiteral("CommActive"));
    BaudrateLabel = new QLabel(basicSetting);
    Baudrate = new QLineEdit(basicSetting);
    Baudrate->setObjectName(QStringLiteral("Baudrate"));
    // The rate is never typed: ApplyLanguage and CommReport write it from the engine, and OpenPort
    // reads this text back into the engine's rate.
    Baudrate->setReadOnly(true);
    Detection = new QPushButton(basicSetting);
    Detection->setObjectName(QStringLiteral("Detection"));
    alterBaudrate = new QPushButton(basicSetting);
    alterBaudrate->setObjectName(QStringLiteral("alterBaudrate"));
    AdvGroupBox2 = new QGroupBox(basicSetting);
    AdvGroupBox2->setObjectName(QStringLiteral("AdvGroupBox2"));
    BaudrateList = new QComboBox(AdvGroupBox2);
    BaudrateList->setObjectName(QStringLiteral("BaudrateList"));
    // Items and starting index come from the rules; BaudrateSettingClick sends the chosen index,
    // not a rate.
    BaudrateList->addItems(control::DeviceRateItems());
    BaudrateList->setCurrentIndex(control::kDefaultDeviceRateIndex);
    BaudrateSetting = new QPushButton(AdvGroupBox2);
    BaudrateSetting->setObjectName(QStringLiteral("BaudrateSetting"));
    auto* adv = new QHBoxLayout(AdvGroupBox2);
    adv->addWidget(BaudrateList);
    adv->addWidget(BaudrateSetting);
    feedback = new QLabel(basicSetting);
    feedback->setObjectName(QStringLiteral("feedback"));
    feedback->setAlignment(Qt::AlignCenter);
    basic->addWidget(CommPortLabel, 0, 0);
    basic->addWidget(CommPort, 0, 1);
    basic->addWidget(SearchPort, 0, 2);
    basic->addWidget(CommActive, 0, 3);
    basic->addWidget(BaudrateLabel, 1, 0);
    basic->addWidget(Baudrate, 1, 1);
    basic->addWidget(Detection, 1, 2);
    basic->addWidget(alterBaudrate, 1, 3);
    basic->addWidget(AdvGroupBox2, 2, 0, 1, 4);
    basic->addWidget(feedback, 3, 0, 1, 4);

    auto* advanced = new QHBoxLayout(advancedSetting);
    packetSizeLabel = new QLabel(advancedSetting);
    packetSize = new QSlider(Qt::Horizontal, advancedSetting);
    packetSize->setObjectName(QStringLiteral("packetSize"));
    // The slider is loaded from the settings in ApplyLanguage and written back to them in
    // FormClose.
    packetSize->setRange(NSetting::kMinPacketSize, NSetting::kMaxPacketSize);
    packetSize->setTickInterval(64);
    packetSize->setTickPosition(QSlider::TicksBelow);
    packetSize->setPageStep(8);
    packetSizeValue = new QLabel(advancedSetting);
    // ApplyLanguage also sets the number directly, because setValue with the slider's current
    // value emits no valueChanged.
    connect(packetSize, &QSlider::valueChanged, this, [this](int v) { packetSizeValue->setNum(v); });
    advanced->addWidget(packetSizeLabel);
    advanced->addWidget(packetSize, 1);
    advanced->addWidget(packetSizeValue);
    PageControl1->addWidget(serialTabs);

    // Page 1: Ethernet.
    auto* ethernetPage = new QWidget(PageControl1);
    auto* eth = new QVBoxLayout(ethernetPage);
    simplifyBox = new QRadioButton(ethernetPage);
    simplifyBox->setObjectName(QStringLiteral("simplifyBox"));
    CustomizeBox = new QRadioButton(ethernetPage);
    CustomizeBox->setObjectName(QStringLiteral("CustomizeBox"));
    // The button ids 0 and 1 are the values simplifyBoxClick writes into the screen's
    // ethernet.mode; idClicked fires only on a user click, so ShowEthernetMode's setChecked does
    // not loop back here.
    auto* modes = new QButtonGroup(this);
    modes->addButton(simplifyBox, 0);
    modes->addButton(CustomizeBox, 1);
    connect(modes, &QButtonGroup::idClicked, this, [this](int tag) { simplifyBoxClick(tag); });
    auto* radios = new QHBoxLayout;
    radios->addWidget(simplifyBox);
    radios->addWidget(CustomizeBox);
    eth->addLayout(radios);
    ethernetPages = new QStackedWidget(ethernetPage);
    // Index 0 of ethernetPages is this text and index 1 the address row, the order
    // ShowEthernetMode switches by.
    SimplifyInfo = new QLabel(ethernetPages);
    SimplifyInfo->setObjectName(QStringLiteral("SimplifyInfo"));
    SimplifyInfo->setWordWrap(true);
    ethernetPages->addWidget(SimplifyInfo);
    auto* customize = new QWidget(ethernetPages);
    customize->setObjectName(QStringLiteral("Customize"));
    auto* cust = new QHBoxLayout(customize);
    HostAddrLabel = new QLabel(customize);
    HostAddr = new QLineEdit(customize);
    HostAddr->setObjectName(QStringLiteral("HostAddr"));
    // The address is only shown here; EthSettingClick refreshes it from the record the opener
    // edits.
    HostAddr->setEnabled(false);
    EthSetting = new QPushButton(customize);
    EthSetting->setObjectName(QStringLiteral("EthSetting"));
    // Enabled only once SetEthernetSettingsOpener is given a non-empty opener.
    EthSetting->setEnabled(false);
    cust->addWidget(HostAddrLabel);
    cust->addWidget(HostAddr, 1);
    cust->addWidget(EthSetting);
    ethernetPages->addWidget(customize);
    eth->addWidget(ethernetPages, 1);
    PageControl1->addWidget(ethernetPage);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);

    connect(SearchPort, &QPushButton::clicked, this, [this] { SearchPortClick(); });
    connect(CommActive, &QPushButton::clicked, this, [this] { CommActiveClick(); });
    // Picking another item closes an open port; CommPortChange never opens the new one.
    connect(CommPort, &QComboBox::activated, this, [this] { CommPortChange(); });
    // A name typed over the open port's is another port chosen as well.
    connect(CommPort->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& typed) {
        // Typing exactly the open port's name, spaces trimmed, leaves it open.
        if (box_ && typed.trimmed() != box_->GetPort())
            CommPortChange();
    });
    connect(Detection, &QPushButton::clicked, this, [this] { DetectionClick(); });
    connect(alterBaudrate, &QPushButton::clicked, this, [this] { alterBaudrateClick(); });
    connect(BaudrateSetting, &QPushButton::clicked, this, [this] { BaudrateSettingClick(); });
    connect(EthSetting, &QPushButton::clicked, this, [this] { EthSettingClick(); });

    // Listing happens once here and again only on Search; FormShow just redraws the box from this
    // listing.
    ListPorts();
}

TNCommSettingForm::~TNCommSettingForm()
{
    // FormClose has already unhooked the engine and cleared shown_, so only a window destroyed
    // while shown still needs this.
    if (shown_ && box_) {
        box_->OnReport = nullptr;
        box_->OnProgress = nullptr;
    }
}

void TNCommSettingForm::SetEthernetSettingsOpener(EthernetSettingsOpener opener)
{
    ethOpener_ = std::move(opener);
    EthSetting->setEnabled(bool(ethOpener_));
}

QString TNCommSettingForm::Text(const char* key) const
{
    return language_.GetParam(QLatin1String(key));
}

NkqFile* TNCommSettingForm::Document() const
{
    return document_;
}

int TNCommSettingForm::CurrentPage() const
{
    return PageControl1->currentIndex();
}

void TNCommSettingForm::ListPorts()
{
    listed_ = listPorts_();
    ShowPorts();
}

void TNCommSettingForm::ShowPorts()
{
    // Without an engine the port saved in the settings is the one offered as current.
    const QString current = box_ ? box_->GetPort() : settings_.CommPort;
    const control::PortChoice choice = control::ChoosePort(listed_, current);
    CommPort->clear();
    CommPort->addItems(choice.items);
    CommPort->setCurrentIndex(choice.index);
}

void TNCommSettingForm::ApplyLanguage()
{
    // languageIndex_ starts at -1, so the first call always fills in; later calls return early
    // unless the language changed, which also skips reloading the rate and packet size below.
    if (settings_.language == languageIndex_)
        return;
    setWindowTitle(Text("CommunicationSetting"));
    serialTabs->setTabText(0, Text("BasicSetting"));
    serialTabs->setTabText(1, Text("AdvancedSetting"));
    simplifyBox->setText(Text("Simplify"));
    CustomizeBox->setText(Text("CustomizeIP"));
    SimplifyInfo->setText(Text("SimplifyInfo"));
    EthSetting->setText(Text("Setting"));
    HostAddrLabel->setText(Text("IPAddress"));
    CommPortLabel->setText(Text("COM"));
    SearchPort->setText(Text("Search"));
    BaudrateLabel->setText(Text("Baudrate"));
    // detectionTag_ is 1 while a detection runs, so a language change mid-detection keeps the
    // running label.
    Detection->setText(Text(detectionTag_ == 1 ? "Detecting" : "Detect"));
    alterBaudrate->setText(Text("AlterBaudrate"));
    BaudrateSetting->setText(Text("Setting"));
    packetSizeLabel->setText(Text("PacketSize"));
    ShowPortState(box_ && box_->GetActive());
    if (box_)
        Baudrate->setText(QString::number(box_->GetBaudrate()));
    packetSize->setValue(settings_.PacketSize);
    packetSizeValue->setNum(packetSize->value());
    languageIndex_ = settings_.language;
}

void TNCommSettingForm::ShowPortState(bool open)
{
    CommActive->setIcon(style()->standardIcon(open ? QStyle::SP_DialogYesButton : QStyle::SP_DialogNoButton));
    CommActive->setText(Text(open ? "Close" : "Open"));
    // 1 means open, 0 closed, as read through CommActiveTag.
    commActiveTag_ = open ? 1 : 0;
}

void TNCommSettingForm::ShowEthernetMode(int mode)
{
    // Only 1 selects the fixed address; 0 and any other value show the broadcast page.
    if (mode == 1) {
        CustomizeBox->setChecked(true);
        ethernetPages->setCurrentIndex(1);
    } else {
        simplifyBox->setChecked(true);
        ethernetPages->setCurrentIndex(0);
    }
}

void TNCommSettingForm::FormShow()
{
    // The controller-rate group starts hidden on each showing; alterBaudrateClick toggles it.
    AdvGroupBox2->setVisible(false);
    ApplyLanguage();
    // The port may have been opened, closed or changed since the last showing.
    ShowPortState(box_ && box_->GetActive());
    ShowPorts();
    if (box_) {
        box_->OnReport = [this](const QString& t, TColor c) { CommReport(t, c); };
        box_->OnProgress = nullptr;
    }
    // With no getter or no current screen the serial page is shown and document_ stays null, so
    // simplifyBoxClick and EthSettingClick then change no screen.
    document_ = currentFile_ ? currentFile_() : nullptr;
    if (!document_) {
        PageControl1->setCurrentIndex(control::SerialPage);
        return;
    }
    // An installed flagsOf_ takes precedence over the screen's own GetCommFlags.
    const std::uint8_t flags = flagsOf_ ? flagsOf_(*document_) : document_->GetCommFlags();
    const int page = control::PageFor(&flags, PageControl1->currentIndex());
    PageControl1->setCurrentIndex(page);
    // With both flags set, the serial tab is reset and the Ethernet record loaded too.
    if (flags & CardCommSerial)
        serialTabs->setCurrentWidget(basicSetting);
    if (flags & CardCommEthernet) {
        ShowEthernetMode(document_->ethernet.mode);
        HostAddr->setText(document_->ethernet.hostAddr);
    }
}

void TNCommSettingForm::FormClose()
{
    shown_ = false;
    if (box_) {
        box_->OnReport = nullptr;
        box_->OnProgress = nullptr;
    }
    if (OnUpdateCommStatus)
        OnUpdateCommStatus();
    // Saved on every close, whether or not the slider moved.
    settings_.PacketSize = packetSize->value();
    document_ = nullptr;
}

void TNCommSettingForm::CommActiveClick()
{
    if (!box_)
        return;
    // Closing leaves the saved port and rate as they were.
    if (box_->GetActive()) {
        box_->SetActive(false);
        ShowPortState(false);
        return;
    }
    OpenPort();
}

bool TNCommSettingForm::OpenPort()
{
    // The box text is trimmed first, so a name with surrounding spaces opens the same port.
    const QString name = CommPort->currentText().trimmed();
    switch (control::CheckPortName(name)) {
    case control::PortProblem::NoName:
        CommReport(Text("PortNameMissing"), clReportRed);
        return false;
    case control::PortProblem::NotADevice:
        CommReport(Text("PortNotFound").arg(name), clReportRed);
        return false;
    case control::PortProblem::None:
        break;
    }
    const QString previous = box_->GetPort();
    box_->SetPort(name);
    // The rate comes from the read-only rate field, so a port opens at the last shown rate.
    box_->SetBaudrate(control::RateOfItemText(Baudrate->text()));
    if (!box_->SetActive(true)) {
        // The engine has said so in its message box. The port in use stays
        // the one the status bar and the settings name.
        box_->SetPort(previous);
        CommReport(Text("PortCannotOpen").arg(name), clReportRed);
        return false;
    }
    // Saved from the engine after a successful open, never from the box.
    settings_.CommPort = box_->GetPort();
    settings_.Baudrate = box_->GetBaudrate();
    // An earlier refusal no longer holds: the button now says the port is open.
    feedback->clear();
    ShowPortState(true);
    // Redrawn so the port just opened is offered even if the listing lacked it.
    ShowPorts();
    return true;
}

void TNCommSettingForm::CommPortChange()
{
    if (box_ && box_->GetActive()) {
        box_->SetActive(false);
        ShowPortState(false);
    }
}

void TNCommSettingForm::SetDetectionColor(TColor color)
{
    // The palette is copied, changed and set back, so only the button text colour changes.
    QPalette p = Detection->palette();
    p.setColor(QPalette::ButtonText, control::ToQColor(color));
    Detection->setPalette(p);
}

void TNCommSettingForm::DetectionClick()
{
    // A second click while detecting is ignored until CommReport resets detectionTag_ to 0.
    if (detectionTag_ == 1 || !box_)
        return;
    // A port that does not open has nothing to detect on: its red line stays.
    if (!box_->GetActive() && !OpenPort())
        return;
    // A refused detection (the line is busy) leaves the button as it was.
    if (!box_->DetectBaudrate())
        return;
    // Red text and the running label stay until CommReport sees the detection end.
    SetDetectionColor(clReportRed);
    Detection->setText(Text("Detecting"));
    detectionTag_ = 1;
}

void TNCommSettingForm::alterBaudrateClick()
{
    AdvGroupBox2->setVisible(AdvGroupBox2->isHidden());
}

void TNCommSettingForm::BaudrateSettingClick()
{
    // currentIndex is -1 only when the list is empty; then nothing is sent.
    if (box_ && BaudrateList->currentIndex() >= 0)
        box_->SetDeviceBaudrate(BaudrateList->currentIndex());
}

void TNCommSettingForm::simplifyBoxClick(int tag)
{
    // The screen's record is changed before the display, and only when a screen is open.
    if (NkqFile* doc = Document())
        doc->ethernet.mode = tag;
    ShowEthernetMode(tag);
}

void TNCommSettingForm::EthSettingClick()
{
    NkqFile* doc = Document();
    if (!doc || !ethOpener_)
        return;
    // The opener edits the screen's record in place, and the address shown is then read back from
    // it.
    ethOpener_(doc->ethernet);
    HostAddr->setText(doc->ethernet.hostAddr);
    if (box_)
        box_->OnReport = [this](const QString& t, TColor c) { CommReport(t, c); };
}

void TNCommSettingForm::CommReport(const QString& text, TColor color)
{
    // The lookup lets the rules match the text against translated phrases; the result carries the
    // flags tested below and the text to show.
    const auto effect = control::ClassifyReport(text, [this](const QString& k) { return language_.GetParam(k); });
    // For example, with the engine at 57600 after detection, the field and the saved rate both
    // become 57600.
    if (effect.detectionDone && box_) {
        Baudrate->setText(QString::number(box_->GetBaudrate()));
        settings_.Baudrate = box_->GetBaudrate();
        SetDetectionColor(0x000000);
        Detection->setText(Text("Detect"));
        detectionTag_ = 0;
    }
    // A failed detection shows the engine's rate again but saves nothing.
    if (effect.detectionFailed) {
        if (box_)
            Baudrate->setText(QString::number(box_->GetBaudrate()));
        Detection->setText(Text("Detect"));
        detectionTag_ = 0;
    }
    // The engine takes the rate chosen in the controller-rate list, and that rate is saved and
    // shown.
    if (effect.followDeviceRate && box_) {
        box_->SetBaudrate(control::RateOfItemText(BaudrateList->currentText()));
        settings_.Baudrate = box_->GetBaudrate();
        Baudrate->setText(QString::number(box_->GetBaudrate()));
    }
    // Every report is shown in its colour, whichever flags were set.
    control::SetLabelColor(feedback, color);
    feedback->setText(control::ReportLine(effect.text));
}
