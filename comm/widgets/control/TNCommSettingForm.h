// The communication settings window: for a serial controller the port, its
// bit rate (chosen or detected), the controller's own bit rate and the packet
// size of image transfers; for an Ethernet controller whether it is reached by
// broadcast or at a fixed address. Port, rate and packet size are kept in the
// settings; the Ethernet choice goes straight into the current screen.
#pragma once

#include "comm/widgets/control/ControlDialog.h"

#include <QStringList>

#include <cstdint>
#include <functional>

class NCommBox;
class NLanguage;
class NSetting;
struct NETHERNETTYPE;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QTabWidget;

class TNCommSettingForm : public control::ShowCloseDialog {
public:
    using PortLister = std::function<QStringList()>;
    // Opens the Ethernet settings window for a screen's record (modally).
    using EthernetSettingsOpener = std::function<void(NETHERNETTYPE& record)>;

    TNCommSettingForm(NSetting& settings, NLanguage& language, NCommBox* box, control::CurrentFileGetter currentFile,
                      QWidget* parent = nullptr, PortLister listPorts = {});
    ~TNCommSettingForm() override;

    // The main window's redraw of its communication status panel, run on close.
    std::function<void()> OnUpdateCommStatus;
    // Replaces the model table's lookup of the screen's CardCommFlags.
    void SetCommFlagsSource(std::function<std::uint8_t(const NkqFile&)> flagsOf) { flagsOf_ = std::move(flagsOf); }
    // Without one, `EthSetting` is disabled.
    void SetEthernetSettingsOpener(EthernetSettingsOpener opener);

    // Lists the system's ports again and shows them (ShowPorts).
    void ListPorts();
    // Fills the port box from the last listing and the engine's port: the
    // port in use is always offered and shown (CommSettingRules).
    void ShowPorts();
    void ApplyLanguage();
    void ShowPortState(bool open);
    void ShowEthernetMode(int mode);
    void FormShow() override;
    void FormClose() override;
    void CommActiveClick();
    void CommPortChange();
    void SearchPortClick() { ListPorts(); }
    void DetectionClick();
    void alterBaudrateClick();
    void BaudrateSettingClick();
    void simplifyBoxClick(int tag);
    void EthSettingClick();
    void CommReport(const QString& text, TColor color);

    int CommActiveTag() const { return commActiveTag_; }
    int DetectionTag() const { return detectionTag_; }
    int CurrentPage() const;

    QStackedWidget* PageControl1;
    QTabWidget* serialTabs;
    QWidget* basicSetting;
    QWidget* advancedSetting;
    QLabel* CommPortLabel;
    QComboBox* CommPort;
    QPushButton* SearchPort;
    QPushButton* CommActive;
    QLabel* BaudrateLabel;
    QLineEdit* Baudrate;
    QPushButton* Detection;
    QPushButton* alterBaudrate;
    QGroupBox* AdvGroupBox2;
    QComboBox* BaudrateList;
    QPushButton* BaudrateSetting;
    QLabel* feedback;
    QLabel* packetSizeLabel;
    QSlider* packetSize;
    QLabel* packetSizeValue;
    QRadioButton* simplifyBox;
    QRadioButton* CustomizeBox;
    QStackedWidget* ethernetPages;
    QLabel* SimplifyInfo;
    QLabel* HostAddrLabel;
    QLineEdit* HostAddr;
    QPushButton* EthSetting;

private:
    QString Text(const char* key) const;
    NkqFile* Document() const;
    void SetDetectionColor(TColor color);
    // Opens the port named in the box; a red line says why it did not open.
    bool OpenPort();

    NSetting& settings_;
    NLanguage& language_;
    NCommBox* box_;
    control::CurrentFileGetter currentFile_;
    PortLister listPorts_;
    QStringList listed_;  // the last listing
    EthernetSettingsOpener ethOpener_;
    std::function<std::uint8_t(const NkqFile&)> flagsOf_;
    NkqFile* document_ = nullptr;  // the current screen while shown
    int languageIndex_ = -1;
    int commActiveTag_ = 0;
    int detectionTag_ = 0;
};
