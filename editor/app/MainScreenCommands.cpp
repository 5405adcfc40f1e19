// The commands on the current screen: new, open, save, export, send,
// preview, the screen's settings and the requests to its controller.
#include "editor/app/TMainForm.h"

#include "editor/app/MainFormParts.h"
#include "editor/app/StartupProjects.h"

#include "editor/model/NControl.h"
#include "editor/model/NFile.h"
#include "editor/model/NProgram.h"

#include "document/FileRead.h"
#include "document/ImageError.h"
#include "document/NCardType.h"
#include "document/NLanguage.h"
#include "document/NSetting.h"
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/WholeFile.h"
#include "display/pipeline/NCreateDataThread.h"
#include "display/pipeline/ScreenCompiler.h"
#include "display/pipeline/SnapshotCompiler.h"
#include "platform/FreeMemory.h"

#include <QProgressBar>

#include <algorithm>
#include <utility>

using mainform::FileFilter;

bool TMainForm::RequirePassword() { return !setting_->UsePassword || (prompts.password && prompts.password()); }

bool TMainForm::Confirm(const QString& key)
{
    return prompts.confirm && prompts.confirm(GetParam(key), GetParam(QStringLiteral("delete")));
}

void TMainForm::RunWindow(const std::function<void()>& window)
{
    if (window)
        window();
}

void TMainForm::fNewClick()
{
    if (RequirePassword())
        control_->NewFile();
}

void TMainForm::fOpenClick()
{
    const QString filter = FileFilter(GetParam(QStringLiteral("KqScreenFile")), QStringLiteral("*.kq3"));
    const QString path = prompts.openFile(filter, setting_->projDir);
    if (!path.isEmpty())
        control_->OpenFile(path);
}

void TMainForm::fSaveClick()
{
    if (NFile* f = control_->GetCurrentFile())
        control_->SaveInBackground(*f);
}

void TMainForm::fSaveAsClick()
{
    NFile* f = control_->GetCurrentFile();
    if (!f)
        return;
    if (const QString path = SaveAsPath(*f); !path.isEmpty())
        f->SaveAs(path);
}

void TMainForm::fExportKQSClick()
{
    NFile* f = control_->GetCurrentFile();
    if (!f || kqsBusy_)
        return;
    const QString filter = FileFilter(GetParam(QStringLiteral("KqsFile")), QStringLiteral("*.kqs"));
    QString path = prompts.saveFile(filter, setting_->projDir, QStringLiteral("default.kqs"));
    if (path.isEmpty())
        return;
    // The screen is copied now; the build runs on the build thread, as for
    // sending, and its answer comes to this window.
    auto request = std::make_unique<CreateDataParams>();
    request->file = SnapshotCompiler(*f->document);
    request->index = 0;
    request->window = Handle();
    if (!dataThread_ || !dataThread_->Post(std::move(request)))
        return;
    kqsPath_ = WithExtension(path, QStringLiteral(".kqs"));
    kqsBusy_ = true;
    if (progressBar_)
        progressBar_->setRange(0, 0);
}

void TMainForm::KqsImageBuilt(platform::UINT msg, platform::WPARAM wParam)
{
    std::unique_ptr<CreateDataParams> record = NCreateDataThread::TakeAnswer(wParam);
    if (!record || !kqsBusy_)
        return;
    if (msg != WM_DATA_CREATED) {
        // The compile names its own failure (overlapping regions, a file
        // that cannot be read); the command stops here.
        KqsWritten(kqsPath_, false, {});
        if (!record->error.isEmpty())
            ShowBalloon(record->error);
        return;
    }
    // The limit of sending holds for the file too: an image no controller
    // takes is not written.
    if (QString why; !fileread::Fits(fileread::Kind::Image, record->stream->Size(), &why)) {
        KqsWritten(kqsPath_, false, why);
        return;
    }
    // The worker holds the only reference to the bytes and lets go of them
    // as soon as they are written.
    kqsWriter_.Start(Handle(), WM_KQS_WRITTEN,
                     [path = kqsPath_, bytes = record->stream->Bytes()](std::stop_token) mutable {
                         KqsWrite result;
                         result.written = WriteWholeFile(path, bytes, &result.why);
                         bytes = QByteArray();
                         return result;
                     });
}

void TMainForm::KqsWritten(const QString& path, bool written, const QString& why)
{
    kqsBusy_ = false;
    platform::ReleaseFreeMemory();
    if (shutDown_)
        return;
    // A preview still being prepared keeps the bar running.
    if (!previewBuilder_.Running())
        ShowProgress();
    if (!written && !why.isEmpty())
        ReportError(path + QStringLiteral(": ") + why);
}

void TMainForm::sScreenClick()
{
    NFile* f = control_->GetCurrentFile();
    if (!f || !windows.screenSettings || !RequirePassword())
        return;
    windows.screenSettings(*f);
}

void TMainForm::sParamReadClick()
{
    if (NFile* f = control_->GetCurrentFile())
        controller_->ReadBack(*f->document);
}

