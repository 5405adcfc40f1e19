// The main window: menus, tool bars and pop-up menus with the program's
// commands, the tree of screens, programs and regions, the screen windows in
// the multiple-document area, the parameter frame below and the status bar.
// It creates and owns the application objects (settings, texts, renderer,
// editor model, serial engine, build thread) and hosts the editor model.
#pragma once

#include "editor/app/AdvertFile.h"
#include "editor/app/ControllerCommands.h"
#include "editor/app/StatusPanels.h"
#include "comm/TransferProgress.h"

#include "comm/ReportColors.h"
#include "editor/model/NEditorHost.h"
#include "editor/model/NParamsFrames.h"
#include "editor/model/PatternLibrarySource.h"

#include "document/AppPaths.h"
#include "document/CarryOver.h"
#include "document/ImageError.h"
#include "document/NLanguage.h"
#include "lanpost/lanpost.h"
#include "platform/Messages.h"
#include "display/render/WorkerResult.h"

#include <QLocale>
#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class IScreenCompiler;
class MainKeys;
struct MainCommand;
enum class CommandPlace;
class NBalloon;
class NCommBox;
class NControl;
class NCreateDataThread;
class NLanguage;
class NProgram;
class NkqFile;
class QAction;
class TextPreviewRenderer;
class QActionGroup;
class QDialog;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMenu;
class QModelIndex;
class QProgressBar;
class QScrollArea;
class QSerialPort;
class QStandardItem;
class QToolBar;
class QTreeView;
class TNAboutForm;
class TSysSettingForm;

namespace display {
class NDispData;
}
namespace platform {
class QtWindow;
}

// What the main window takes from its surroundings; tests replace it.
struct MainFormEnv {
    AppPaths paths = AppPaths::FromSystem();
    QLocale locale = QLocale::system();
    // Its presence turns maker mode on.
    QString makerMarker = QStringLiteral("/etc/qaro.bin");
    std::function<std::uint8_t(KQP_HWND)> lanStartup = &KQP_Startup;
    std::function<std::int32_t(const KQP_Packet*)> lanPost = &KQP_PostPacket;
    std::function<std::int32_t()> lanRelease = &KQP_Release;
    // Opens the serial port at start-up; false keeps it closed (tests).
    bool openSerialPort = true;
};

// The questions the main window asks the user; tests answer them.
struct MainFormPrompts {
    std::function<bool(const QString& text, const QString& caption)> confirm;
    std::function<void(const QString& text)> message;
    // Good news, shown in an information box rather than a warning.
    std::function<void(const QString& text)> inform;
    // The access-code prompt (asked only while the password setting is on).
    std::function<bool()> password;
    std::function<QString(const QString& filter, const QString& dir)> openFile;
    std::function<QString(const QString& filter, const QString& dir, const QString& name)> saveFile;
    std::function<void(const QUrl& url)> openUrl;
    // A screen could not be saved as it closes (the error has been shown):
    // true closes it anyway, losing its changes; the default answer keeps it
    // open.
    std::function<bool(const QString& text)> closeUnsaved;
};

// The windows that other parts of the program provide; WireWindows sets
// every one. A command whose window is unset (as a test may leave it) is
// disabled.
struct MainFormWindows {
    // Settings of a new screen; true when confirmed.
    std::function<bool(NFile& file)> screenWizard;
    std::function<void(NFile& file)> screenSettings;
    std::function<void()> commSettings;
    // Creates the send dialog, which posts the build of `compiler` (a copy
    // of the screen) to the build thread with itself as the answer window,
    // and shows it modally.
    std::function<void(NFile& file, std::shared_ptr<IScreenCompiler> compiler)> send;
    std::function<void()> multiSend;
    // The export window builds the image with `compiler` on the build thread.
    std::function<void(NFile& file, std::shared_ptr<IScreenCompiler> compiler)> exportToDisk;
    std::function<void()> ipSettings;
    std::function<void()> timeSetting;
    std::function<void()> lumiSetting;
    std::function<void()> timingSetting;
    std::function<void()> screenTest;
    std::function<void()> updateFirmware;
    std::function<void()> firmwarePacker;
    // Shows the preview of a compiled program block; returns when the
    // preview window has closed and its threads have ended.
    std::function<void(NFile& file, NProgram& program, NStream& programBlock)> preview;
};

