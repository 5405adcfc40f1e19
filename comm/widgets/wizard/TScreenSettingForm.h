// The screen-parameter wizard window: three pages (controller model, basic
// panel settings, advanced driver settings) and a read-back of a
// controller's parameters. A thin view over ScreenWizard: every control
// event goes to the logic, and the controls are then set from it.
//
// The document changes only when a Finish button is pressed; Run() then
// returns true. The caller redraws the screen for its new size.
#pragma once

#include "comm/wizard/ScreenWizard.h"

#include "platform/qt/QtWindow.h"

#include <QDialog>

#include <memory>

class NLanguage;
class NSetting;
class NkqFile;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTextEdit;

class TScreenSettingForm : public QDialog {
public:
    // `links.currentScreen` should give the editor's current screen (the one
    // whose controller a read-back asks); `links.post` defaults to
    // KQP_PostPacket; `links.box` may be null.
    TScreenSettingForm(NkqFile& screen, const NSetting& settings, const NLanguage& language,
                       ScreenWizardLinks links, QWidget* parent = nullptr);
    ~TScreenSettingForm() override;

    // Shows the wizard modally; true when it ended with Finish.
    bool Run();

    // Captions of every control, then the keyed lists refilled.
    void ApplyLanguage();
    ScreenWizard& Logic() { return *logic_; }
    platform::HWND Handle() const { return window_ ? window_->Handle() : 0; }

    // ---- controls
    QLabel* Feedback = nullptr;
    QPushButton* sReadBack = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget *TabSheet3 = nullptr, *TabSheet1 = nullptr, *TabSheet2 = nullptr;
    QLabel* sModuleLabel = nullptr;
    QRadioButton *BTNGen3 = nullptr, *BTNGen2 = nullptr;
    QComboBox *sModule = nullptr, *sModule2 = nullptr;
    QTextEdit* moduleInfo = nullptr;
    QLabel* CardImage = nullptr;
    QPushButton *sModuleNext = nullptr, *sModuleFinsh = nullptr;
    QComboBox *sDataPola = nullptr, *sColor = nullptr, *sOE = nullptr, *sScan = nullptr;
    QLabel *sDataPolaLabel = nullptr, *sColorLabel = nullptr, *sOELabel = nullptr, *sScanLabel = nullptr;
    QCheckBox* sUse138 = nullptr;
    QLineEdit *sWidth = nullptr, *sHeight = nullptr;
    QLabel *sWidthLabel = nullptr, *sHeightLabel = nullptr;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr, *RadioButton4 = nullptr;
    QPushButton *sBasicPrev = nullptr, *sBasicNext = nullptr, *sBasicFinsh = nullptr;
    QCheckBox* sAdvancedUseDefault = nullptr;
    QComboBox *sDataMirror = nullptr, *sFrequency = nullptr, *sClkDelay = nullptr, *sStrDelay = nullptr;
    QLabel *sDataMirrorLabel = nullptr, *sFrequencyLabel = nullptr, *sOEDelayLabel = nullptr;
    QSpinBox* sOEDelay = nullptr;
    QSlider* sOptimize = nullptr;
    QLabel *sOptimizeLabel = nullptr, *sSpeedLabel = nullptr, *sLuminanceLabel = nullptr, *sEquilibriumLabel = nullptr;
    QLabel* sBtnLabel = nullptr;
    QRadioButton *rbBtnTest = nullptr, *rbChangeProgram = nullptr;
    QPushButton *sAdvancedPrev = nullptr, *sAdvancedFinsh = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void Build();
    void ApplyCaptions();
    void Connect();
    void Refresh();
    void Finish();

    const NLanguage& language_;
    std::unique_ptr<platform::QtWindow> window_;
    std::unique_ptr<ScreenWizard> logic_;
    bool refreshing_ = false;
};
