// Parameter frame of a program: play mode and fixed play time, the weekly
// and daily schedule, and the border: none, classic (style, direction,
// colour, speed) or a pattern band (a built-in purity or motley pattern, or
// the program's own pattern picture). Border changes are checked against the
// screen and redrawn at once.
#pragma once

#include "frames/family/FrameWidgets.h"
#include "frames/family/NParamsFrame.h"

#include <array>

class NProgram;
class NkqProgram;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimeEdit;

class TNProgParams : public NParamsFrame {
public:
    explicit TNProgParams(frames::FrameEnvironment& env, QWidget* parent = nullptr);

    void SetProgram(NProgram* program);
    void ApplyLanguage(int unused) override;
    void Unbind(const void* object) override;

    // 1 fixed time (edit enabled), anything else the default.
    void ShowPlayMode(int mode);
    // 1 motley, 2 custom, anything else purity: checks the button and
    // enables the controls of that mode.
    void ShowMagicMode(int mode);

    // Handlers.
    void pmDefClick(int tag);
    void wSunClick();
    void fixedTimeChange();
    void useSpecifedTimeClick();
    void startTimeChange();
    void endTimeChange();
    void borderEffectsChange();
    void borderDirectionClick();
    void borderSpeedClick();
    void borderColorClick();
    void rbNoBorderClick(int tag);
    void rbPurityClick(int tag);
    void purity_borderClick();
    void motley_borderClick();
    void purity_colorClick();
    void magic_speedClick();
    void magic_effectChange();
    void AdvGlowButton1Click();

    NProgram* shown = nullptr;
    NkqProgram* doc = nullptr;

    QGroupBox* AdvPanel1 = nullptr;
    QGroupBox* AdvPanel2 = nullptr;
    QGroupBox* AdvPanel3 = nullptr;
    QRadioButton* pmDef = nullptr;
    QRadioButton* pmFixedTime = nullptr;
    frames::NumberEdit* fixedTime = nullptr;
    QLabel* fixedTimeSuffix = nullptr;
    QRadioButton* rbNoBorder = nullptr;
    QRadioButton* rbClassic = nullptr;
    QRadioButton* rbMagic = nullptr;
    QStackedWidget* BorderPageControl = nullptr;
    QComboBox* borderEffects = nullptr;
    QComboBox* borderDirection = nullptr;
    QComboBox* borderColor = nullptr;
    QComboBox* borderSpeed = nullptr;
    QLabel* borderEffectsLabel = nullptr;
    QLabel* borderDirectionLabel = nullptr;
    QLabel* borderColorLabel = nullptr;
    QLabel* borderSpeedLabel = nullptr;
    QRadioButton* rbPurity = nullptr;
    QRadioButton* rbMotley = nullptr;
    QRadioButton* rbfCustom = nullptr;
    QListWidget* purity_border = nullptr;
    QListWidget* motley_border = nullptr;
    QComboBox* purity_color = nullptr;
    QComboBox* magic_speed = nullptr;
    QComboBox* magic_effect = nullptr;
    QLabel* magicSpeedLabel = nullptr;
    QLabel* magicEffectLabel = nullptr;
    QPushButton* AdvGlowButton1 = nullptr;
    QLabel* custom_image = nullptr;
    std::array<QCheckBox*, 7> week{}; // wSun .. wSat
    QCheckBox* useSpecifedTime = nullptr;
    QTimeEdit* startTime = nullptr;
    QTimeEdit* endTime = nullptr;
    QLabel* toLabel = nullptr;

private:
    // Takes BorderWidth and magic_length from the pattern the magic mode
    // uses.
    void TakePatternSize();
    void PatternChosen(int kind, QListWidget& list);
    void LoadCustomImage();
    bool Editable() const { return !loading && doc; }
};
