// The main window's life: the steps of its start-up in the order the
// constructor takes them, the windows and projects opened once it shows, and
// its shut-down.
#include "editor/app/TMainForm.h"

#include "editor/app/CarryOverReport.h"
#include "editor/app/MainFormParts.h"
#include "editor/app/StartupProjects.h"
#include "editor/app/TNAboutForm.h"
#include "editor/app/TNPasswordForm.h"
#include "editor/app/TSysSettingForm.h"

#include "editor/model/NControl.h"
#include "editor/model/NFile.h"
#include "editor/model/NProgram.h"
#include "editor/model/NRegion.h"
#include "editor/model/TextPreviewRenderer.h"
#include "editor/widgets/NPanel.h"

#include "comm/NCommBox.h"
#include "comm/TranslateLanReply.h"
#include "comm/send/PendingImages.h"

#include "document/NLanguage.h"
#include "document/NSetting.h"
#include "document/NkqFile.h"
#include "document/NkqRegion.h"
#include "display/pipeline/DispDataRenderer.h"
#include "display/pipeline/NCreateDataThread.h"
#include "display/pipeline/PatternLibrarySource.h"
#include "platform/qt/QtWindow.h"
#include "display/render/NDispData.h"
#include "ui/DirectionMarks.h"
#include "ui/FileDialogs.h"
#include "document/FileRead.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSerialPort>
#include <QTreeView>

// ---- start-up, in the constructor's order

