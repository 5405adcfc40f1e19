// The parameter frame of a temperature region: unit, the controller font's
// size, colours and position of the value, the caption's offset, a
// correction of the measured temperature, and the rich-text caption.
#pragma once

#include "frames/temperature/NCaptionFrame.h"

class QRadioButton;

class TNTempParams : public NCaptionFrame {
public:
    explicit TNTempParams(frames::FrameEnvironment& env, QWidget* parent = nullptr);

    void ApplyLanguage(int unused) override;

    QRadioButton* UnitC = nullptr; // tag 0, degrees Celsius
    QRadioButton* UintF = nullptr; // tag 1, degrees Fahrenheit
    QSpinBox* TempAdjust = nullptr;

protected:
    void LoadRegion() override;

private:
    QLabel* TempUnitLabel = nullptr;
    QLabel* TempAdjustLabel = nullptr;
};
