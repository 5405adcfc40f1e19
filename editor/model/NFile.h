// One open screen: its document, its screen window, its tree node and its
// programs.
#pragma once

#include "editor/model/ProjectStamp.h"
#include "editor/model/ProjectWriter.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class NControl;
class NProgram;
class NkqFile;
class NStream;
class QStandardItem;
class TG_NWindow;

class NFile {
public:
    // A new screen: default document in the project directory under the
    // first free name; no window or node until Attach.
    explicit NFile(NControl* control);
    // An opened screen: builds window, node and programs from the document.
    NFile(NControl* control, std::unique_ptr<NkqFile> document);
    // Waits for a save in the background to end (a failure is reported),
    // saves the document's edits (a failure is reported) unless it was
    // discarded or its file was changed outside meanwhile (reported, not
    // written over), then removes programs, window and node.
    ~NFile();
    NFile(const NFile&) = delete;
    NFile& operator=(const NFile&) = delete;

    std::vector<std::unique_ptr<NProgram>> programs;
    NControl* control = nullptr;
    QPointer<TG_NWindow> window;
    QStandardItem* node = nullptr;
    std::unique_ptr<NkqFile> document;
    std::int32_t currentProgram = -1;

    void Attach();
    // The document is not saved when this screen goes: a new screen whose
    // wizard was cancelled leaves nothing behind, and a screen that was saved
    // (or given up by the user) just before it closes is not written again.
    void Discard() { discarded_ = true; }
    // True when the document holds changes its project file does not have.
    // This and every other call below that reads or writes the project file
    // first waits for a save in the background to end and takes its result.
    bool IsModified();
    // True when the project file on disk is no longer what this screen last
    // read or wrote: someone else changed, replaced or removed it.
    bool ChangedOutside();
    // Writes the project file as it is (NControl::SaveFile asks first when
    // the file changed outside).
    bool Save();
    // Save without holding the window: a copy of the document is made into
    // the file's bytes and written on a worker (ProjectWriter). Unless
    // `overwrite`, a file changed outside is left alone and the user asked
    // when the save ends (NControl::SaveChangedOutside), and a file that
    // holds the document's bytes already is not written again. Asked while
    // one runs, the save runs once more when that one ends, with the edits
    // made meanwhile.
    void SaveInBackground(bool overwrite = false);
    // From SaveInBackground until the save, and one asked for meanwhile,
    // have ended and their result is taken.
    bool Saving() const { return writer_.Running() || saveAgain_; }
    // Waits for a save in the background to end and takes its result: a
    // written file becomes what the screen last wrote, a failure is
    // reported. Empty when none ran.
    std::optional<ProjectWriter::Outcome> FinishSave();
    // A save decided now covers the one asked for while another ran.
    void DropQueuedSave() { saveAgain_ = false; }
    // Writes a copy (".kq3" appended unless the path ends in it); the screen
    // keeps its own name.
    bool SaveAs(const QString& path);
    // Renames the project file; refused, with a message naming the file and
    // the reason, for a name that is taken, that holds a path separator, that
    // is empty or that the file system cannot hold, and while the file has
    // been changed outside.
    bool Rename(const QString& newName);
    void ShowFrame();
    void AddProgram();
    std::unique_ptr<NProgram> RemoveProgram(NProgram* program);
    void SwapProgram(int i, int j);
    NProgram* GetProgram(int index) const;
    int GetProgramCount() const { return int(programs.size()); }
    int IndexOfProgram(const NProgram* program) const;
    int GetFontSizeCount() const;
    // Shows the screen again after its size, model or border limits changed
    // (wizard, read-back) and brings the regions inside it; returns
    // "program / region" for each region that moved or shrank.
    QStringList Refresh();
    // Brings every region that reaches outside the screen's border inside it
    // as a border change would (NProgram::FitRegionsToScreen); returns
    // "program / region" for each region that changed.
    QStringList FitRegionsToScreen();
    void Activate();
    void SetZoom(int z);
    // Compiles the screen into a display image; false with a reason when the
    // compiler is not available or fails.
    bool CreateData(NStream& out, QString& error);
    // True when two regions of one program overlap; `where` names the program.
    bool CheckOverlap(QString* where = nullptr) const;

private:
    void Build(bool withPrograms);
    // On the window's thread, when a save in the background has ended.
    void SaveEnded();

    bool discarded_ = false;
    bool saveAgain_ = false;
    ProjectStamp stamp_;
    // Last: a save under way ends before the rest of the screen goes.
    ProjectWriter writer_{[this] { SaveEnded(); }};
};
