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
#include "display/pipeline/SnapshotCompiler.h"
#include "platform/FreeMemory.h"

#include <QProgressBar>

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
    QString error;
    if (!p->CreateData(error)) {
        if (!error.isEmpty())
            ShowBalloon(error);
        return;
    }
    NStream block;
    ImageError imageError{};
    if (!p->document->CreateData(block, 0, &imageError)) {
        ShowBalloon(ImageErrorText(imageError, language_.get()));
        return;
    }
    block.Seek(0);
    windows.preview(*f, *p, block);
}
