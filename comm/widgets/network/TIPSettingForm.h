// The IP management window: finds controllers on the local network, sets a
// controller's address, and associates a found controller with an open
// screen. One instance lives for the whole run; rows stay between showings.
#pragma once

#include "comm/network/IpManagement.h"
#include "comm/widgets/network/NetworkDialogSupport.h"

#include <QDialog>

#include <optional>

class NLanguage;
class NStream;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

class TIPSettingForm : public QDialog {
public:
    // `screens` lists the open screens in editor order.
    TIPSettingForm(NLanguage& language, network::ScreenList screens, QWidget* parent = nullptr);

    network::IpManagement& Logic() { return logic_; }
    platform::HWND LanHandle() const { return lan_.Handle(); }
    // Shows message boxes; tests replace it.
    std::function<void(const QString& text)> ShowMessage;

    void ApplyLanguage();
    void FormShow();
    void btnScanClick();
    void listViewClick();
    void IPAddrReSettingClick();
    void useMacClick();
    void GetMacClick();
    void btnSettingClick();
    void LanReport(const QString& text, TColor color, NStream* stream);

    QTreeWidget* listView;
    QPushButton* btnScan;
    QLabel* Feedback;
    QWidget* AdvPanel1;
    QCheckBox* IPAddrReSetting;
    QWidget* ipPanel;
    QLabel* ipLabel;
    QLineEdit* editIPAddr;
    QLabel* maskLabel;
    QLineEdit* editNetMask;
    QLabel* gatewayLabel;
    QLineEdit* editGateWay;
    QCheckBox* useMac;
    QLineEdit* editMacAddr;
    QToolButton* GetMac;
    QLabel* Label1;
    QComboBox* AssociatedList;
    QPushButton* btnSetting;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ReadControls();
    void ShowState();

    NLanguage& language_;
    std::optional<int> shownLanguage_;   // the language of the last showing
    network::IpManagement logic_;
    network::LanWindow lan_;
};
