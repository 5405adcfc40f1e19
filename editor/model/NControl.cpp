#include "editor/model/NControl.h"

#include "editor/model/NFile.h"
#include "editor/model/NProgram.h"
#include "editor/model/NRegion.h"
#include "editor/model/TreeNodes.h"
#include "editor/widgets/TG_NWindow.h"

#include "document/ImageError.h"
#include "document/NCardType.h"
#include "document/NSetting.h"
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/FileRead.h"

#include <QFileInfo>
#include <QStandardItemModel>
#include <QTreeView>

NControl::NControl(QTreeView* view, NEditorHost& h, editor::BorderSource& b, NParamsFrames* f)
    : treeView(view), host(h), borders(b), frames(f)
{
    TreeUpdateGuard guard(host);
    if (treeView && !qobject_cast<QStandardItemModel*>(treeView->model()))
        treeView->setModel(new QStandardItemModel(treeView));
}

NControl::~NControl()
{
    TreeUpdateGuard guard(host);
    // Screens go in opening order; each with edits is saved by its
    // destructor (unless SaveAllForClose saved it already), and a failure
    // there is reported without stopping the others.
    for (auto& f : files) {
        host.Settings().AddFile(f->document->dir + f->document->fileName);
        f.reset();
    }
    files.clear();
}

bool NControl::NewFile()
{
    auto file = std::make_unique<NFile>(this);
    if (host.RunScreenWizard(*file)) {
        file->Attach();
        files.push_back(std::move(file));
        return true;
    }
    // Nothing was written for it, and nothing is now.
    file->Discard();
    return false;
}

int NControl::FindOpenFile(const QString& path) const
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty())
        return -1;
    for (int i = 0; i < GetFileCount(); ++i) {
        const NkqFile& d = *files[size_t(i)]->document;
        if (QFileInfo(d.dir + d.fileName).canonicalFilePath() == wanted)
            return i;
    }
    return -1;
}

namespace {

// What a project holds beyond the document's and its model's limits (a file
// made by hand or by another program): kept as it is, and told as it opens.
// Programs with more regions than the model allows are named, up to a few.
QStringList BeyondLimits(const NEditorHost& host, const NkqFile& d)
{
    QStringList beyond;
    if (d.programs.size() > NkqFile::kMaxPrograms)
        beyond << host.GetParam(QStringLiteral("ProgramsBeyondLimit"))
                      .arg(d.programs.size())
                      .arg(NkqFile::kMaxPrograms);
    // A model that is not in the table is told by the size check.
    if (!FindCardType(d.type))
        return beyond;
    constexpr int kNamed = 5;
    const std::uint32_t maxRegions = d.GetMaxRegions();
    int named = 0;
    for (std::size_t i = 0; i < d.programs.size(); ++i) {
        const NkqProgram& p = *d.programs[i];
        if (p.regions.size() <= maxRegions)
            continue;
        if (named++ == kNamed) {
            beyond << QStringLiteral("...");
            break;
        }
        // A program without a name is told by its place.
        const QString program = p.name.isEmpty() ? QString::number(i + 1) : p.name;
        beyond << host.GetParam(QStringLiteral("RegionsBeyondLimit"))
                      .arg(program)
                      .arg(p.regions.size())
                      .arg(maxRegions);
    }
    return beyond;
}

} // namespace

NFile* NControl::OpenFile(const QString& given)
{
    // The screen keeps its path for saving and for the next start, which may
    // run from another folder.
    const QString path = QFileInfo(given).absoluteFilePath();
    // A name that leads nowhere opens nothing and says nothing; anything
    // else that is not a project file it can read is reported below.
    if (fileread::Absent(path))
        return nullptr;
    // Two screens on one file would be saved over each other at exit.
    if (const int open = FindOpenFile(path); open >= 0) {
        ShowFile(open);
        return files[size_t(open)].get();
    }
    QString error;
    std::unique_ptr<NkqFile> doc = NkqFile::Open(path, &error);
    if (!doc) {
        // Never written back: the screen is not opened at all.
        host.ReportError(error.isEmpty() ? path : error);
        return nullptr;
    }
    // A size the model does not allow (a file made by hand) stays as it is,
    // but no display image is built from it: the user learns that now,
    // before anything of the screen is built.
    if (const NkqFile& d = *doc; !ScreenSizeAllowed(d.type, d.width, d.height))
        host.ReportError(d.dir + d.fileName + QStringLiteral(" : ") + host.GetParam("ScreenSizeOutOfRange")
                         + QStringLiteral(" : ") + ScreenSizeDetail(d));
    if (const QStringList beyond = BeyondLimits(host, *doc); !beyond.isEmpty())
        host.ReportError(doc->dir + doc->fileName + QStringLiteral(" : ") + host.GetParam("ProjectBeyondLimits")
                         + QStringLiteral(" : ") + beyond.join(QStringLiteral(", ")));
    files.push_back(std::make_unique<NFile>(this, std::move(doc)));
    // A file made by hand or for a larger screen may hold regions beyond the
    // screen's edges; they are brought inside as after a size change, and
    // the user is told which.
    ReportFitted(*files.back(), files.back()->FitRegionsToScreen());
    // The window shows the first program's regions at once, as after a click
    // on it; a screen without programs stays selected itself.
    if (files.back()->GetProgramCount() > 0)
        ShowProgram(GetFileCount() - 1, 0);
    return files.back().get();
}

