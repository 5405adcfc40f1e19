// The parameter frames as the editor model sees them: a frame is shown for
// the selected screen, program or region, region frames carry the
// geometry edits, and a frame bound to an object is unbound before that
// object goes away.
#pragma once

class NFile;
class NProgram;
class NRegion;
class QWidget;

class NParamsFrames {
public:
    virtual ~NParamsFrames() = default;
    enum class Edit { X, Y, W, H };
    // Binds the matching frame and returns it (null: no frame for it).
    virtual QWidget* ShowScreen(NFile& file) = 0;
    virtual QWidget* ShowProgram(NProgram& program) = 0;
    virtual QWidget* ShowRegion(NRegion& region) = 0;
    // Re-applies the captions of the frame shown last.
    virtual void ApplyLanguage() = 0;
    // The region frame's geometry edit, when that frame is bound to `region`.
    virtual void SetRegionEdit(NRegion& region, Edit edit, int value) = 0;
    // Forget every binding to the object, which is about to be destroyed.
    virtual void Unbind(const void* object) = 0;
    // Stores what the user typed into a shown frame but has not yet
    // confirmed (an edit still being typed in), through the same setters as
    // confirming it would.
    virtual void CommitPendingEdits() {}
    // Shows the screen's values again when its frame is the one shown: a
    // window outside the frame (brightness, timed switching) changed them.
    virtual void ReloadScreen(NFile& file) { (void)file; }
};
