// What the temperature and count-down frames share: the controller draws a
// value over a rich-text caption, and the frame edits the value's font size,
// colours and position, the caption's offset, and the caption itself (kept
// in the region's content stream, with the region's vertical alignment).
#pragma once

#include "frames/family/NRegionFrame.h"
#include "frames/richtext/RichTextTools.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QSpinBox;
class RichPanel;

class NCaptionFrame : public NRegionFrame {
public:
    QGroupBox* ParamPanel = nullptr;
    QComboBox* UnitFont = nullptr;
    QComboBox* CountColor = nullptr;
    QComboBox* UnitColor = nullptr;
    QSpinBox* PosH = nullptr;
    QSpinBox* PosV = nullptr;
    QCheckBox* PosHMiddle = nullptr;
    QCheckBox* PosVMiddle = nullptr;
    QSpinBox* bgX = nullptr;
    QSpinBox* bgY = nullptr;
    RichPanel* richPanel = nullptr;

    // Yes/no question before content in another format is replaced by an
    // edit. Unset: a message box.
    std::function<bool(QWidget* parent, const QString& text)> confirm;

    // The font-size list for the screen's controller model; lowers
    // "FontSize" to the largest size the model has.
    void RebuildFontSizes();

protected:
    // Showing the region again also rebuilds the font size list, whose
    // length follows the controller model.
    void ReshowRegion() override;
    NCaptionFrame(frames::FrameEnvironment& env, RichTextTools::Member member, QWidget* parent);

    // Grid of the parameter panel, for the frame's own rows.
    QGridLayout* paramGrid = nullptr;
    // Labels the frames caption.
    QLabel* FontLabel = nullptr;
    QLabel* HorizontalLabel = nullptr;
    QLabel* VerticalLabel = nullptr;
    QLabel* BackgroundLabel = nullptr;
    QLabel* bgXLabel = nullptr;
    QLabel* bgYLabel = nullptr;

    // Fills the shared controls from the record (inside the loading guard).
    void LoadShared();
    // Loads the caption and the vertical alignment; clears the tools' flags.
    void LoadCaption();
    // Captions and lists of the shared controls.
    void ApplySharedLanguage();
    // Sets an attribute (unless loading) and redraws the region.
    void Store(const char* name, int value);
    void RedrawShown();

private:
    void ContentChanged();
};