class TMainForm : public QMainWindow, public NEditorHost {
    Q_OBJECT
public:
    explicit TMainForm(MainFormEnv env = {});
    ~TMainForm() override;

    // Creates the windows that live as long as the program (called once,
    // right after the main window).
    // Shows the window where the user left it (maximised again when it was),
    // or centred on the screen the first time and when that place is gone.
    void ShowAtStoredPlace();
    void CreateWindows();
    // Opens the projects of the command line or of the last exit, or offers
    // a new screen (FormShow).
    void OpenStartupProjects(const QStringList& arguments);
    // Saves every screen (unless the close event did), records the open
    // projects and releases the application objects (FormClose); runs once.
    // Without a close event before it (the main window deleted, the session
    // ended) nothing can be asked: a failed save is only reported.
    void Shutdown();
    bool IsShutDown() const { return shutDown_; }

    MainFormPrompts prompts;
    MainFormWindows windows;

    QTreeView* treeView = nullptr;
    QMdiArea* mdiArea = nullptr;
    QDockWidget* addiPanel = nullptr;
    QSerialPort* VaComm = nullptr;
    unsigned advertIndex = 0;

    NControl& Control() { return *control_; }
    // The current screen's document and every open screen's, for the
    // dialogs (null and empty once the main window has shut down).
    NkqFile* CurrentScreen() const;
    std::vector<NkqFile*> OpenScreens() const;
    // A compiler for the build thread of a copy of `screen` taken now: the
    // screen may change or close while the build runs. The last request
    // holding it frees it.
    std::shared_ptr<IScreenCompiler> SnapshotCompiler(const NkqFile& screen) const;
    NSetting& Setting() { return *setting_; }
    NLanguage& Language() { return *language_; }
    // Null once the main window has shut down.
    NLanguage* LanguageOrNull() const { return language_.get(); }
    NCommBox& CommBox() { return *commBox_; }
    display::NDispData& DispData() { return *dispData_; }
    // Renders the panels of long texts on a worker.
    const TextPreviewRenderer& TextRenderer() const { return *textRenderer_; }
    NCreateDataThread& DataThread() { return *dataThread_; }
    platform::HWND Handle() const;
    const MainFormEnv& Env() const { return env_; }
    QAction* Action(const QString& name) const;
    // Every command of the window, in the order of MainCommands.cpp.
    static std::span<const MainCommand> CommandTable();
    TSysSettingForm* SysSettingForm() const { return sysSettingForm_; }
    TNAboutForm* AboutForm() const { return aboutForm_; }
    QWidget* ParamsFrame() const { return paramsFrame_; }

    // NEditorHost
    void ShowBalloon(const QString& text) override;
    void ShowStatus(const QString& text) override { ShowReport(text); }
    void ReportError(const QString& text) override;
    QString GetParam(const QString& key) const override;
    NSetting& Settings() override { return *setting_; }
    void SetParamsFrame(QWidget* frame) override;
    void AddScreenWindow(TG_NWindow* window) override;
    bool RunScreenWizard(NFile& file) override;
    bool CloseUnsaved(NFile& file) override;
    OutsideChange AskChangedOutside(NFile& file, bool closing) override;
    QString SaveAsPath(NFile& file) override;
    bool RenderPreview(NRegion& region, NStream& out, QString& fault) override;
    const pipeline::CompileServices* CompileServices() override { return &services_; }

