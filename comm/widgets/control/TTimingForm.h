// The timed-switching dialog: the screen's daily power-on and power-off times,
// sent to the controller on "Setting" and written back into the screen when
// the dialog closes.
#pragma once

#include "ControlDialogSupport.h"
#include "control/ControlPayload.h"
#include "control/ControllerLink.h"

#include <QDialog>

class NCommBox;
class NLanguage;
class QCheckBox;
class QLabel;
class QPushButton;
class QTimeEdit;

class TTimingForm : public QDialog {
public:
    TTimingForm(NLanguage& language, NCommBox* box, control::CurrentFileGetter currentFile, QWidget* parent = nullptr);
    ~TTimingForm() override;

    control::ControllerLink& Link() { return link_; }
    platform::HWND Handle() const { return lan_.Handle(); }

    control::OnOffSchedule Schedule() const;

    void timingUseClick();
    void settingClick();
    void CommReport(const QString& text, TColor color);
    void LanReport(const QString& text, TColor color, NStream* stream);
    void FormShow();
    void FormClose();

    QCheckBox* timingUse;
    QLabel* startingUpLabel;
    QTimeEdit* startingUp;
    QLabel* shuttingDownLabel;
    QTimeEdit* shuttingDown;
    QPushButton* setting;
    QLabel* feedback;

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
