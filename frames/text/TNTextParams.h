// The parameter frame of a text region: rectangle, display and clear
// effects with their speeds, dwell time, and the rich content edited in
// place or in the page editor. While the display effect is a continuous
// horizontal move (202, 203) the content is single-line.
#pragma once

#include "frames/family/NRegionFrame.h"
#include "frames/pageeditor/PageRecords.h"

#include <functional>

class QPushButton;
class QTimer;
class RichPanel;

namespace frames {
class EffectPanel;
}

class TNTextParams : public NRegionFrame {
public:
    explicit TNTextParams(frames::FrameEnvironment& env, QWidget* parent = nullptr);

    void ApplyLanguage(int unused) override;

    // Continuous horizontal moves need single-line content; every continuous
    // move disables the clear effect.
    static bool IsHorizontalMove(int effect) { return effect == 202 || effect == 203; }
    static bool IsContinuousMove(int effect) { return effect >= 202 && effect <= 205; }

    frames::EffectPanel* effects = nullptr;
    RichPanel* richPanel = nullptr;
    QPushButton* Editor = nullptr;

    // The page editor on the record (modal); the record comes back with the
    // content written and the vertical alignment chosen. Unset: TNhfEditorForm.
    std::function<void(QWidget* parent, NStreamEdit& record)> editPage;
    // Yes/no question (OK/Cancel). Unset: a message box.
    std::function<bool(QWidget* parent, const QString& text)> confirm;

    // The handlers, public so that the logic is driven without a display.
    void DispEffectChosen(int code);
    void ClearEffectChosen(int code);
    void TimeEdited(int tag);
    void EditorClicked();

    // Each edit stores the content at once; the region's panel is rendered
    // again once typing pauses. Flush renders a pending panel now; anything
    // that shows pages of the region (or another region) calls it first.
    void Flush();
    bool HasPendingRender() const { return pendingRender_ != nullptr; }
    // How long typing must pause before the panel follows.
    static constexpr int kRenderDelayMs = 250;

    void Unbind(const void* object) override;

protected:
    void LoadRegion() override;

private:
    // Renders the shown region's panel now; a pending render is dropped.
    void RenderNow();
    void RenderLater();
    bool Ask(const QString& text);
    void ContentChanged();
    void SetSingleLine(bool on);
    void EnableClear(int dispEffect);
    void ApplyTextDirection();

    QTimer* renderTimer_ = nullptr;
    // The region whose panel waits for the timer (the one shown when the
    // edit was made); cleared when it renders or goes.
    NRegion* pendingRender_ = nullptr;
};
