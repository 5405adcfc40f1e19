// The screen test window: seven buttons switch the controller of the current
// screen into a test pattern, the eighth returns it to normal play.
#pragma once

#include "ControlDialogSupport.h"
#include "control/ControllerLink.h"

#include <QDialog>

#include <array>
#include <cstdint>

class NCommBox;
class NLanguage;
class QLabel;
class QPushButton;

class TTestForm : public QDialog {
public:
    TTestForm(NLanguage& language, NCommBox* box, control::CurrentFileGetter currentFile, QWidget* parent = nullptr);
    ~TTestForm() override;

    control::ControllerLink& Link() { return link_; }
    platform::HWND Handle() const { return lan_.Handle(); }

    // Sends test code `code` (the clicked button's tag).
    void btnYellowClick(std::uint16_t code);
    void CommReport(const QString& text, TColor color);
    void LanReport(const QString& text, TColor color, NStream* stream);
    void FormShow();
    void FormClose();

    // btnYellow, AdvGlowButton1 ... AdvGlowButton7; the tag is the button's "tag" property.
    std::array<QPushButton*, 8> buttons;
    QLabel* Label1;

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
