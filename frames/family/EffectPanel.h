// The captioned effect panel of the text, hypertext, count-down and
// temperature frames: display and clear effect lists (entries carry the
// effect code as item data), the two speeds in milliseconds and the dwell
// time in seconds. ConnectTo wires the controls to the owning frame's
// handlers; TakeTime keeps an edited time in range.
#pragma once

#include "frames/family/FrameWidgets.h"

#include <QComboBox>
#include <QGroupBox>

class NParamsFrame;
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

    // Calls the frame's DispEffectChosen / ClearEffectChosen with the code
    // of the effect chosen, and its TimeEdited with the tag of the time
    // edit changed.
    template <class Frame>
    void ConnectTo(Frame* frame)
    {
        connect(DispEffects, &QComboBox::activated, frame,
                [frame, this] { frame->DispEffectChosen(SelectedId(*DispEffects, 0)); });
        connect(ClearEffects, &QComboBox::activated, frame,
                [frame, this] { frame->ClearEffectChosen(SelectedId(*ClearEffects, 0)); });
        connect(DispSpeed, &QLineEdit::textChanged, frame, [frame] { frame->TimeEdited(4); });
        connect(ClearSpeed, &QLineEdit::textChanged, frame, [frame] { frame->TimeEdited(5); });
        connect(DwellTime, &QLineEdit::textChanged, frame, [frame] { frame->TimeEdited(6); });
    }

    // The value of the time edit of `tag` (4 display speed, 5 clear speed,
    // otherwise the dwell time), kept in range: a speed is at least 1, the
    // dwell time at most 255. A value out of range is written back to the
    // edit with the frame's loading flag raised, so its handlers don't run.
    int TakeTime(int tag, NParamsFrame& frame) const;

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
