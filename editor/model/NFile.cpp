#include "editor/model/NFile.h"

#include "editor/model/NControl.h"
#include "editor/model/NProgram.h"
#include "editor/model/NRegion.h"
#include "editor/model/TreeNodes.h"
#include "editor/widgets/NPanel.h"
#include "editor/widgets/TG_NWindow.h"

#include "document/NSetting.h"
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "ui/DirectionMarks.h"

#include <QFileInfo>
#include <QMdiSubWindow>

NFile::NFile(NControl* c) : control(c), document(std::make_unique<NkqFile>())
{
    document->dir = control->host.Settings().projDir;
    document->fileName = control->NewFileName();
    stamp_.Read(*document, document->dir + document->fileName, true);
}

NFile::NFile(NControl* c, std::unique_ptr<NkqFile> doc) : control(c), document(std::move(doc))
{
    Build(true);
    // Taken once the screen is built: what building evens out (an unusable
    // zoom) is not an edit of the user's.
    stamp_.Read(*document, document->dir + document->fileName, false);
}

NFile::~NFile()
{
    // A save under way is waited for, so that its failure is told; one
    // asked for meanwhile is covered by what follows.
    FinishSave();
    saveAgain_ = false;
    // Nobody can be asked here: a file changed outside is left as it is.
    if (!discarded_ && IsModified()) {
        if (ChangedOutside())
            control->host.ReportError(
                control->host.GetParam("ProjectChangedOutsideNotSaved").arg(document->dir + document->fileName));
        else
            Save();
    }
    if (window)
        window->OnActivate = nullptr;
    if (control->frames)
        control->frames->Unbind(this);
    TreeUpdateGuard guard(control->host);
    while (!programs.empty()) {
        std::unique_ptr<NProgram> p = std::move(programs.back());
        programs.pop_back();
        p.reset();
    }
    if (window) {
        TG_NWindow* w = window;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            delete sub;
        else
            delete w;
    }
    treenodes::RemoveNode(node);
    node = nullptr;
    document.reset();
}

void NFile::Attach() { Build(false); }

void NFile::Build(bool withPrograms)
{
    TreeUpdateGuard guard(control->host);
    // A zoom outside 1..3 (a hand-edited or older file) would draw no grid.
    document->preview = std::clamp<std::uint32_t>(document->preview, 1, 3);
    window = CreateScreenWindow(ui::IsolatedName(document->fileName));
    control->host.AddScreenWindow(window);
    window->SetScreen(int(document->preview), int(document->width), int(document->height));
    window->OnZoom = [this](int z) { SetZoom(z); };
    window->OnActivate = [this] { Activate(); };
    node = treenodes::AddNode(control->treeView, nullptr, document->fileName, 0, control->GetFileCount());
    treenodes::SelectNode(control->treeView, node);
    if (withPrograms) {
        for (const auto& doc : document->programs)
            programs.push_back(std::make_unique<NProgram>(this, doc.get()));
    }
    currentProgram = -1;
    ShowFrame();
    control->current = control->GetFileCount();
}

bool NFile::IsModified()
{
    FinishSave();
    return stamp_.Edited(*document);
}

bool NFile::ChangedOutside()
{
    FinishSave();
    return stamp_.ChangedOutside(document->dir + document->fileName);
}

bool NFile::Save()
{
    FinishSave();
    // The document's bytes are made once: written, they are what the file
    // holds.
    const QString path = document->dir + document->fileName;
    const QByteArray bytes = document->ToXml();
    QString error;
    if (NkqFile::WriteXml(path, bytes, &error)) {
        stamp_.Written(bytes);
        return true;
    }
    control->host.ReportError(error.isEmpty() ? path : error);
    return false;
}

void NFile::SaveInBackground(bool overwrite)
{
    if (writer_.Running()) {
        saveAgain_ = true;
        return;
    }
    writer_.Start(document->Copy(), document->dir + document->fileName, stamp_, overwrite);
}

