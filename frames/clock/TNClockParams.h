// Parameter frame of an analogue clock region: mark radii and hand widths
// (one digit each) with their colours, the offset of the rich-text
// background inside the region, and the page editor on that background.
#pragma once

#include "frames/family/NRegionFrame.h"

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;

class TNClockParams : public NRegionFrame {
public:
    explicit TNClockParams(frames::FrameEnvironment& env, QWidget* parent = nullptr);

    void ApplyLanguage(int unused) override;
    // Shows the background offsets in bkOffset.
    void ShowBackgroundOffset();

    // Tags 4..8: stores the digit of a number edit and renders the region.
    void NumberChanged(frames::NumberEdit* sender);
    // Tags 0..4: stores the colour index of a list and renders the region.
    void hourColorClick(QComboBox* sender);
    // Tags 0 up, 1 down, 2 left, 3 right: moves the background by one LED.
    void AdvGlowButton2Click(int tag);
    // Opens the page editor on the background text.
    void bkEditorClick();

    QGroupBox* AdvPanel2 = nullptr;
    QGroupBox* AdvGroupBox1 = nullptr;
    frames::NumberEdit* hourR = nullptr;
    frames::NumberEdit* secR = nullptr;
    frames::NumberEdit* hourHand = nullptr;
    frames::NumberEdit* minuteHand = nullptr;
    frames::NumberEdit* secondHand = nullptr;
    QComboBox* hourColor = nullptr;
    QComboBox* secColor = nullptr;
    QComboBox* hourHandColor = nullptr;
    QComboBox* minuteHandColor = nullptr;
    QComboBox* secondHandColor = nullptr;
    QLabel* bkOffset = nullptr;
    QToolButton* AdvGlowButton2 = nullptr; // up
    QToolButton* AdvGlowButton3 = nullptr; // down
    QToolButton* AdvGlowButton4 = nullptr; // left
    QToolButton* AdvGlowButton5 = nullptr; // right
    QPushButton* bkEditor = nullptr;
    std::array<QLabel*, 5> numberLabels{};

protected:
    void LoadRegion() override;

private:
    std::array<frames::NumberEdit*, 5> Numbers() const { return {hourR, secR, hourHand, minuteHand, secondHand}; }
    std::array<QComboBox*, 5> Colours() const
    {
        return {hourColor, secColor, hourHandColor, minuteHandColor, secondHandColor};
    }
    void SelectColours();
};
