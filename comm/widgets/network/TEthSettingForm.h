// The Ethernet settings window of one screen: change the address the program
// keeps, set a new address in the controller, or take a scanned controller's
// address. Created for the screen's NETHERNETTYPE record, shown modally and
// destroyed; the record's `mode` is never changed.
#pragma once

#include "comm/network/EthSetting.h"
#include "comm/widgets/network/NetworkDialogSupport.h"

#include <QDialog>

class NLanguage;
class NStream;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;

class TEthSettingForm : public QDialog {
public:
    // `record` must outlive the window; `screens` lists the open screens (for
    // the captions of scanned rows).
    TEthSettingForm(NETHERNETTYPE& record, NLanguage& language, network::ScreenList screens,
                    QWidget* parent = nullptr);

    network::EthSetting& Logic() { return logic_; }
    platform::HWND LanHandle() const { return lan_.Handle(); }
    std::function<void(const QString& text)> ShowMessage;

    void ApplyLanguage();
    void FormShow();
    void rbChangeClick(QRadioButton* sender);
    void useMacClick();
    void GetMACClick();
    void btnChangeApplyClick();
    void btnSettingApplyClick();
    void btnScanScanningClick();
    void btnAssociatedClick();
    void LanReport(const QString& text, TColor color, NStream* stream);

    QRadioButton* rbChange;
    QRadioButton* rbSetting;
    QRadioButton* rbScan;
    QStackedWidget* pages;
    // change page
    QLabel* cLable;
    QLabel* ecIPLabel;
    QLineEdit* ecIPAddr;
    QLabel* ecMaskLabel;
    QLineEdit* ecNetMask;
    QLabel* ecGatewayLabel;
    QLineEdit* ecGateWay;
    QPushButton* btnChangeApply;
    // setting page
    QLabel* esIPLabel;
    QLineEdit* esIPAddr;
    QLabel* esMaskLabel;
    QLineEdit* esNetMask;
    QLabel* esGatewayLabel;
    QLineEdit* esGateWay;
    QCheckBox* useMac;
    QLineEdit* esMacAddr;
    QToolButton* esGetMac;
    QLabel* Label4;
    QRadioButton* rbUDP;
    QRadioButton* rbTCP;
    QLabel* sLabel;
    QPushButton* btnSettingApply;
    QLabel* sFeedback;
    // scan page
    QTreeWidget* listView;
    QPushButton* btnAssociated;
    QPushButton* btnScanScanning;
    QLabel* scanFeedback;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ReadControls();
    void ShowState();

    NLanguage& language_;
    network::EthSetting logic_;
    network::LanWindow lan_;
};