namespace {

enum class Written { File, Copy, GivenUp, Kept, Failed, Started };

// One rule for saving, closing and quitting: a file changed outside is
// written over only when the user says so. `background`: the screen's own
// file is written on a worker (Started).
Written WriteEdits(NEditorHost& host, NFile& file, bool closing, bool background)
{
    // What was asked for while a save ran is decided here and now.
    file.FinishSave();
    file.DropQueuedSave();
    if (file.ChangedOutside()) {
        switch (host.AskChangedOutside(file, closing)) {
        case NEditorHost::OutsideChange::Overwrite:
            break;
        case NEditorHost::OutsideChange::SaveAs: {
            const QString path = host.SaveAsPath(file);
            if (path.isEmpty())
                return Written::Kept;
            return file.SaveAs(path) ? Written::Copy : Written::Failed;
        }
        case NEditorHost::OutsideChange::Discard:
            return closing ? Written::GivenUp : Written::Kept;
        case NEditorHost::OutsideChange::Keep:
            return Written::Kept;
        }
    } else if (!file.IsModified()) {
        // The file holds the very bytes saving would write.
        return Written::File;
    }
    if (background) {
        file.SaveInBackground(true);
        return Written::Started;
    }
    return file.Save() ? Written::File : Written::Failed;
}

} // namespace

bool NControl::SaveFile(NFile& file) { return WriteEdits(host, file, false, false) == Written::File; }

void NControl::SaveInBackground(NFile& file) { file.SaveInBackground(); }

void NControl::SaveChangedOutside(NFile& file) { WriteEdits(host, file, false, true); }

bool NControl::SaveForClose(NFile& file)
{
    // Closing waits for a save under way; one that failed has been told,
    // and is not tried again before the user is asked.
    if (file.FinishSave() == ProjectWriter::Outcome::Failed && file.IsModified()) {
        file.DropQueuedSave();
        return host.CloseUnsaved(file);
    }
    if (!file.IsModified())
        return true;
    switch (WriteEdits(host, file, true, false)) {
    case Written::File:
    case Written::Copy:
    case Written::GivenUp:
        return true;
    case Written::Kept:
        return false;
    case Written::Failed:
    case Written::Started:
        break;
    }
    return host.CloseUnsaved(file);
}

bool NControl::CloseFile(int i)
{
    NFile* file = GetFile(i);
    if (!file || !SaveForClose(*file))
        return false;
    // The question runs the event loop: find the screen again.
    i = IndexOfFile(file);
    if (i < 0)
        return false;
    TreeUpdateGuard guard(host);
    std::unique_ptr<NFile> closing = std::move(files[size_t(i)]);
    files.erase(files.begin() + i);
    // Saved just now, or given up by the user: not written again.
    closing->Discard();
    closing.reset(); // removes window and node
    for (int k = 0; k < GetFileCount(); ++k)
        treenodes::SetStateIndex(files[size_t(k)]->node, k);
    if (files.empty()) {
        current = -1;
        host.SetParamsFrame(nullptr);
        host.onFrameRefresh = nullptr;
        return true;
    }
    ShowFile(std::min(i, GetFileCount() - 1));
    return true;
}

bool NControl::SaveAllForClose()
{
    // By index: the question runs the event loop.
    for (int i = 0; i < GetFileCount(); ++i)
        if (!SaveForClose(*files[size_t(i)]))
            return false;
    for (const auto& f : files)
        f->Discard();
    return true;
}

NFile* NControl::GetFile(int index) const
{
    return index >= 0 && index < GetFileCount() ? files[size_t(index)].get() : nullptr;
}

NFile* NControl::GetCurrentFile() const { return GetFile(current); }

NProgram* NControl::GetCurrentProgram() const
{
    NFile* f = GetCurrentFile();
    return f ? f->GetProgram(f->currentProgram) : nullptr;
}

NRegion* NControl::GetCurrentRegion() const
{
    NProgram* p = GetCurrentProgram();
    return p ? p->GetRegion(p->currentRegion) : nullptr;
}

int NControl::IndexOfFile(const NFile* file) const
{
    for (int i = 0; i < GetFileCount(); ++i)
        if (files[size_t(i)].get() == file)
            return i;
    return -1;
}

void NControl::AddProgram()
{
    if (NFile* f = GetCurrentFile())
        f->AddProgram();
    else
        host.ShowBalloon(host.GetParam("PleaseSelectAFile"));
}