std::optional<ProjectWriter::Outcome> NFile::FinishSave()
{
    std::optional<ProjectWriter::Result> result = writer_.Take();
    if (!result)
        return std::nullopt;
    switch (result->outcome) {
    case ProjectWriter::Outcome::Written:
        stamp_.Written(result->bytes);
        break;
    case ProjectWriter::Outcome::Failed:
        control->host.ReportError(result->error.isEmpty() ? document->dir + document->fileName : result->error);
        break;
    case ProjectWriter::Outcome::ChangedOutside:
        // Nothing was written: the save the user asked for is still to be
        // done once the user has answered (SaveEnded asks).
        saveAgain_ = true;
        break;
    case ProjectWriter::Outcome::Unchanged:
        break;
    }
    return result->outcome;
}

void NFile::SaveEnded()
{
    // Taken already when a close or another save waited for it.
    const std::optional<ProjectWriter::Outcome> outcome = FinishSave();
    if (outcome == ProjectWriter::Outcome::ChangedOutside) {
        // The user decides, as for any save; that covers one asked for
        // meanwhile.
        saveAgain_ = false;
        control->SaveChangedOutside(*this);
        return;
    }
    if (saveAgain_ && !writer_.Running()) {
        saveAgain_ = false;
        SaveInBackground();
    }
}

bool NFile::SaveAs(const QString& path)
{
    // One write at a time: the copy may be made over the screen's own file.
    FinishSave();
    QString target = path;
    if (!target.toLower().endsWith(QStringLiteral(".kq3")))
        target += QStringLiteral(".kq3");
    QString error;
    if (document->SaveToFile(target, &error))
        return true;
    control->host.ReportError(error.isEmpty() ? target : error);
    return false;
}

bool NFile::Rename(const QString& newName)
{
    if (newName == document->fileName)
        return true;
    NEditorHost& host = control->host;
    const auto refuse = [&](const QString& reason) {
        // A pasted name may be very long: the message shows its start.
        constexpr int kShown = 60;
        const QString shown = newName.size() > kShown ? newName.left(kShown) + QChar(0x2026) : newName;
        host.ReportError(host.GetParam("ScreenNotRenamed").arg(document->fileName, shown, reason));
        return false;
    };
    // A name is a file name in the project's directory, never a path, and
    // says something before its extension (blanks alone would show as ".kq3").
    const QString extension = QStringLiteral(".kq3");
    const QString stem = newName.endsWith(extension, Qt::CaseInsensitive) ? newName.chopped(extension.size()) : newName;
    if (stem.trimmed().isEmpty() || newName.contains(QLatin1Char('/')) || newName.contains(QLatin1Char('\\'))
        || newName == QStringLiteral(".") || newName == QStringLiteral(".."))
        return refuse(host.GetParam("NameNotAFileName"));
    const QString target = document->dir + newName;
    if (!control->IsNameFree(target) || QFileInfo::exists(target))
        return refuse(host.GetParam("NameTaken"));
    // Renaming writes the screen under the new name and removes the old
    // file, which would lose what was changed in it outside.
    if (ChangedOutside())
        return refuse(host.GetParam("ProjectChangedOutsideSaveFirst"));
    if (QString error; !document->Rename(newName, &error)) {
        // The file system's reason, without the (long) path before it.
        const QString prefix = target + QStringLiteral(": ");
        return refuse(error.startsWith(prefix) ? error.mid(prefix.size()) : error);
    }
    stamp_.Written(*document);
    if (window)
        window->setWindowTitle(ui::IsolatedName(newName));
    if (node)
        node->setText(newName);
    return true;
}

void NFile::ShowFrame()
{
    NEditorHost& host = control->host;
    if (NParamsFrames* frames = control->frames) {
        host.onFrameRefresh = [frames] { frames->ApplyLanguage(); };
        host.SetParamsFrame(frames->ShowScreen(*this));
    } else {
        host.onFrameRefresh = nullptr;
        host.SetParamsFrame(nullptr);
    }
}

