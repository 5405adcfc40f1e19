// The captioned effect panel of the text, hypertext, count-down and
// temperature frames: display and clear effect lists (entries carry the
// effect code as item data), the two speeds in milliseconds and the dwell
// time in seconds. The owning frame connects the handlers; the panel only
// holds the controls and their captions.
#pragma once

#include "family/FrameWidgets.h"

#include <QGroupBox>

class NParamsFrame;
class QComboBox;
class QLabel;

namespace frames {

class EffectPanel : public QGroupBox {
public:
    explicit EffectPanel(QWidget* parent = nullptr);

    // Captions, suffixes and the two keyed effect lists with the given
    // codes selected.
    void ApplyLanguage(const NParamsFrame& frame, int dispEffect, int clearEffect);
    // Selects the codes (nothing selected for a code the list lacks).
    void SelectEffects(int dispEffect, int clearEffect);
    void SetTimes(int dispSpeed, int clearSpeed, int dwellTime);

    QComboBox* DispEffects = nullptr;
    QComboBox* ClearEffects = nullptr;
    NumberEdit* DispSpeed = nullptr; // tag 4
    NumberEdit* ClearSpeed = nullptr; // tag 5
    NumberEdit* DwellTime = nullptr; // tag 6
    QLabel* DisplayLabel = nullptr;
    QLabel* ClearLabel = nullptr;
    QLabel* DwellLabel = nullptr;
    QLabel* DispSpeedSuffix = nullptr;
    QLabel* ClearSpeedSuffix = nullptr;
    QLabel* DwellTimeSuffix = nullptr;
};

}  // namespace frames