void NControl::AddRegion(std::uint32_t type)
{
    if (NProgram* p = GetCurrentProgram())
        p->AddRegion(type);
    else
        host.ShowBalloon(host.GetParam("PleaseSelectAProgram"));
}

void NControl::DeleteProgram()
{
    NFile* f = GetCurrentFile();
    NProgram* p = GetCurrentProgram();
    if (!f || !p)
        return;
    const int at = f->IndexOfProgram(p);
    {
        TreeUpdateGuard guard(host);
        f->currentProgram = -1;
        std::unique_ptr<NProgram> gone = f->RemoveProgram(p);
        gone.reset();
    }
    // The next program (the previous one after the last, the screen after
    // the only one) takes the deleted one's place in the tree and the model.
    if (f->GetProgramCount() > 0)
        ShowProgram(current, std::min(at, f->GetProgramCount() - 1));
    else
        ShowFile(current);
}

void NControl::DeleteRegion()
{
    NFile* f = GetCurrentFile();
    NProgram* p = GetCurrentProgram();
    NRegion* r = GetCurrentRegion();
    if (!p || !r)
        return;
    const int at = p->IndexOfRegion(r);
    {
        TreeUpdateGuard guard(host);
        p->SelectRegion(-1);
        std::unique_ptr<NRegion> gone = p->RemoveRegion(r);
        gone.reset();
    }
    // Likewise the neighbouring region, or the program after its last one.
    if (p->GetRegionCount() > 0)
        SelectRegion(current, f->currentProgram, std::min(at, p->GetRegionCount() - 1));
    else
        ShowProgram(current, f->currentProgram);
}

QString NControl::FittedText(const NFile& file, const QStringList& fitted) const
{
    if (fitted.isEmpty())
        return {};
    return file.document->fileName + QStringLiteral(" : ")
           + host.GetParam("RegionsFittedToScreen").arg(fitted.join(QStringLiteral(", ")));
}

void NControl::ReportFitted(const NFile& file, const QStringList& fitted)
{
    if (const QString text = FittedText(file, fitted); !text.isEmpty())
        host.ShowStatus(text);
}

void NControl::ShowFile(int i)
{
    SelectFile(i);
    if (NFile* f = GetFile(i)) {
        TreeUpdateGuard guard(host);
        treenodes::SelectNode(treeView, f->node);
    }
}

void NControl::ShowProgram(int i, int j)
{
    SelectProgram(i, j);
    if (NProgram* p = GetFile(i) ? GetFile(i)->GetProgram(j) : nullptr) {
        TreeUpdateGuard guard(host);
        treenodes::SelectNode(treeView, p->node);
    }
}

void NControl::SelectFile(int i)
{
    NFile* f = GetFile(i);
    if (!f)
        return;
    current = i;
    f->currentProgram = -1;
    f->ShowFrame();
    if (f->window) {
        f->window->SetProgramPanel(nullptr);
        f->window->ClearRegionClosures();
        f->window->BringToFront();
    }
}

void NControl::SelectProgram(int i, int j)
{
    NFile* f = GetFile(i);
    NProgram* p = f ? f->GetProgram(j) : nullptr;
    if (!p)
        return;
    current = i;
    f->currentProgram = j;
    if (f->window)
        f->window->BringToFront();
    p->ShowFrame();
    p->SelectRegion(-1);
    p->DrawBorder();
}

void NControl::SelectRegion(int i, int j, int k)
{
    NFile* f = GetFile(i);
    NProgram* p = f ? f->GetProgram(j) : nullptr;
    if (!p || !p->GetRegion(k))
        return;
    current = i;
    if (f->window)
        f->window->BringToFront();
    f->currentProgram = j;
    if (TG_NWindow* w = f->window) {
        w->SetProgramPanel(p->canvas.get());
        w->OnMoveLeft = [p] { p->MoveRegionLeft(); };
        w->OnMoveRight = [p] { p->MoveRegionRight(); };
        w->OnMoveUp = [p] { p->MoveRegionUp(); };
        w->OnMoveDown = [p] { p->MoveRegionDown(); };
        w->OnPrevPage = [p] { p->PrevPage(); };
        w->OnNextPage = [p] { p->NextPage(); };
        w->closureOwner = p;
    }
    p->DrawBorder();
    p->SelectRegion(k);
}

void NControl::CommitPendingEdits()
{
    if (frames)
        frames->CommitPendingEdits();
}

QString NControl::NewFileName() const
{
    const QString prefix = host.Settings().projDir + host.GetParam("screen");
    for (int n = 1;; ++n) {
        const QString candidate = prefix + QStringLiteral("-%1.kq3").arg(n);
        if (!QFileInfo::exists(candidate) && IsNameFree(candidate))
            return QFileInfo(candidate).fileName();
    }
}

bool NControl::IsNameFree(const QString& fullPath) const
{
    for (const auto& f : files)
        if (f->document->dir + f->document->fileName == fullPath)
            return false;
    return true;
}
