// What the editor model needs from the main window: the tree flag, balloons,
// the lower panel for parameter frames, the MDI area for screen windows, the
// screen wizard, language texts, settings and the renderer. TMainForm is the
// real host; tests use a small fake.
#pragma once

#include "display/pipeline/ScreenCompiler.h"

#include <QString>

#include <functional>

class NFile;
class NRegion;
class NSetting;
class NStream;
class QWidget;
class TG_NWindow;

class NEditorHost {
public:
    virtual ~NEditorHost() = default;

    // Raised while the model changes the tree itself, so that the tree's
    // change event does not call back into the model.
    bool treeUpdating = false;
    // Re-applies the shown frame's captions (cleared when no frame is shown).
    std::function<void()> onFrameRefresh;

    virtual void ShowBalloon(const QString& text) = 0;
    // A line in the status bar that stays until the next one.
    virtual void ShowStatus(const QString& text) { ShowBalloon(text); }
    // Errors that must not pass unnoticed (a project that cannot be read or
    // saved).
    virtual void ReportError(const QString& text) = 0;
    // A screen could not be saved as it closes (the failure has been
    // reported): true when the user gives its changes up and lets it close.
    // A host that cannot ask keeps it open.
    virtual bool CloseUnsaved(NFile& /*file*/) { return false; }
    // What to do with a screen's edits when its project file was changed
    // outside since the screen read or wrote it.
    enum class OutsideChange {
        Overwrite, // write the screen over the file
        SaveAs,    // write the screen to another file (SaveAsPath)
        Discard,   // give the edits up (only offered as the screen closes)
        Keep,      // write nothing; the screen stays open as it is
    };
    virtual OutsideChange AskChangedOutside(NFile& /*file*/, bool /*closing*/) { return OutsideChange::Keep; }
    // The path for a copy of the screen chosen by the user; empty when none.
    virtual QString SaveAsPath(NFile& /*file*/) { return {}; }
    virtual QString GetParam(const QString& key) const = 0;
    virtual NSetting& Settings() = 0;
    // Shows a parameter frame in the lower panel; null shows none.
    virtual void SetParamsFrame(QWidget* frame) = 0;
    // Puts a new screen window into the multiple-document area.
    virtual void AddScreenWindow(TG_NWindow* window) = 0;
    // Runs the screen-settings wizard on a new screen; true when confirmed.
    virtual bool RunScreenWizard(NFile& file) = 0;
    // Renders the region's pages into `out`; false when nothing was rendered:
    // the panel then keeps what it shows, unless `fault` tells why the region
    // cannot be rendered, which the panel then shows instead.
    virtual bool RenderPreview(NRegion& region, NStream& out, QString& fault) = 0;
    // The renderer, pattern library and texts the compiler works with; null
    // when no compiler is available.
    virtual const pipeline::CompileServices* CompileServices() { return nullptr; }
};

// Raises the host's tree flag for a scope and restores the previous value.
class TreeUpdateGuard {
public:
    explicit TreeUpdateGuard(NEditorHost& host) : host_(host), saved_(host.treeUpdating) { host.treeUpdating = true; }
    ~TreeUpdateGuard() { host_.treeUpdating = saved_; }
    TreeUpdateGuard(const TreeUpdateGuard&) = delete;
    TreeUpdateGuard& operator=(const TreeUpdateGuard&) = delete;

private:
    NEditorHost& host_;
    bool saved_;
};