void NFile::AddProgram()
{
    if (programs.size() >= NkqFile::kMaxPrograms) {
        control->host.ShowBalloon(control->host.GetParam("NumberOfProgramHasReachedItsMaximum"));
        return;
    }
    programs.push_back(std::make_unique<NProgram>(this));
    currentProgram = GetProgramCount() - 1;
}

std::unique_ptr<NProgram> NFile::RemoveProgram(NProgram* program)
{
    const int at = IndexOfProgram(program);
    if (at < 0)
        return nullptr;
    std::unique_ptr<NProgram> taken = std::move(programs[size_t(at)]);
    programs.erase(programs.begin() + at);
    for (int k = 0; k < GetProgramCount(); ++k)
        treenodes::SetStateIndex(programs[size_t(k)]->node, k);
    return taken;
}

void NFile::SwapProgram(int i, int j)
{
    if (!GetProgram(i) || !GetProgram(j) || i == j)
        return;
    TreeUpdateGuard guard(control->host);
    std::swap(programs[size_t(i)], programs[size_t(j)]);
    document->SwapProgram(unsigned(i), unsigned(j));
    NProgram* wasAtI = programs[size_t(j)].get();
    NProgram* nowAtI = programs[size_t(i)].get();
    treenodes::SetStateIndex(nowAtI->node, i);
    treenodes::SetStateIndex(wasAtI->node, j);
    // Node order follows list order: put the lower index's node first.
    if (i < j)
        treenodes::MoveBefore(control->treeView, nowAtI->node, wasAtI->node);
    else
        treenodes::MoveBefore(control->treeView, wasAtI->node, nowAtI->node);
}

NProgram* NFile::GetProgram(int index) const
{
    return index >= 0 && index < GetProgramCount() ? programs[size_t(index)].get() : nullptr;
}

int NFile::IndexOfProgram(const NProgram* program) const
{
    for (int i = 0; i < GetProgramCount(); ++i)
        if (programs[size_t(i)].get() == program)
            return i;
    return -1;
}

int NFile::GetFontSizeCount() const { return document->GetFontSizeCount(); }

QStringList NFile::Refresh()
{
    QStringList fitted;
    if (window) {
        window->SetScreen(int(document->preview), int(document->width), int(document->height));
        window->ClearBorder();
    }
    for (auto& p : programs)
        p->CheckBorder(true, &fitted);
    // The frame below shows the changed document too (model, size, limits).
    if (control->GetCurrentFile() == this)
        Activate();
    return fitted;
}

QStringList NFile::FitRegionsToScreen()
{
    QStringList fitted;
    for (auto& p : programs)
        p->FitRegionsToScreen(&fitted);
    return fitted;
}

void NFile::Activate()
{
    TreeUpdateGuard guard(control->host);
    control->current = control->IndexOfFile(this);
    QStandardItem* select = node;
    if (NProgram* p = GetProgram(currentProgram)) {
        if (NRegion* r = p->GetRegion(p->currentRegion)) {
            r->ShowFrame();
            select = r->node;
        } else {
            p->ShowFrame();
            select = p->node;
        }
    } else {
        ShowFrame();
    }
    treenodes::SelectNode(control->treeView, select);
}

void NFile::SetZoom(int z)
{
    document->preview = std::uint32_t(std::clamp(z, 1, 3));
    for (auto& p : programs)
        p->Redraw();
}

bool NFile::CreateData(NStream& out, QString& error)
{
    const pipeline::CompileServices* services = control->host.CompileServices();
    if (!services) {
        error = QStringLiteral("compiler not available");
        return false;
    }
    return pipeline::CompileScreen(*document, out, error, *services);
}

bool NFile::CheckOverlap(QString* where) const
{
    for (const auto& p : programs) {
        if (p->HasOverlap()) {
            if (where)
                *where = p->GetName();
            return true;
        }
    }
    return false;
}
