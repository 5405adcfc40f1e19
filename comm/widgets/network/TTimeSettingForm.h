// The controller clock dialog: sets the current screen's controller clock to
// the computer's time or to a picked date and time, over the serial link and
// over Ethernet as the screen's model allows. Shown modally, destroyed after.
#pragma once

#include "comm/network/ClockSetting.h"
#include "comm/widgets/network/NetworkDialogSupport.h"

#include <QDialog>

class NCommBox;
class NLanguage;
class NkqFile;
class NStream;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimeEdit;

class TTimeSettingForm : public QDialog {
public:
    // `currentFile` returns the editor's current screen or null; `box` may be null.
    TTimeSettingForm(NLanguage& language, NCommBox* box, std::function<NkqFile*()> currentFile,
                     QWidget* parent = nullptr);
    ~TTimeSettingForm() override;

    network::ClockSetting& Logic() { return logic_; }
    platform::HWND LanHandle() const { return lan_.Handle(); }

    void sysTimeClick();
    void settingClick();
    void FormClose();
    void CommReport(const QString& text, TColor color);
    void LanReport(const QString& text, TColor color, NStream* stream);

    QRadioButton* sysTime;
    QRadioButton* customTime;
    QDateEdit* customDateValue;
    QTimeEdit* customTimeValue;
    QPushButton* setting;
    QLabel* Label1;

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    NLanguage& language_;
    NCommBox* box_;
    network::ClockSetting logic_;
    network::LanWindow lan_;
    bool closed_ = false;
};
