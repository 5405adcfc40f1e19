// The brightness dialog: shows the current screen's brightness schedule,
// sends it to the controller on "Setting" and writes what it shows back into
// the screen when it closes.
#pragma once

#include "ControlDialogSupport.h"
#include "control/ControlPayload.h"
#include "control/ControllerLink.h"

#include <QDialog>

#include <array>

class NCommBox;
class NLanguage;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimeEdit;

class TLumiSettingForm : public QDialog {
public:
    TLumiSettingForm(NLanguage& language, NCommBox* box, control::CurrentFileGetter currentFile,
                     QWidget* parent = nullptr);
    ~TLumiSettingForm() override;

    control::ControllerLink& Link() { return link_; }
    platform::HWND Handle() const { return lan_.Handle(); }

    // The schedule the controls show.
    control::BrightnessSchedule Schedule() const;

    void defLumiBtnClick();
    void settingClick();
    void CommReport(const QString& text, TColor color);
    void LanReport(const QString& text, TColor color, NStream* stream);
    void FormShow();
    void FormClose();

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

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    NLanguage& language_;
    NCommBox* box_;
    control::CurrentFileGetter currentFile_;
    control::ControllerLink link_;
    control::LanReplyWindow lan_;
    bool shown_ = false;
};
