// The screen test window: seven buttons switch the controller of the current
// screen into a test pattern, the eighth returns it to normal play.
#pragma once

#include "comm/widgets/control/ControlDialog.h"

#include <array>
#include <cstdint>

class NCommBox;
class NLanguage;
class QLabel;
class QPushButton;

class TTestForm : public control::ScreenControlDialog {
public:
    TTestForm(NLanguage& language, NCommBox* box, control::CurrentFileGetter currentFile, QWidget* parent = nullptr);
    ~TTestForm() override;

    // Sends test code `code` (the clicked button's tag).
    void btnYellowClick(std::uint16_t code);
    void CommReport(const QString& text, TColor color) override;
    void FormShow() override;
    void FormClose() override;

    // btnYellow, AdvGlowButton1 ... AdvGlowButton7; the tag is the button's "tag" property.
    std::array<QPushButton*, 8> buttons;
    QLabel* Label1;

private:
    void ClearReport() override;
};