// The window's title, name and size, and the questions to the user asked
// with Qt's own dialogs (tests answer them instead).
void TMainForm::SetUpWindow()
{
    setWindowTitle(QStringLiteral("Tavrel"));
    setObjectName(QStringLiteral("MainForm"));
    resize(953, 643);
    prompts.confirm = [this](const QString& text, const QString& caption) {
        return QMessageBox::question(this, caption, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
    // Everything shown this way is an error or a refusal.
    prompts.message = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
    prompts.inform = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };
    prompts.password = [this] { return PasswordGranted(true, *language_, this); };
    prompts.openFile = [this](const QString& filter, const QString& dir) {
        return ui::OpenFileName(this, {}, dir, filter);
    };
    prompts.saveFile = [this](const QString& filter, const QString& dir, const QString& name) {
        return ui::SaveFileName(this, {}, QDir(dir).filePath(name), filter);
    };
    prompts.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    prompts.closeUnsaved = [this](const QString& text) {
        return QMessageBox::warning(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    };
}

// Settings (after copying what an earlier version kept beside the program),
// then the texts of the stored language, English when its file cannot be
// used.
void TMainForm::LoadSettingsAndTexts()
{
    carriedOver_ = CarryOverEarlierFiles(env_.paths);
    setting_ = std::make_unique<NSetting>(env_.paths, env_.locale);
    for (QString& project : setting_->openFiles)
        project = carriedOver_.NewPlaceOf(project);
    language_ = std::make_unique<NLanguage>(
        NLanguage::LoadOrEnglish(mainform::LanguageOf(*setting_), setting_->paths.languageDir, &languageProblem_));
    if (languageProblem_)
        qWarning("Language file not used: %s %s", qPrintable(languageProblem_->file), qPrintable(languageProblem_->reason));
}

// The renderer, reading the conversion settings at every rendering.
void TMainForm::StartRenderer()
{
    NSetting* settings = setting_.get();
    dispData_ = std::make_unique<display::NDispData>([settings] {
        display::ConversionSettings c;
        c.textScanRange = settings->TextScanRange;
        c.textFilterColor = settings->TextFilterColor;
        c.picScanRange = settings->PicScanRange;
        c.picFilterColor = settings->PicFilterColor;
        return c;
    });
    renderer_ = std::make_unique<pipeline::DispDataRenderer>(*dispData_);
    textRenderer_ = std::make_unique<TextPreviewRenderer>();
    patterns_ = std::make_unique<pipeline::PatternLibrarySource>();
    services_.renderer = renderer_.get();
    services_.patterns = patterns_.get();
    services_.language = language_.get();
    // A text region's freshly compiled pages go to its panel.
    services_.pagesCompiled = pipeline::DeliverPagesOn(
        std::make_shared<platform::QtExecutor>(this), [this](NkqRegion& doc, const QByteArray& pages) {
            if (!control_)
                return;
            for (const auto& f : control_->files)
                for (const auto& p : f->programs)
                    for (const auto& r : p->regions)
                        if (r->document == &doc)
                            r->panel->LoadPages(NStream(pages));
        });
}

// The editor model on the tree, with the parameter frames.
void TMainForm::StartEditor()
{
    frames_ = CreateParamsFrames(*this);
    control_ = std::make_unique<NControl>(treeView, *this, borders_, frames_.get());
    UseTreeEditDelegate();
    connect(treeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { treeViewChange(index); });
    // A row's highlight reaches over its indentation, which right to left
    // lies outside the part the view repaints for the row: repaint it all.
    connect(treeView->selectionModel(), &QItemSelectionModel::selectionChanged, treeView->viewport(),
            [viewport = treeView->viewport()] { viewport->update(); });
}

// The serial engine with the main window's callbacks.
void TMainForm::StartSerialEngine()
{
    VaComm = new QSerialPort(this);
    VaComm->setObjectName(QStringLiteral("VaComm"));
    VaComm->setBaudRate(57600);
    commBox_ = std::make_unique<NCommBox>(VaComm);
    commBox_->UseLanguage(language_.get());
    commBox_->UseSettings(setting_.get());
    commBox_->SetMakerMarkerPath(env_.makerMarker);
    commBox_->OnMainReport = [this](const QString& text, TColor color) { CommReport(text, color); };
    commBox_->OnMainProgress = [this](std::int32_t value) { CommProgress(value); };
    commBox_->OnMainTransferEnded = [this](bool completed) { TransferEnded(completed); };
    commBox_->SetPort(setting_->CommPort);
    commBox_->SetBaudrate(setting_->Baudrate);
}

// The build thread, running.
void TMainForm::StartBuildThread() { dataThread_ = std::make_unique<NCreateDataThread>(); }

// The advert lines; returns the interval of their rotation.
int TMainForm::LoadAdvertLines()
{
    advertStamp_ = AdvertFile::Stamp(setting_->paths.advertFile);
    if (QString refused; !(advertIni_ = AdvertFile::Load(setting_->paths.advertFile, &refused)) && !refused.isEmpty())
        qWarning("%s", qPrintable(refused));
    const int interval = advertIni_ ? advertIni_->Interval() : AdvertFile::kDefaultInterval;
    advertIndex = 0;
    return interval;
}

// The serial port; a failure only shows as a closed port.
void TMainForm::OpenSerialPort()
{
    if (env_.openSerialPort)
        commBox_->SetActive(true);
    commBox_->OnMessageBox = [this](const QString& text) { prompts.message(text); };
}

// Replies from lanpost reach this window through its platform handle; the
// requests to controllers go out through the serial engine or lanpost.
void TMainForm::ConnectControllers()
{
    window_ = std::make_unique<platform::QtWindow>(
        this, [this](platform::UINT msg, platform::WPARAM w, platform::LPARAM l) { return WndProc(msg, w, l); });
    NLanguage* texts = language_.get();
    SetLanReplyTexts([texts](const QString& key) { return texts->GetParam(key); },
                     [texts] { return NLanguage::Locale(texts->Type()); });
    controller_ = std::make_unique<ControllerCommands>(
        ControllerCommands::Link{
            [this] { commBox_->GetParameters(); },
            [this] { commBox_->ClearData(); },
            [this](const QDateTime& t) { commBox_->SetTime(t); },
            [this](const KQP_Packet& p) { env_.lanPost(&p); },
            [this](const QString& address) {
                ShowReport(GetParam(QStringLiteral("Ethernet")) + QStringLiteral(" : ") + address + QStringLiteral(" ?"));
            }},
        window_->Handle(), env_.makerMarker);
}

void TMainForm::StartTimers(int advertInterval)
{
    connect(&commShow_, &QTimer::timeout, this, &TMainForm::UpdateCommStatus);
    commShow_.start(200);
    connect(&advert_, &QTimer::timeout, this, &TMainForm::AdvertTick);
    // An interval of 0 (or less) turns the rotation off.
    if (advertInterval > 0)
        advert_.start(advertInterval);
}

// lanpost, answering this window; the result is not used.
void TMainForm::StartLanpost() { env_.lanStartup(window_->Handle()); }

// ---- once the window shows

void TMainForm::ShowAtStoredPlace()
{
    const QRect stored = setting_->windowRect;
    if (stored.isValid() && QGuiApplication::screenAt(stored.center())) {
        setGeometry(stored);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    if (setting_->windowMaximized)
        showMaximized();
    else
        show();
}

void TMainForm::CreateWindows()
{
    if (sysSettingForm_)
        return;
    sysSettingForm_ = new TSysSettingForm(*setting_, *language_, this);
    aboutForm_ = new TNAboutForm(*language_, this);
    WireWindows(*this);
    UpdateCommands();
}

void TMainForm::OpenStartupProjects(const QStringList& arguments)
{
    // A settings file that could not be read, or held values that did not
    // convert, has been kept aside; the user learns which settings are back
    // at their defaults.
    if (!setting_->loadError.isEmpty()) {
        const QString key = !setting_->keptAsBad              ? QStringLiteral("SettingsFileLeftAsIs")
                            : setting_->unreadValues.isEmpty() ? QStringLiteral("SettingsFileNotRead")
                                                               : QStringLiteral("SettingsValuesNotRead");
        const QString said = setting_->keptAsBad ? GetParam(key).arg(QFileInfo(setting_->keptAs).fileName()) : GetParam(key);
        prompts.message(said + QStringLiteral("\n\n") + setting_->loadError);
    }
    if (!setting_->correctedValues.isEmpty())
        prompts.message(GetParam(QStringLiteral("SettingsValuesCorrected")) + QStringLiteral("\n\n")
                        + setting_->correctedValues.join(QLatin1Char('\n')));
    if (languageProblem_) {
        const QString text = languageProblem_->reason.isEmpty()
                                 ? GetParam(QStringLiteral("LanguageFileMissing")).arg(languageProblem_->file)
                                 : GetParam(QStringLiteral("LanguageFileBroken"))
                                       .arg(languageProblem_->file, languageProblem_->reason);
        prompts.message(text);
    }
    // Files copied or left for a copy already there are news, not trouble;
    // a file that could not be copied is.
    if (!carriedOver_.Empty())
        (carriedOver_.failed.isEmpty() ? prompts.inform : prompts.message)(CarryOverReport(carriedOver_, *language_));
    const StartupProjects plan = PlanStartupProjects(arguments, setting_->openFiles);
    // Files named on the command line that are not opened: each with why.
    QStringList skipped;
    for (const QString& a : plan.notProject)
        skipped << GetParam(QStringLiteral("StartupNotProject")).arg(a);
    // A name that is there but cannot be read (a folder, a FIFO, a link
    // loop) is reported by the opening itself, with the reader's reason.
    // Projects left open at the last exit that are not there now (moved,
    // deleted, on a disk not mounted) are named together and stay in the
    // list, so that one on a disk mounted later opens again.
    QStringList awaited;
    for (const QString& path : plan.open)
        if (fileread::Absent(path)) {
            if (arguments.isEmpty())
                awaited << path;
            else
                skipped << GetParam(QStringLiteral("StartupFileMissing")).arg(path);
        }
    if (!awaited.isEmpty()) {
        skipped << GetParam(QStringLiteral("ReopenProjectsNotThere"));
        for (const QString& path : awaited)
            skipped << ui::IsolatedName(path);
    }
    if (!plan.beyondLimit.isEmpty())
        skipped << GetParam(QStringLiteral("StartupTooManyProjects"))
                       .arg(plan.beyondLimit.size())
                       .arg(kMaxStartupProjects);
    if (!skipped.isEmpty())
        ReportError(skipped.join(QLatin1Char('\n')));
    for (const QString& path : plan.open)
        if (!awaited.contains(path))
            control_->OpenFile(path);
    if (plan.offerNew)
        control_->NewFile();
    setting_->ItemClear();
    for (const QString& path : awaited)
        setting_->AddFile(path);
    advertLabel_->setMaximumWidth(400);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Every screen is saved first. One that cannot be saved and that the
    // user keeps stops the quit, and the program goes on as it was.
    if (!shutDown_ && control_) {
        control_->CommitPendingEdits();
        if (!control_->SaveAllForClose()) {
            event->ignore();
            return;
        }
    }
    Shutdown();
    QMainWindow::closeEvent(event);
}

void TMainForm::Shutdown()
{
    if (shutDown_)
        return;
    // What is still being typed is saved with the screens below.
    if (control_)
        control_->CommitPendingEdits();
    shutDown_ = true;
    // Nothing may reach the objects below once they start going: the
    // timers stop and the serial engine's callbacks are taken back first.
    commShow_.stop();
    advert_.stop();
    CloseLifelongWindows();
    TakeBackSerialCallbacks();
    // The build thread compiles copies of the screens but uses the renderer,
    // the pattern library and the texts freed below; it is stopped (an
    // unfinished build abandoned) first.
    dataThread_.reset();
    previewBuilder_.Stop();
    StoreWindowPlace();
    ReleaseEditor();
    // The serial engine reads the settings and texts: it goes before them.
    commBox_.reset();
    SaveSettingsAtExit();
    ReleaseTextsAndLanpost();
}

// ---- shut-down, in Shutdown's order

// The dialogs that live as long as the main window go first, while the
// settings, texts and serial engine they use are still there.
void TMainForm::CloseLifelongWindows()
{
    windows = {};
    const QList<QDialog*> dialogs = findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
    for (QDialog* d : dialogs)
        d->hide();
    qDeleteAll(dialogs);
    sysSettingForm_ = nullptr;
    aboutForm_ = nullptr;
}

void TMainForm::TakeBackSerialCallbacks()
{
    if (commBox_) {
        commBox_->OnMainReport = nullptr;
        commBox_->OnMainProgress = nullptr;
        commBox_->OnMainTransferEnded = nullptr;
        commBox_->OnMessageBox = nullptr;
    }
}

// Where the window is, for the next start.
void TMainForm::StoreWindowPlace()
{
    if (isVisible() && setting_) {
        setting_->windowMaximized = isMaximized();
        setting_->windowRect = normalGeometry();
    }
}

// The model saves every screen not saved by the close event and notes it in
// the open-project list; then the frames and the renderer go.
void TMainForm::ReleaseEditor()
{
    control_.reset();
    // The lower panel gives the shown frame back before the frames go.
    SetParamsFrame(nullptr);
    onFrameRefresh = nullptr;
    frames_.reset();
    services_ = {};
    renderer_.reset();
    dispData_.reset();
}

// config.xml with the list and the window's place just filled; a failure is
// said, since the settings of this run are lost with it.
void TMainForm::SaveSettingsAtExit()
{
    QString why;
    switch (setting_->SaveAtExit(&why)) {
    case NSetting::ExitSave::Saved: break;
    case NSetting::ExitSave::Failed:
        ReportError(GetParam(QStringLiteral("SettingsNotSaved")) + QStringLiteral("\n\n") + why);
        break;
    case NSetting::ExitSave::FileKept:
        ReportError(GetParam(QStringLiteral("SettingsNotSavedFileKept")) + QStringLiteral("\n\n") + why);
        break;
    }
    setting_.reset();
}

void TMainForm::ReleaseTextsAndLanpost()
{
    SetLanReplyTexts({});
    language_.reset();
    env_.lanRelease();
    // lanpost dropped the requests still queued, and with them the end of
    // their image files.
    sending::PendingImages::Shared().RemoveAll();
}
