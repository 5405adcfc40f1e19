// The common part of the six region frames: the region shown, its record,
// and the captioned rectangle panel with the four geometry edits. Leaving the
// group of geometry edits, or pressing Enter in one, moves and resizes the
// region by every number typed there, applied together through the editor's
// clamping (NRegion::SetTyped), which writes the stored values back into the
// edits. Going from one of the four edits to another applies nothing yet. A
// number typed but not yet confirmed is applied the same way before any
// command reads the document (CommitPendingEdits).
#pragma once

#include "frames/family/FrameWidgets.h"
#include "frames/family/NParamsFrame.h"
#include "editor/model/NParamsFrames.h"

#include "display/render/LedColor.h"

#include <array>
#include <optional>

class NRegion;
struct PageEditorEnv;
class NkqRegion;
class QGroupBox;
class QLabel;

class NRegionFrame : public NParamsFrame {
public:
    // Loads a region into the frame. Showing the region already shown only
    // refreshes it (ReshowRegion); another region is bound and, when it has
    // a record, loaded with the loading flag raised (LoadRegion).
    void SetRegion(NRegion* region);
    void Unbind(const void* object) override;

    // The geometry edit of `edit`, written by the region setters.
    void SetGeometryEdit(NParamsFrames::Edit edit, int value);
    // Moves or resizes the shown region by the edit's value, together with
    // every other geometry edit typed into (the handler of leaving the group
    // and of Enter).
    void EditXExit(QLineEdit* sender);
    // Applies every geometry edit the user changed since it was last filled
    // or applied, together, as leaving the group would.
    void CommitPendingEdits();

    NRegion* shown = nullptr;
    NkqRegion* doc = nullptr;

    QGroupBox* AdvPanel1 = nullptr; // the rectangle panel
    frames::NumberEdit* EditX = nullptr;
    frames::NumberEdit* EditY = nullptr;
    frames::NumberEdit* EditW = nullptr;
    frames::NumberEdit* EditH = nullptr;
    QLabel* LabelX = nullptr;
    QLabel* LabelY = nullptr;
    QLabel* LabelW = nullptr;
    QLabel* LabelH = nullptr;

protected:
    // A geometry edit stores the value and renders the region again.
    explicit NRegionFrame(frames::FrameEnvironment& env, QWidget* parent = nullptr);

    bool IsShown(const NRegion* region) const { return region && region == shown; }
    // How many more bytes the content of the region shown can take before
    // its project is beyond what opens again (see NkqFile::Room): the
    // project holds the content as base64. No bound while no region is shown.
    qint64 ProjectRoom() const;
    // Whether `region` goes when `object` does: the region itself, its
    // program or its screen.
    static bool GoesWith(const NRegion& region, const void* object);
    // Fills the frame's controls from `doc` (never null here) while the
    // loading flag keeps the change handlers from writing back.
    virtual void LoadRegion() = 0;
    // Refreshes the frame when the region already shown is shown again.
    virtual void ReshowRegion() { RefreshGeometry(); }
    // Remembers the region and its record.
    void Bind(NRegion* region);
    // Fills the four edits from the record.
    void RefreshGeometry();
    void ApplyGeometryCaptions();
    // What the page editor opened from this frame gets: the frame's
    // interface texts and the project folder.
    PageEditorEnv PageEnv() const;
    // Which LEDs the screen of the region shown lights for text, with the
    // program's text threshold and filter colour; nothing while no region
    // of a screen is shown.
    std::optional<display::LedRule> TextLedRule() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Applies the modified edits and `confirmed` (which may be null) together.
    void ApplyEdits(QLineEdit* confirmed);
    bool IsGeometryEdit(const QWidget* widget) const;
    std::array<frames::NumberEdit*, 4> Edits() const { return {EditX, EditY, EditW, EditH}; }
};
