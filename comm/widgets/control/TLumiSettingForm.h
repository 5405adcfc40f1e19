// The brightness dialog: shows the current screen's brightness schedule,
// sends it to the controller on "Setting" and writes what it shows back into
// the screen when it closes.
#pragma once

#include "comm/widgets/control/ControlDialog.h"
#include "comm/control/ControlPayload.h"

#include <array>

class NCommBox;
class NLanguage;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimeEdit;

class TLumiSettingForm : public control::ScreenControlDialog {
public:
    TLumiSettingForm(NLanguage& language, NCommBox* box, control::CurrentFileGetter currentFile,
                     QWidget* parent = nullptr);
    ~TLumiSettingForm() override;

    // The schedule the controls show.
    control::BrightnessSchedule Schedule() const;

    void defLumiBtnClick();
    void settingClick();
    void CommReport(const QString& text, TColor color) override;
    void FormShow() override;
    void FormClose() override;

    QRadioButton* defLumiBtn;
    QRadioButton* autoLumiBtn;
    QRadioButton* customLumiBtn;
    QSlider* defLumiBar;
    QLabel* defLumiLabel;
    std::array<QCheckBox*, 3> cLumiCheck;
    std::array<QTimeEdit*, 3> cLumiTime;
    std::array<QSlider*, 3> cLumiBar;
    std::array<QLabel*, 3> cLumiLabel;
    QPushButton* setting;
    QLabel* Feedback;

private:
    void ClearReport() override;
};
