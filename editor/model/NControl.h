// The root of the editor model: the open screens, the current one, and the
// tree view that shows screens, programs and regions. Owned by the main
// window for the program's whole run; every other part reaches the open
// screens through it.
#pragma once

#include "editor/model/NEditorHost.h"
#include "editor/model/NParamsFrames.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class NFile;
class NProgram;
class NRegion;
class QTreeView;

namespace editor {
class BorderSource;
}

class NControl {
public:
    // The tree view must carry a QStandardItemModel (one is installed when it
    // has none). `borders` answers pattern widths and data; `frames` may be
    // null (no parameter frames are shown).
    NControl(QTreeView* treeView, NEditorHost& host, editor::BorderSource& borders,
             NParamsFrames* frames = nullptr);
    // Saves the edits of every screen (unless SaveAllForClose did) and
    // closes it, noting each in the settings' list of projects open at exit;
    // a failed save, or a file changed outside and so not written over, is
    // reported, as nobody can be asked here.
    virtual ~NControl();
    NControl(const NControl&) = delete;
    NControl& operator=(const NControl&) = delete;

    QTreeView* treeView = nullptr;
    NEditorHost& host;
    editor::BorderSource& borders;
    NParamsFrames* frames = nullptr;
    std::int32_t current = -1;
    std::vector<std::unique_ptr<NFile>> files;

    // New screen through the screen wizard; true when one was added.
    bool NewFile();
    // Opens a project file (a relative path is taken from the current
    // folder and kept absolute). A path that does not exist is ignored; a project
    // that is already open is brought to the front instead of opened twice; a
    // file that cannot be read is reported and left alone.
    NFile* OpenFile(const QString& path);
    // Saves the screen to its project file (Save). When the file was
    // changed outside since the screen read or wrote it, the user chooses
    // first: write over it, write a copy, or leave it; nothing is written
    // over it without that answer. True when the screen's own file was
    // written.
    bool SaveFile(NFile& file);
    // The Save command (Ctrl+S): the same rule as SaveFile, but
    // the window goes on while the screen's file is made and written on a
    // worker (NFile::SaveInBackground); a failure is reported when it ends,
    // and a file changed outside is found there and handled by
    // SaveChangedOutside.
    void SaveInBackground(NFile& file);
    // After a save in the background found the file changed outside: the
    // user is asked as in SaveFile, and what is to be written is written in
    // the background.
    void SaveChangedOutside(NFile& file);
    // Saves a screen that is about to close, when it holds edits; an
    // unchanged screen is not written. A save in the background is waited
    // for first; when it failed (reported), the user is asked at once
    // whether the screen closes anyway. A file changed outside is handled as
    // in SaveFile, with giving the edits up as a further choice. When the
    // save fails (reported), the user is asked whether it closes anyway;
    // true when it may close. Closing one screen and quitting both decide
    // here.
    bool SaveForClose(NFile& file);
    // Closes the screen after SaveForClose; false when it stays open.
    bool CloseFile(int index);
    // Before the quit: SaveForClose for every screen. False as soon as one is
    // to stay open, and then every screen stays as it is; when all may close,
    // none is written again as the model goes.
    bool SaveAllForClose();
    int GetFileCount() const { return int(files.size()); }
    NFile* GetFile(int index) const;
    NFile* GetCurrentFile() const;
    NProgram* GetCurrentProgram() const;
    NRegion* GetCurrentRegion() const;
    int IndexOfFile(const NFile* file) const;
    void AddProgram();
    void AddRegion(std::uint32_t type);
    void DeleteProgram();
    void DeleteRegion();
    void SelectFile(int i);
    void SelectProgram(int i, int j);
    void SelectRegion(int i, int j, int k);
    // What the user is told when the program moved or shrank regions of a
    // screen to fit it ("program / region" each): "file : Moved inside the
    // screen: ..."; empty when nothing changed.
    QString FittedText(const NFile& file, const QStringList& fitted) const;
    // Shows FittedText on the status line, when there is any.
    void ReportFitted(const NFile& file, const QStringList& fitted);
    // Selections made by the model itself: as the selections above (which
    // follow a click in the tree), and the object's node becomes the tree's
    // current node.
    void ShowFile(int i);
    void ShowProgram(int i, int j);
    // Stores a number typed into the shown frame but not yet confirmed.
    // Called before every command that reads or replaces the document, so
    // that the command sees what the frame shows.
    void CommitPendingEdits();
    // File name (without directory) of the first free "<screen>-n.kq3".
    QString NewFileName() const;
    bool IsNameFree(const QString& fullPath) const;
    // Index of the open screen whose project file is `path` (canonical
    // comparison), or -1.
    int FindOpenFile(const QString& path) const;
};