void TMainForm::sendProjClick()
{
    NFile* f = control_->GetCurrentFile();
    if (!f || !windows.send)
        return;
    windows.send(*f, SnapshotCompiler(*f->document));
}

std::shared_ptr<IScreenCompiler> TMainForm::SnapshotCompiler(const NkqFile& screen) const
{
    return pipeline::MakeSnapshotCompiler(screen, services_);
}

void TMainForm::oClearDataClick()
{
    if (!Confirm(QStringLiteral("DeleteThisData")))
        return;
    if (NFile* f = control_->GetCurrentFile())
        controller_->ClearData(*f->document);
}

void TMainForm::exportFileClick()
{
    NFile* f = control_->GetCurrentFile();
    if (!f || !windows.exportToDisk)
        return;
    if (!(f->document->GetCommFlags() & CardCommDisk)) {
        prompts.message(GetParam(QStringLiteral("ThisModuleNotSupportUDisk")));
        return;
    }
    windows.exportToDisk(*f, SnapshotCompiler(*f->document));
    // The image went with the window: its memory goes back to the system.
    platform::ReleaseFreeMemory();
}

void TMainForm::oUpdateFirmwareClick()
{
    if (windows.updateFirmware && RequirePassword())
        windows.updateFirmware();
}

void TMainForm::adjustTimeClick()
{
    const QDateTime now = QDateTime::currentDateTime();
    if (NFile* f = control_->GetCurrentFile())
        controller_->AdjustTime(*f->document, now);
}

void TMainForm::preveiwBtnClick()
{
    NFile* f = control_->GetCurrentFile();
    if (!f) {
        ShowBalloon(GetParam(QStringLiteral("PleaseSelectAFile")));
        return;
    }
    NProgram* p = control_->GetCurrentProgram();
    if (!p) {
        ShowBalloon(GetParam(QStringLiteral("PleaseSelectAProgram")));
        return;
    }
    if (p->HasOverlap()) {
        ShowBalloon(p->OverlapText());
        return;
    }
    if (!windows.preview)
        return;
    // Pressed again while this program's preview is being prepared: that
    // one opens. Another program's preview replaces it.
    if (previewBuilder_.Running() && previewFile_ == f && previewProgram_ == p)
        return;
    const auto& programs = f->document->programs;
    const auto at = std::find_if(programs.begin(), programs.end(),
                                 [p](const std::unique_ptr<NkqProgram>& q) { return q.get() == p->document; });
    if (at == programs.end())
        return;
    // The worker compiles its own copy of the screen: the screen may be
    // edited or closed meanwhile. The services outlive it (Shutdown stops
    // the worker before they go).
    std::shared_ptr<NkqFile> copy = f->document->Copy();
    const std::size_t index = std::size_t(at - programs.begin());
    pipeline::CompileServices services = services_;
    services.pagesCompiled = nullptr;
    previewFile_ = f;
    previewProgram_ = p;
    previewBuilder_.Start(Handle(), WM_PREVIEW_BUILT,
                          [copy, index, services](std::stop_token stop) mutable {
                              PreviewBuild build;
                              services.stop = stop;
                              NkqProgram& program = *copy->programs[index];
                              NStream block;
                              ImageError imageError{};
                              if (!pipeline::CompileProgram(program, services, build.error))
                                  block.Clear();
                              else if (!program.CreateData(block, 0, &imageError))
                                  build.imageError = imageError;
                              else
                                  build.block = block.Bytes();
                              // The copy and its compiled regions go now, not
                              // when the next preview replaces this thread.
                              copy.reset();
                              return build;
                          });
    // Being prepared: the bar runs as for an export.
    if (progressBar_)
        progressBar_->setRange(0, 0);
}

void TMainForm::PreviewBuilt()
{
    if (!previewBuilder_.Ready())
        return;
    std::optional<PreviewBuild> build = previewBuilder_.Take();
    NFile* f = std::exchange(previewFile_, nullptr);
    NProgram* p = std::exchange(previewProgram_, nullptr);
    // The worker's copy of the screen has gone: its memory goes back to the
    // system, as after an export.
    platform::ReleaseFreeMemory();
    if (!kqsBusy_)
        ShowProgress();
    if (!build || shutDown_)
        return;
    // The screen or the program closed while it was being prepared: no
    // preview of what is gone.
    const auto& files = control_->files;
    const auto file = std::find_if(files.begin(), files.end(),
                                   [f](const std::unique_ptr<NFile>& g) { return g.get() == f; });
    if (file == files.end())
        return;
    bool programThere = false;
    for (int i = 0; i < f->GetProgramCount(); ++i)
        programThere = programThere || f->GetProgram(i) == p;
    if (!programThere || !windows.preview)
        return;
    if (build->imageError) {
        ShowBalloon(ImageErrorText(*build->imageError, language_.get()));
        return;
    }
    if (build->block.isEmpty()) {
        if (!build->error.isEmpty())
            ShowBalloon(build->error);
        return;
    }
    NStream block(build->block);
    windows.preview(*f, *p, block);
}
