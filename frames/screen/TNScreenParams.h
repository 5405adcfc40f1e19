// Parameter frame of a screen: a summary of the panel (controller model,
// size, colours) and the brightness schedule and daily power times, edited
// directly in the screen document. Nothing is redrawn: the values take effect
// when the screen is next compiled or sent. Its captions are applied every
// time it is put into the panel.
#pragma once

#include "frames/family/NParamsFrame.h"

#include <array>

class NFile;
class NkqFile;
class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QTimeEdit;

class TNScreenParams : public NParamsFrame {
public:
    explicit TNScreenParams(frames::FrameEnvironment& env, QWidget* parent = nullptr);

    void SetScreen(NFile* screen);
    void ApplyLanguage(int unused) override;
    void Unbind(const void* object) override;

    void ShowSummary();
    // 1 automatic, 2 custom steps, anything else the default level.
    void SelectLumiMode(int mode);
    // "2%" .. "100%" for levels 0..49.
    static QString LevelText(int level);

    // Handlers.
    void defLumiBtnClick(int tag);
    void defLimiBarChange();
    void cLumiBarChange(int step);
    void cLumiCheckClick(int step);
    void cLumiTimeChange(int step);
    void useTimingClick();
    void powerOnTimeChange();
    void powerOffTimeChange();

    NFile* shown = nullptr;
    NkqFile* doc = nullptr;

    QGroupBox* AdvPanel1 = nullptr;
    QGroupBox* AdvPanel2 = nullptr;
    QGroupBox* AdvPanel3 = nullptr;
    QLabel* BasicLabel = nullptr;
    QRadioButton* defLumiBtn = nullptr;
    QRadioButton* autoLumiBtn = nullptr;
    QRadioButton* customLumiBtn = nullptr;
    QStackedWidget* lumiControl = nullptr;
    QSlider* defLimiBar = nullptr;
    QLabel* defLumiLabel = nullptr;
    QLabel* autoLumiLabel = nullptr;
    std::array<QCheckBox*, 3> cLumiCheck{};
    std::array<QTimeEdit*, 3> cLumiTime{};
    std::array<QSlider*, 3> cLumiBar{};
    std::array<QLabel*, 3> cLumiLabel{};
    QCheckBox* useTiming = nullptr;
    QLabel* powerOnLabel = nullptr;
    QTimeEdit* powerOnTime = nullptr;
    QLabel* powerOffLabel = nullptr;
    QTimeEdit* powerOffTime = nullptr;
};
