// The screen-parameter wizard without its window: the controller model, the
// panel size within the model's limits, colours and wiring options, the
// driver options, four presets, and the read-back of a controller's
// parameters over the serial link or Ethernet. The document changes only in
// SaveToDocument (a Finish button).
//
// The members named like the window's controls hold what those controls
// show; the window mirrors them after every call (onChanged).
#pragma once

#include "comm/wizard/WizardList.h"

#include "comm/ReportColors.h"
#include "comm/firmware/ControllerTarget.h"

#include "lanpost/TransferSizes.h"
#include "platform/Messages.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <span>

class NCommBox;
class NLanguage;
class NStream;
class NkqFile;

struct ScreenWizardLinks {
    NCommBox* box = nullptr;        // read-back over the serial link; may be null
    LanPoster post;                 // read-back over Ethernet; KQP_PostPacket when empty
    // The screen whose controller a read-back asks (the editor's current
    // screen); when empty, the screen being edited.
    std::function<NkqFile*()> currentScreen;
};

class ScreenWizard {
public:
    static constexpr int kFirstGen3Row = 9; // the model table splits after its ninth row
    static constexpr int kMinOEDelay = 1, kMaxOEDelay = 255;
    static constexpr int kMaxOptimize = 8;
    static constexpr int kMaxSizeDigits = 9999;
    static constexpr int kHeadSize = int(lanpost::kImageHeadSize);

    // Fills both model lists from the controller model table.
    ScreenWizard(NkqFile& screen, const NLanguage& language, ScreenWizardLinks links = {});
    ~ScreenWizard();
    ScreenWizard(const ScreenWizard&) = delete;
    ScreenWizard& operator=(const ScreenWizard&) = delete;

    // Where lanpost sends the answers of a read-back.
    void SetWindow(platform::HWND window) { window_ = window; }
    // Folder of the model pictures ("Images/" beside the program).
    void SetImageDir(const QString& dir) { imageDir_ = dir; }
    // How the model description keeps a size with its unit ("64*768 px") in
    // written order; the window passes the right-to-left interface's marks.
    void SetLeftToRightRun(std::function<QString(const QString&)> run) { leftToRight_ = std::move(run); }

    // Window shown: lists refilled, document loaded, serial reports taken, page 0.
    void FormShow();
    // Window closed: the serial engine's callbacks are given back.
    void FormClose();

    void ApplyLanguage();
    void LoadFromDocument();
    void ShowModuleInfo(std::uint32_t id);
    std::int32_t GetMaxWidth() const;
    void SaveToDocument();
    // Before Finish: one line per program holding more regions than the
    // chosen model takes, then the question whether to finish anyway; empty
    // when every program fits. Nothing is deleted for the user.
    QString RegionLimitWarning() const;

    // ---- the controls' events
    void ModuleClick(int item);  // sModule (models 10..17)
    void Module2Click(int item); // sModule2 (models 0..8)
    void Gen3Click(bool gen3);   // the two radio buttons before the model lists
    void HeightExit();
    void WidthExit();
    void ColorChange(int position);
    void ShowPage(int number); // every Next and Prev button: the page of its tag
    void UseDefaultClick(bool ticked);
    // Presets 1 "P10", 2 "P16", 3 "P3.75(Φ5)", 4 "P10(08)".
    void Preset(int n);
    void ReadBackClick();

    // ---- answers
    void CommReport(const QString& text, TColor color);
    void LanReport(const QString& text, TColor color, NStream* data);
    void HandleMessage(const platform::Message& msg);
    // Applies a 200-byte display image head read back from a controller to
    // the controls (not to the document).
    void ApplyHead(std::span<const std::uint8_t> head);
    // The data of a read-back answer, from either transport: applied when it
    // is a display image head; false, with the controls kept, otherwise.
    bool TakeReadBack(std::span<const std::uint8_t> answer);

    std::function<void()> onChanged;
    // The time text in front of a feedback message (the platform's time).
    std::function<QString()> timeText;

    // ---- what the controls show
    WizardList sModule, sModule2;
    bool gen3 = true; // BTNGen3 checked, else BTNGen2
    WizardList sColor, sDataPola, sOE, sDataMirror, sScan, sFrequency, sClkDelay, sStrDelay;
    std::int32_t sWidth = 0, sHeight = 0;
    bool sUse138 = false;
    std::int32_t sOEDelay = kMinOEDelay;
    std::int32_t sOptimize = 0;
    bool rbChangeProgram = false; // else rbBtnTest
    bool sAdvancedUseDefault = false;
    bool advancedEnabled = true; // page 2's controls other than the default box
    int page = 0;
    QString moduleInfo;
    QString cardImage; // path of the model's picture; the last one found stays
    QString feedback;
    TColor feedbackColor = 0;

    std::uint32_t maxPixels = 0, maxWidth = 0, maxHeight = 0;

    NkqFile& Screen() { return screen_; }

private:
    void ModelChosen(const WizardList& list, int item);
    // The model Finish stores: the selection of the checked list, else the
    // document's model.
    std::uint32_t ChosenModel() const;
    void SetFeedback(const QString& text, TColor color);
    void Changed();
    // A read-back's answer: taken with its report text, or refused in red.
    void ReadBackAnswered(const QString& text, std::span<const std::uint8_t> answer);

    NkqFile& screen_;
    const NLanguage& language_;
    ScreenWizardLinks links_;
    platform::HWND window_ = 0;
    QString imageDir_;
    std::function<QString(const QString&)> leftToRight_;
    bool attached_ = false;
};