    // Status bar.
    void CommReport(const QString& text, TColor color);
    void CommProgress(std::int32_t value);
    void LanReport(const QString& text, TColor color, NStream* data);
    void LanProgress(std::int32_t value, std::int32_t flag);
    // A transfer whose window closes while it runs goes on in the status bar.
    void TakeOverProgress(std::int32_t maximum, std::int32_t position);
    void TransferEnded(bool completed);
    void UpdateCommStatus();
    // Tool-bar captions of several words go on two lines when the bars would
    // not fit the window on one.
    // Breaks the toolbar captions onto two lines when they do not fit the
    // window on one; `widen` also widens the window for words still too long.
    void FitToolBarCaptions(bool widen = true);
    void ApplyLanguage();
    void AdvertTick();
    QString ReportText() const;
    QString AdvertText() const;
    const CommStatus& ShownCommStatus() const { return commStatus_; }
    const TransferProgress& Progress() const { return progress_; }
    int AdvertInterval() const; // 0 = stopped
    void StatusDoubleClick(int panel);

    // Platform window procedure: lanpost's notifications arrive here.
    platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam);

    // Commands.
    void fNewClick();
    void fOpenClick();
    void fSaveClick();
    void fSaveAsClick();
    // Asks for the file, then builds and writes it in the background.
    void fExportKQSClick();
    // While an Export .kqs is being built or written.
    bool KqsExportBusy() const { return kqsBusy_; }
    void sScreenClick();
    void sParamReadClick();
    void sendProjClick();
    void oClearDataClick();
    void exportFileClick();
    void oUpdateFirmwareClick();
    void adjustTimeClick();
    void delUnitClick();
    void preveiwBtnClick();
    void pfRenameClick();
    void pfOpenfolderClick();
    void pfCloseClick();
    void LanguageClick(int tag);
    // The in-place edit of `node` finished with `text`; true when the node
    // takes the text (without the characters a project file cannot hold).
    bool treeViewEdited(QStandardItem* node, const QString& text);
    void treeViewChange(const QModelIndex& index);
    // Enables the commands whose windows are there.
    void UpdateCommands();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Start-up steps, in the constructor's order (MainLifeCycle.cpp).
    void SetUpWindow();
    void BuildWidgets();
    void LoadSettingsAndTexts();
    void StartRenderer();
    void StartEditor();
    void StartSerialEngine();
    void StartBuildThread();
    int LoadAdvertLines();
    void OpenSerialPort();
    void ConnectControllers();
    void TickLanguageMenu();
    void StartTimers(int advertInterval);
    void StartLanpost();
    // Shut-down steps, in Shutdown's order.
    void CloseLifelongWindows();
    void TakeBackSerialCallbacks();
    void StoreWindowPlace();
    void ReleaseEditor();
    void SaveSettingsAtExit();
    void ReleaseTextsAndLanpost();

    // The widgets (MainLayout.cpp) and the commands' actions, menus and tool
    // bars (MainMenus.cpp).
    void BuildCommands();
    void BuildMenus();
    void BuildLanguageMenu();
    void BuildPanes();
    void BuildStatusBar();
    void BuildKeys();
    void UseTreeEditDelegate();
    QAction* AddCommand(const MainCommand& command);
    QWidget* PlaceWidget(CommandPlace place) const;
    // The captions and menu titles in the current language, with mnemonics.
    void ApplyCommandTexts();

    void ShowProgress();
    void ShowTreeMenu(const QPoint& pos);
    bool RequirePassword();
    bool Confirm(const QString& key);
    void ShowReport(const QString& text, bool failure = false);
    // Puts a read-back head into the current screen; `fitted` receives what
    // the user is told of regions moved or shrunk to fit it (empty: none).
    bool ApplyReadBack(const QByteArray& data, QString& fitted);
    // The answer to a read-back request: the report when its head went into
    // the current screen, followed by the regions that had to move or
    // shrink for it; else a red line saying it could not be used.
    void ReportReadBack(const QString& text, const QByteArray& data);
    void RunWindow(const std::function<void()>& window);
    // The Export .kqs image has been built (or has failed): written on a
    // worker, whose answer (WM_KQS_WRITTEN) goes to KqsWritten.
    void KqsImageBuilt(platform::UINT msg, platform::WPARAM wParam);
    void KqsWritten(const QString& path, bool written, const QString& why);

    MainFormEnv env_;
    bool shutDown_ = false;
    bool fittingCaptions_ = false; // FitToolBarCaptions may resize the window

    std::unique_ptr<NSetting> setting_;
    std::unique_ptr<NLanguage> language_;
    // Start-up findings told once the window shows.
    CarryOverResult carriedOver_;
    std::optional<NLanguage::FileProblem> languageProblem_;
    std::unique_ptr<display::NDispData> dispData_;
    std::unique_ptr<TextPreviewRenderer> textRenderer_;
    PatternLibrarySource borders_;
    std::unique_ptr<pipeline::IRegionRenderer> renderer_;
    std::unique_ptr<pipeline::IBorderPatternSource> patterns_;
    pipeline::CompileServices services_;
    std::unique_ptr<NParamsFrames> frames_;
    std::unique_ptr<NControl> control_;
    std::unique_ptr<NCommBox> commBox_;
    std::unique_ptr<NCreateDataThread> dataThread_;
    // File > Export .kqs runs while the window keeps answering: the image is
    // built on the build thread, then written by kqsWriter_ into kqsPath_.
    QString kqsPath_;
    bool kqsBusy_ = false;
    // The writer's answer to the window; no other message of the window
    // (the build thread's, lanpost's) has this number.
    static constexpr platform::UINT WM_KQS_WRITTEN = platform::WM_USER + 50;
    struct KqsWrite {
        bool written = false;
        QString why;   // the system's words when not written
    };
    display::WorkerResult<KqsWrite> kqsWriter_;
    // Ctrl+P compiles a copy of the current program, taken when the key is
    // pressed, on a worker (a program of long moving texts takes a good part
    // of a second); the preview opens when the image is ready, unless its
    // screen or program has gone meanwhile.
    static constexpr platform::UINT WM_PREVIEW_BUILT = platform::WM_USER + 51;
    struct PreviewBuild {
        QByteArray block;       // the program's image; empty when not built
        QString error;          // the compiler's words
        std::optional<ImageError> imageError;
    };
    display::WorkerResult<PreviewBuild> previewBuilder_;
    NFile* previewFile_ = nullptr;       // what the build under way is for
    NProgram* previewProgram_ = nullptr;
    void PreviewBuilt();
    std::optional<AdvertFile> advertIni_;
    QString advertStamp_; // the Advert file's state when it was read
    std::unique_ptr<platform::QtWindow> window_;
    std::unique_ptr<ControllerCommands> controller_;

    QWidget* paramsFrame_ = nullptr;
    QWidget* emptyFrame_ = nullptr;
    QScrollArea* lowerScroll_ = nullptr;
    NBalloon* balloon_ = nullptr;
    TSysSettingForm* sysSettingForm_ = nullptr;
    TNAboutForm* aboutForm_ = nullptr;
    MainKeys* keys_ = nullptr;

    std::map<QString, QAction*> actions_;
    QToolBar* addBar_ = nullptr;
    QToolBar* addiBar_ = nullptr;
    QToolBar* previewBar_ = nullptr;
    QMenu* fMenu_ = nullptr;
    QMenu* sMenu_ = nullptr;
    QMenu* oMenu_ = nullptr;
    QMenu* lMenu_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* progMenu_ = nullptr;
    QMenu* regionMenu_ = nullptr;
    QMenu* ppAddRegion_ = nullptr;
    QActionGroup* languageGroup_ = nullptr;
    std::vector<QAction*> languageItems_;

    QLabel* commIcon_ = nullptr;
    QLabel* commText_ = nullptr;
    QWidget* commPanel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* reportLabel_ = nullptr;
    QLabel* advertLabel_ = nullptr;
    CommStatus commStatus_;
    TransferProgress progress_;
    QTimer commShow_;
    QTimer advert_;
};

// Wiring of the windows other libraries provide (present only when they are
// linked in): the parameter frames the model shows, and every dialog.
std::unique_ptr<NParamsFrames> CreateParamsFrames(TMainForm& form);
void WireWindows(TMainForm& form);
