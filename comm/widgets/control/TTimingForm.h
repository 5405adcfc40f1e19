// The timed-switching dialog: the screen's daily power-on and power-off times,
// sent to the controller on "Setting" and written back into the screen when
// the dialog closes.
#pragma once

#include "comm/widgets/control/ControlDialog.h"
#include "comm/control/ControlPayload.h"

class NCommBox;
class NLanguage;
class QCheckBox;
class QLabel;
class QPushButton;
class QTimeEdit;

class TTimingForm : public control::ScreenControlDialog {
public:
    TTimingForm(NLanguage& language, NCommBox* box, control::CurrentFileGetter currentFile, QWidget* parent = nullptr);
    ~TTimingForm() override;

    control::OnOffSchedule Schedule() const;

    void timingUseClick();
    void settingClick();
    void CommReport(const QString& text, TColor color) override;
    void FormShow() override;
    void FormClose() override;

    QCheckBox* timingUse;
    QLabel* startingUpLabel;
    QTimeEdit* startingUp;
    QLabel* shuttingDownLabel;
    QTimeEdit* shuttingDown;
    QPushButton* setting;
    QLabel* feedback;

private:
    void ClearReport() override;
};
