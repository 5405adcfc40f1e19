#include "editor/app/TMainForm.h"

#include "editor/app/ChangedOutsideQuestion.h"
#include "editor/app/MainImages.h"
#include "editor/app/MainKeys.h"
#include "editor/app/ReadBack.h"
#include "editor/app/StartupProjects.h"
#include "editor/app/CarryOverReport.h"
#include "editor/app/TNAboutForm.h"
#include "editor/app/TNPasswordForm.h"
#include "editor/app/TSysSettingForm.h"

#include "editor/model/NControl.h"
#include "editor/model/NFile.h"
#include "editor/model/NProgram.h"
#include "editor/model/NRegion.h"
#include "editor/model/TextPreviewRenderer.h"
#include "editor/model/TreeNodes.h"
#include "editor/widgets/NBalloon.h"
#include "editor/widgets/NPanel.h"
#include "editor/widgets/TG_NWindow.h"

#include "comm/NCommBox.h"
#include "comm/SerialCommand.h"
#include "comm/TranslateLanReply.h"
#include "comm/send/PendingImages.h"

#include "document/ImageError.h"
#include "document/NCardType.h"
#include "document/NLanguage.h"
#include "document/NSetting.h"
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"
#include "document/WholeFile.h"
#include "document/XmlValues.h"
#include "display/dials/ClockDial.h"
#include "display/dials/CountDown.h"
#include "display/dials/TimeRegion.h"
#include "display/pattern/BorderLibrary.h"
#include "display/pipeline/DispDataRenderer.h"
#include "display/pipeline/SnapshotCompiler.h"
#include "display/pipeline/NCreateDataThread.h"
#include "display/pipeline/PatternLibrarySource.h"
#include "platform/FreeMemory.h"
#include "platform/qt/QtWindow.h"
#include "display/render/NDispData.h"
#include "ui/DirectionMarks.h"
#include "ui/InterfaceLocale.h"
#include "ui/Mnemonics.h"
#include "ui/TabOrder.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QFontMetrics>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSerialPort>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>

#include <cstdlib>

namespace {

// The communication panel's narrowest width (what a crowded status bar
// leaves it) and the room its text has there: a port's name is cut to fit.
constexpr int kCommPanelWidth = 200;
constexpr int kCommTextWidth = 168;

NLanguage::NLangType LanguageOf(const NSetting& s)
{
    const int l = s.language;
    return NLanguage::NLangType(l >= 0 && l < NLanguage::kLanguageCount ? l : NLanguage::English);
}

// The language items keep their own names in every language.
const char* const kLanguageNames[NLanguage::kLanguageCount] = {
    "简体中文( China )", "繁體中文( China )", "English", "日本語", "Россию", "Turkce", "فارسي", "Spanish",
};

// Hands a finished in-place edit to the main window instead of writing it
// into the model: the window decides whether the node takes the text.
class TreeEditDelegate : public QStyledItemDelegate {
public:
    TreeEditDelegate(TMainForm* form, QStandardItemModel* model) : QStyledItemDelegate(form), form_(form), model_(model) {}
    // Names read the same in either interface direction; the node keeps
    // the name itself, which is what an in-place edit starts from.
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        return ui::IsolatedName(QStyledItemDelegate::displayText(value, locale));
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // A name pasted or typed past the field's limit is cut: the user is
        // told at once, not left to find a shorter name.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            TMainForm* form = form_;
            connect(line, &QLineEdit::inputRejected, form, [form, line] {
                form->ShowBalloon(form->GetParam(QStringLiteral("NameCutAtLimit")).arg(line->maxLength()));
            });
        }
        return editor;
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        QStandardItem* node = model_->itemFromIndex(index);
        if (line && node)
            form_->treeViewEdited(node, line->text());
    }

private:
    TMainForm* form_;
    QStandardItemModel* model_;
};

// A file dialog's filter: the file type's text followed by its pattern in
// parentheses, where the dialog takes the pattern from. The dialog reads the
// pattern only from parentheses that end the text and hold nothing but the
// pattern, so the left-to-right isolate opens before them and runs to the
// end: in a right-to-left interface the pattern reads "(*.kq3)", not
// "(kq3.*)", and the parentheses face each other.
QString FileFilter(const QString& text, const QString& pattern)
{
    return text + QLatin1Char(' ') + ui::LeftToRightToEnd(QLatin1Char('(') + pattern + QLatin1Char(')'));
}

int NodeLevel(const QModelIndex& index)
{
    int level = 0;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        ++level;
    return level;
}

} // namespace

TMainForm::TMainForm(MainFormEnv env) : env_(std::move(env))
{
    // 1. The form and its controls.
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
        return QFileDialog::getOpenFileName(this, {}, dir, filter);
    };
    prompts.saveFile = [this](const QString& filter, const QString& dir, const QString& name) {
        return QFileDialog::getSaveFileName(this, {}, QDir(dir).filePath(name), filter);
    };
    prompts.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    prompts.closeUnsaved = [this](const QString& text) {
        return QMessageBox::warning(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    };
    BuildWidgets();

    // 2-3. Settings (after copying what an earlier version kept beside the
    // program), then the texts of the stored language, English when its file
    // cannot be used.
    carriedOver_ = CarryOverEarlierFiles(env_.paths);
    setting_ = std::make_unique<NSetting>(env_.paths, env_.locale);
    for (QString& project : setting_->openFiles)
        project = carriedOver_.NewPlaceOf(project);
    language_ = std::make_unique<NLanguage>(
        NLanguage::LoadOrEnglish(LanguageOf(*setting_), setting_->paths.languageDir, &languageProblem_));
    if (languageProblem_)
        qWarning("Language file not used: %s %s", qPrintable(languageProblem_->file), qPrintable(languageProblem_->reason));

    // 4. The renderer, reading the conversion settings at every rendering.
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

    // 5. The editor model on the tree, with the parameter frames.
    frames_ = CreateParamsFrames(*this);
    control_ = std::make_unique<NControl>(treeView, *this, borders_, frames_.get());
    treeView->setItemDelegate(
        new TreeEditDelegate(this, qobject_cast<QStandardItemModel*>(treeView->model())));
    connect(treeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { treeViewChange(index); });
    // A row's highlight reaches over its indentation, which right to left
    // lies outside the part the view repaints for the row: repaint it all.
    connect(treeView->selectionModel(), &QItemSelectionModel::selectionChanged, treeView->viewport(),
            [viewport = treeView->viewport()] { viewport->update(); });

    // 6-7. The serial engine with the main window's callbacks.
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

    // 8. The build thread, running.
    dataThread_ = std::make_unique<NCreateDataThread>();

    // 9-10. The advert lines.
    advertStamp_ = AdvertFile::Stamp(setting_->paths.advertFile);
    if (QString refused; !(advertIni_ = AdvertFile::Load(setting_->paths.advertFile, &refused)) && !refused.isEmpty())
        qWarning("%s", qPrintable(refused));
    const int interval = advertIni_ ? advertIni_->Interval() : AdvertFile::kDefaultInterval;
    advertIndex = 0;

    // 11. The serial port; a failure only shows as a closed port.
    if (env_.openSerialPort)
        commBox_->SetActive(true);
    commBox_->OnMessageBox = [this](const QString& text) { prompts.message(text); };

    // Replies from lanpost reach this window through its platform handle.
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

    // 12. Captions, ending with the communication status.
    ApplyLanguage();
    // 13-14. The language menu.
    const int lang = language_->Type();
    languageItems_[size_t(lang)]->setChecked(true);
    if (NSetting::LocaleIdOf(env_.locale) == 1028)
        languageItems_[NLanguage::SimplifiedChinese]->setVisible(false);

    connect(&commShow_, &QTimer::timeout, this, &TMainForm::UpdateCommStatus);
    commShow_.start(200);
    connect(&advert_, &QTimer::timeout, this, &TMainForm::AdvertTick);
    // An interval of 0 (or less) turns the rotation off.
    if (interval > 0)
        advert_.start(interval);
    UpdateCommands();

    // 15. lanpost, answering this window; the result is not used.
    env_.lanStartup(window_->Handle());
}

TMainForm::~TMainForm()
{
    Shutdown();
    pattern::FreeBorderLibrary();
}

NkqFile* TMainForm::CurrentScreen() const
{
    NFile* f = control_ ? control_->GetCurrentFile() : nullptr;
    return f ? f->document.get() : nullptr;
}

std::vector<NkqFile*> TMainForm::OpenScreens() const
{
    std::vector<NkqFile*> all;
    if (control_)
        for (const auto& f : control_->files)
            all.push_back(f->document.get());
    return all;
}

platform::HWND TMainForm::Handle() const { return window_ ? window_->Handle() : 0; }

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

// ---- layout

QAction* TMainForm::AddCommand(const char* name, std::function<void()> handler, const QKeySequence& shortcut)
{
    auto* a = new QAction(this);
    a->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    connect(a, &QAction::triggered, this, [this, handler = std::move(handler)] {
        if (shutDown_)
            return;
        // Tool buttons and shortcuts leave the focus where it is: a number
        // still being typed in a frame is stored before the command reads
        // the document.
        if (control_)
            control_->CommitPendingEdits();
        handler();
    });
    actions_[a->objectName()] = a;
    return a;
}

QAction* TMainForm::Action(const QString& name) const
{
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

void TMainForm::BuildWidgets()
{
    treenodes::SetImageProvider(&MainImage);
    QStyle* st = style();
    const auto icon = [st](QStyle::StandardPixmap p) { return st->standardIcon(p); };

    // Commands.
    AddCommand("fNew", [this] { fNewClick(); }, QKeySequence(Qt::CTRL | Qt::Key_N))->setIcon(icon(QStyle::SP_FileIcon));
    AddCommand("fOpen", [this] { fOpenClick(); }, QKeySequence(Qt::CTRL | Qt::Key_O))->setIcon(icon(QStyle::SP_DialogOpenButton));
    AddCommand("fSave", [this] { fSaveClick(); }, QKeySequence(Qt::CTRL | Qt::Key_S))->setIcon(icon(QStyle::SP_DialogSaveButton));
    AddCommand("pfSave", [this] { fSaveClick(); });
    AddCommand("fSaveAs", [this] { fSaveAsClick(); }, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    AddCommand("fExportKQS", [this] { fExportKQSClick(); });
    AddCommand("fExit", [this] { close(); });
    AddCommand("sScreen", [this] { sScreenClick(); }, QKeySequence(Qt::Key_F5));
    AddCommand("sComm", [this] { RunWindow(windows.commSettings); }, QKeySequence(Qt::Key_F6));
    AddCommand("sSystem", [this] {
        if (sysSettingForm_)
            sysSettingForm_->exec();
    }, QKeySequence(Qt::Key_F7));
    AddCommand("sParamRead", [this] { sParamReadClick(); }, QKeySequence(Qt::Key_F8));
    for (const char* n : {"oSendProj", "sendProj", "pfSendFile"})
        AddCommand(n, [this] { sendProjClick(); })->setIcon(icon(QStyle::SP_ArrowUp));
    AddCommand("oMultipeSend", [this] { RunWindow(windows.multiSend); });
    AddCommand("oClearData", [this] { oClearDataClick(); });
    for (const char* n : {"oExportToUDisk", "exportFile"})
        AddCommand(n, [this] { exportFileClick(); })->setIcon(icon(QStyle::SP_DriveFDIcon));
    AddCommand("oIPSetting", [this] { RunWindow(windows.ipSettings); });
    AddCommand("oTimeSetting", [this] { RunWindow(windows.timeSetting); });
    AddCommand("oLumiSetting", [this] { RunWindow(windows.lumiSetting); });
    AddCommand("oTimingSetting", [this] { RunWindow(windows.timingSetting); });
    AddCommand("oScreenTest", [this] { RunWindow(windows.screenTest); });
    AddCommand("oUpdateFirmware", [this] { oUpdateFirmwareClick(); });
    AddCommand("aMenu", [this] {
        if (aboutForm_)
            aboutForm_->exec();
    });
    for (const char* n : {"addProg", "pfAddProg"})
        AddCommand(n, [this] { control_->AddProgram(); })->setIcon(MainImage(1));
    const std::pair<const char*, std::uint32_t> regionCommands[] = {
        {"addText", RegionText},         {"ppAddText", RegionText}, {"addHypertext", RegionHypertext},
        {"ppAddHypertext", RegionHypertext}, {"addTime", RegionTime}, {"ppAddTime", RegionTime},
        {"addClock", RegionClock},       {"addCount", RegionCountDown}, {"addTemp", RegionTemperature},
    };
    for (const auto& [n, type] : regionCommands) {
        const std::uint32_t t = type;
        QAction* a = AddCommand(n, [this, t] { control_->AddRegion(t); });
        a->setData(int(t));
        a->setIcon(MainImage(t == RegionText ? 2 : t == RegionHypertext ? 3 : t == RegionTime ? 4
                            : t == RegionClock ? 16 : t == RegionCountDown ? 23 : 25));
    }
    for (const char* n : {"delUnit", "ppDelete", "prDelete"})
        AddCommand(n, [this] { delUnitClick(); })->setIcon(icon(QStyle::SP_TrashIcon));
    AddCommand("adjustTime", [this] { adjustTimeClick(); })->setIcon(icon(QStyle::SP_BrowserReload));
    AddCommand("preveiwBtn", [this] { preveiwBtnClick(); })->setIcon(icon(QStyle::SP_MediaPlay));
    for (const char* n : {"pfRename", "ppRename", "prRename"})
        AddCommand(n, [this] { pfRenameClick(); });
    AddCommand("pfOpenfolder", [this] { pfOpenfolderClick(); });
    AddCommand("pfClose", [this] { pfCloseClick(); });
    AddCommand("ppMoveUp", [this] {
        if (NProgram* p = control_->GetCurrentProgram())
            p->MoveUp();
    });
    AddCommand("ppMoveDown", [this] {
        if (NProgram* p = control_->GetCurrentProgram())
            p->MoveDown();
    });

    // Main menu.
    fMenu_ = menuBar()->addMenu(QString());
    fMenu_->setObjectName(QStringLiteral("fMenu"));
    for (const char* n : {"fNew", "fOpen", "fSave", "fSaveAs", "fExportKQS"})
        fMenu_->addAction(actions_[QLatin1String(n)]);
    fMenu_->addSeparator();
    fMenu_->addAction(actions_["fExit"]);
    sMenu_ = menuBar()->addMenu(QString());
    sMenu_->setObjectName(QStringLiteral("sMenu"));
    for (const char* n : {"sScreen", "sComm", "sSystem", "sParamRead"})
        sMenu_->addAction(actions_[QLatin1String(n)]);
    oMenu_ = menuBar()->addMenu(QString());
    oMenu_->setObjectName(QStringLiteral("oMenu"));
    for (const char* n : {"oSendProj", "oMultipeSend", "oClearData", "oExportToUDisk", "oIPSetting", "oTimeSetting",
                          "oLumiSetting", "oTimingSetting", "oScreenTest", "oUpdateFirmware"})
        oMenu_->addAction(actions_[QLatin1String(n)]);
    lMenu_ = menuBar()->addMenu(QString());
    lMenu_->setObjectName(QStringLiteral("lMenu"));
    languageGroup_ = new QActionGroup(this);
    languageGroup_->setExclusive(true);
    for (int i = 0; i < NLanguage::kLanguageCount; ++i) {
        auto* item = new QAction(QString::fromUtf8(kLanguageNames[i]), languageGroup_);
        item->setObjectName(QStringLiteral("language%1").arg(i));
        item->setCheckable(true);
        item->setData(i);
        // Ticking is done by the handler itself, so that an item that is
        // already ticked does nothing.
        connect(item, &QAction::triggered, this, [this, i] { LanguageClick(i); });
        lMenu_->addAction(item);
        languageItems_.push_back(item);
    }
    menuBar()->addAction(actions_["aMenu"]);

    // Tool bars.
    addBar_ = addToolBar(QString());
    addBar_->setObjectName(QStringLiteral("addBar"));
    for (const char* n : {"addProg", "addText", "addHypertext", "addTime", "addClock", "addCount", "addTemp", "delUnit"})
        addBar_->addAction(actions_[QLatin1String(n)]);
    addiBar_ = addToolBar(QString());
    addiBar_->setObjectName(QStringLiteral("addiBar"));
    for (const char* n : {"sendProj", "exportFile", "adjustTime"})
        addiBar_->addAction(actions_[QLatin1String(n)]);
    previewBar_ = addToolBar(QString());
    previewBar_->setObjectName(QStringLiteral("previewBar"));
    previewBar_->addAction(actions_["preveiwBtn"]);
    for (QToolBar* bar : {addBar_, addiBar_, previewBar_}) {
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setIconSize(QSize(20, 20));
        bar->setMovable(false);
    }

    // Pop-up menus of the tree.
    fileMenu_ = new QMenu(this);
    fileMenu_->setObjectName(QStringLiteral("fileMenu"));
    for (const char* n : {"pfSave", "pfSendFile", "pfAddProg", "pfRename", "pfOpenfolder", "pfClose"})
        fileMenu_->addAction(actions_[QLatin1String(n)]);
    progMenu_ = new QMenu(this);
    progMenu_->setObjectName(QStringLiteral("progMenu"));
    ppAddRegion_ = progMenu_->addMenu(QString());
    ppAddRegion_->setObjectName(QStringLiteral("ppAddRegion"));
    for (const char* n : {"ppAddText", "ppAddHypertext", "ppAddTime"})
        ppAddRegion_->addAction(actions_[QLatin1String(n)]);
    for (const char* n : {"ppRename", "ppMoveUp", "ppMoveDown", "ppDelete"})
        progMenu_->addAction(actions_[QLatin1String(n)]);
    regionMenu_ = new QMenu(this);
    regionMenu_->setObjectName(QStringLiteral("regionMenu"));
    for (const char* n : {"prRename", "prDelete"})
        regionMenu_->addAction(actions_[QLatin1String(n)]);

    // The multiple-document area, the tree on the left, the frames below.
    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    // A screen window larger than the visible part of the area scrolls.
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);
    connect(mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (shutDown_)
            return;
        if (auto* w = sub ? qobject_cast<TG_NWindow*>(sub->widget()) : nullptr)
            w->WndProc(WM_SETFOCUS, 0, 0);
    });

    auto* treeDock = new QDockWidget(this);
    treeDock->setObjectName(QStringLiteral("dockPanel"));
    treeDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    treeDock->setTitleBarWidget(new QWidget(treeDock));
    treeView = new QTreeView(treeDock);
    treeView->setObjectName(QStringLiteral("treeView"));
    treeView->setHeaderHidden(true);
    // Long node names scroll sideways instead of being cut short.
    treeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    treeView->header()->setStretchLastSection(false);
    treeView->setModel(new QStandardItemModel(treeView));
    treeView->setEditTriggers(QAbstractItemView::EditKeyPressed);
    treeView->setContextMenuPolicy(Qt::CustomContextMenu);
    treeView->setMinimumWidth(163);
    connect(treeView, &QTreeView::customContextMenuRequested, this, &TMainForm::ShowTreeMenu);
    treeDock->setWidget(treeView);
    addDockWidget(Qt::LeftDockWidgetArea, treeDock);
    resizeDocks({treeDock}, {163}, Qt::Horizontal);
    // The tree widens to its longest node name, up to a quarter of the window;
    // beyond that the names scroll.
    // The dock is resized after the header's own layout pass: a dock resized
    // from inside that pass keeps its old width.
    connect(treeView->header(), &QHeaderView::sectionResized, this, [this, treeDock] {
        QTimer::singleShot(0, this, [this, treeDock] {
            const int need = treeView->header()->length() + 2 * treeView->frameWidth() +
                             treeView->verticalScrollBar()->sizeHint().width();
            if (treeDock->width() < need)
                resizeDocks({treeDock}, {std::min(need, std::max(width() / 4, 163))}, Qt::Horizontal);
        });
    });

    addiPanel = new QDockWidget(this);
    addiPanel->setObjectName(QStringLiteral("addiPanel"));
    addiPanel->setFeatures(QDockWidget::NoDockWidgetFeatures);
    addiPanel->setTitleBarWidget(new QWidget(addiPanel));
    // The frame scrolls sideways in a window narrower than it, instead of
    // widening the window past the screen.
    lowerScroll_ = new QScrollArea(addiPanel);
    lowerScroll_->setObjectName(QStringLiteral("addiScroll"));
    lowerScroll_->setWidgetResizable(true);
    lowerScroll_->setFrameShape(QFrame::NoFrame);
    lowerScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    emptyFrame_ = new QWidget(addiPanel);
    emptyFrame_->setMinimumHeight(200);
    lowerScroll_->setWidget(emptyFrame_);
    lowerScroll_->setMinimumHeight(200);
    addiPanel->setWidget(lowerScroll_);
    addDockWidget(Qt::BottomDockWidgetArea, addiPanel);

    balloon_ = new NBalloon(this);
    BuildStatusBar();
    BuildKeys();
}

void TMainForm::BuildKeys()
{
    for (int i = 0; i < kCommandKeyCount; ++i)
        actions_[QLatin1String(kCommandKeys[i].action)]->setShortcut(QKeySequence(kCommandKeys[i].key));
    // Delete acts on the selected program or region from the tree and the
    // screen window only: in a frame's list it would delete by surprise.
    QAction* del = actions_["delUnit"];
    del->setShortcut(QKeySequence::Delete);
    del->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    treeView->addAction(del);
    mdiArea->addAction(del);
    MainKeys::Panes panes;
    panes.tree = treeView;
    panes.screens = mdiArea;
    panes.frame = [this] { return lowerScroll_->widget(); };
    panes.treeMenu = [this]() -> QMenu* {
        const QModelIndex index = treeView->currentIndex();
        QMenu* menus[] = {fileMenu_, progMenu_, regionMenu_};
        return index.isValid() ? menus[std::min(NodeLevel(index), 2)] : nullptr;
    };
    panes.rename = [this] {
        if (!shutDown_)
            pfRenameClick();
    };
    keys_ = new MainKeys(*this, std::move(panes));
}

void TMainForm::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setSizeGripEnabled(false);

    commPanel_ = new QWidget(bar);
    commPanel_->setObjectName(QStringLiteral("commPanel"));
    commPanel_->setMinimumWidth(kCommPanelWidth);
    auto* row = new QHBoxLayout(commPanel_);
    row->setContentsMargins(2, 0, 2, 0);
    commIcon_ = new QLabel(commPanel_);
    commText_ = new QLabel(commPanel_);
    commText_->setObjectName(QStringLiteral("commText"));
    row->addWidget(commIcon_);
    row->addWidget(commText_, 1);

    progressBar_ = new QProgressBar(bar);
    progressBar_->setObjectName(QStringLiteral("progressPanel"));
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setFixedWidth(165);
    progressBar_->setTextVisible(false);

    // Widths follow the window: the report takes what is left and is the
    // first to shorten (its text is cut at its edge, never drawn over its
    // neighbours); the advertisement shortens next, down to nothing.
    reportLabel_ = new QLabel(bar);
    reportLabel_->setObjectName(QStringLiteral("reportPanel"));
    reportLabel_->setTextFormat(Qt::RichText);
    reportLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    reportLabel_->setMinimumWidth(1);

    advertLabel_ = new QLabel(bar);
    advertLabel_->setObjectName(QStringLiteral("advertPanel"));
    advertLabel_->setTextFormat(Qt::PlainText);
    advertLabel_->setMinimumWidth(1);
    advertLabel_->setMaximumWidth(576);

    bar->addPermanentWidget(commPanel_);
    bar->addPermanentWidget(progressBar_);
    bar->addPermanentWidget(reportLabel_, 1);
    bar->addPermanentWidget(advertLabel_);
    commPanel_->installEventFilter(this);
    progressBar_->installEventFilter(this);
}

// ---- NEditorHost

void TMainForm::ShowBalloon(const QString& text)
{
    // Beside the widget the user works in, so that one who uses the keyboard
    // sees it too; at the window's corner when the focus is in no widget of
    // this window. Never at the mouse pointer, which may rest anywhere.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && focus != this && focus->window() == this && focus->isVisible()) {
        // Under the widget, from its leading edge.
        const bool rtl = focus->layoutDirection() == Qt::RightToLeft;
        const QPoint below(rtl ? focus->width() - 1 : 0, focus->height() + 2);
        balloon_->SetPosition(focus->mapToGlobal(below), focus->layoutDirection());
    } else {
        balloon_->ClearPosition();
    }
    balloon_->Show(text, 3000);
}

void TMainForm::ReportError(const QString& text)
{
    qWarning("%s", qPrintable(text));
    if (prompts.message)
        prompts.message(text);
}

bool TMainForm::CloseUnsaved(NFile& file)
{
    return prompts.closeUnsaved
        && prompts.closeUnsaved(GetParam(QStringLiteral("ScreenNotSavedCloseAnyway")).arg(file.document->fileName));
}

NEditorHost::OutsideChange TMainForm::AskChangedOutside(NFile& file, bool closing)
{
    return ::AskChangedOutside(this, windowTitle(), file.document->dir + file.document->fileName, closing,
                               [this](const QString& key) { return GetParam(key); });
}

QString TMainForm::SaveAsPath(NFile& file)
{
    const QString filter = FileFilter(GetParam(QStringLiteral("KqScreenFile")), QStringLiteral("*.kq3"));
    return prompts.saveFile(filter, setting_->projDir, file.document->fileName);
}

QString TMainForm::GetParam(const QString& key) const { return language_ ? language_->GetParam(key) : QString(); }

void TMainForm::SetParamsFrame(QWidget* frame)
{
    if (frame == paramsFrame_)
        return;
    paramsFrame_ = frame;
    QWidget* show = frame ? frame : emptyFrame_;
    if (lowerScroll_->widget() != show) {
        // Frames belong to the model; the lower panel only lends them a
        // place. The scroll area lets go of its widget without deleting it.
        if (QWidget* old = lowerScroll_->takeWidget()) {
            old->hide();
            if (old == emptyFrame_)
                emptyFrame_->setParent(addiPanel);
        }
        lowerScroll_->setWidget(show);
    }
    show->show();
    // Tab walks the frame as it reads, whatever order its parts were made in.
    ui::FollowLayoutTabOrder(show);
    // The whole height of the frame, with room for the sideways scroll bar.
    lowerScroll_->setMinimumHeight(show->minimumSizeHint().height() +
                                   lowerScroll_->horizontalScrollBar()->sizeHint().height());
    if (frame && onFrameRefresh)
        onFrameRefresh();
}

void TMainForm::AddScreenWindow(TG_NWindow* window)
{
    QMdiSubWindow* sub = mdiArea->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setWindowIcon(MainImage(0));
    sub->installEventFilter(this);
    sub->show();
}

bool TMainForm::RunScreenWizard(NFile& file)
{
    if (windows.screenWizard)
        return windows.screenWizard(file);
    // Until the screen wizard is there: the size and colours of the screen.
    QDialog dlg(this);
    dlg.setWindowTitle(ui::IsolatedName(file.document->fileName));
    auto* form = new QFormLayout(&dlg);
    auto* width = new QSpinBox(&dlg);
    width->setRange(16, 4096);
    width->setValue(setting_->width);
    auto* height = new QSpinBox(&dlg);
    height->setRange(16, 512);
    height->setValue(setting_->height);
    auto* two = new QCheckBox(&dlg);
    two->setChecked(setting_->color != 0);
    form->addRow(QStringLiteral("Width"), width);
    form->addRow(QStringLiteral("Height"), height);
    form->addRow(QStringLiteral("Two colours"), two);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    file.document->color = two->isChecked() ? 1 : 0;
    file.document->SetHeight(std::uint32_t(height->value()));
    file.document->SetWidth(std::uint32_t(width->value()));
    return true;
}

bool TMainForm::RenderPreview(NRegion& region, NStream& out, QString& fault)
{
    const NkqRegion& doc = *region.document;
    display::RenderRegion r;
    r.x = std::int32_t(doc.RegionX);
    r.y = std::int32_t(doc.RegionY);
    r.width = std::int32_t(doc.RegionW);
    r.height = std::int32_t(doc.RegionH);
    r.vAlign = std::int32_t(doc.VAlign);
    r.dispEffect = std::int32_t(doc.DispEffect);
    r.twoColor = region.IsTwoColor();
    // A long text is drawn on the worker; the panel keeps its picture until
    // the pages are in.
    if (textRenderer_->QueueIfLong(region, r, dispData_->Settings()))
        return false;
    try {
        auto lock = dispData_->Lock();
        int frames = 0;
        switch (doc.Type) {
        case RegionText:
            frames = doc.content.Size() == 0 ? 0 : dispData_->RenderText(doc.content, &r);
            break;
        case RegionHypertext: {
            const NKQITEM* item = doc.GetItem(doc.GetItemIndex());
            if (!item)
                return false; // keeps what the panel shows
            frames = dispData_->RenderItem(r, display::RenderItemSpec{item->text, item->dispEffect, item->valign});
            // A missing file, or one of a kind no item takes: said in the
            // panel rather than the previous item's picture left standing.
            if (frames <= 0)
                fault = dispData_->LastError();
            break;
        }
        case RegionTime:
            frames = dials::RenderTime(*dispData_, dials::DialRegionOf(doc, r.twoColor));
            break;
        case RegionClock:
            frames = dials::RenderClock(*dispData_, dials::DialRegionOf(doc, r.twoColor), nullptr, true);
            break;
        case RegionCountDown:
            frames = dials::RenderCountDown(*dispData_, dials::DialRegionOf(doc, r.twoColor), nullptr, true);
            break;
        case RegionTemperature:
            frames = dials::RenderTemperature(*dispData_, dials::DialRegionOf(doc, r.twoColor), nullptr, true);
            break;
        default:
            return false;
        }
        if (frames <= 0)
            return false;
        out.Assign(dispData_->OutStream().Bytes());
        return true;
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
        fault = QString::fromStdString(e.what());
        return false;
    }
}

// ---- start-up and shut-down

void TMainForm::OpenStartupProjects(const QStringList& arguments)
{
    // A settings file that could not be read, or held values that did not
    // convert, has been kept aside; the user learns which settings are back
    // at their defaults.
    if (!setting_->loadError.isEmpty()) {
        const QString key = !setting_->keptAsBad              ? QStringLiteral("SettingsFileLeftAsIs")
                            : setting_->unreadValues.isEmpty() ? QStringLiteral("SettingsFileNotRead")
                                                               : QStringLiteral("SettingsValuesNotRead");
        prompts.message(GetParam(key) + QStringLiteral("\n\n") + setting_->loadError);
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
        if (const QFileInfo info(path); !info.exists() && !info.isSymLink()) {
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
    // Nothing may reach the objects below once they start going: the timers
    // stop and the serial engine's callbacks are taken back first.
    commShow_.stop();
    advert_.stop();
    // The dialogs that live as long as the main window go first, while the
    // settings, texts and serial engine they use are still there.
    windows = {};
    const QList<QDialog*> dialogs = findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
    for (QDialog* d : dialogs)
        d->hide();
    qDeleteAll(dialogs);
    sysSettingForm_ = nullptr;
    aboutForm_ = nullptr;
    if (commBox_) {
        commBox_->OnMainReport = nullptr;
        commBox_->OnMainProgress = nullptr;
        commBox_->OnMainTransferEnded = nullptr;
        commBox_->OnMessageBox = nullptr;
    }
    // The build thread compiles copies of the screens but uses the renderer,
    // the pattern library and the texts freed below; it is stopped (an
    // unfinished build abandoned) first.
    dataThread_.reset();
    // Where the window is, for the next start.
    if (isVisible() && setting_) {
        setting_->windowMaximized = isMaximized();
        setting_->windowRect = normalGeometry();
    }
    // The model saves every screen not saved by the close event and notes it
    // in the open-project list.
    control_.reset();
    // The lower panel gives the shown frame back before the frames go.
    SetParamsFrame(nullptr);
    onFrameRefresh = nullptr;
    frames_.reset();
    services_ = {};
    renderer_.reset();
    dispData_.reset();
    // The serial engine reads the settings and texts: it goes before them.
    commBox_.reset();
    // config.xml with the list and the window's place just filled; a failure is said, since the
    // settings of this run are lost with it.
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
    SetLanReplyTexts({});
    language_.reset();
    env_.lanRelease();
    // lanpost dropped the requests still queued, and with them the end of
    // their image files.
    sending::PendingImages::Shared().RemoveAll();
}

// ---- commands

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

void TMainForm::UpdateCommands()
{
    const std::pair<const char*, bool> wired[] = {
        {"sComm", bool(windows.commSettings)},     {"oMultipeSend", bool(windows.multiSend)},
        {"oIPSetting", bool(windows.ipSettings)},  {"oTimeSetting", bool(windows.timeSetting)},
        {"oLumiSetting", bool(windows.lumiSetting)}, {"oTimingSetting", bool(windows.timingSetting)},
        {"oScreenTest", bool(windows.screenTest)}, {"oUpdateFirmware", bool(windows.updateFirmware)},
        {"sScreen", bool(windows.screenSettings)}, {"oSendProj", bool(windows.send)},
        {"sendProj", bool(windows.send)},          {"pfSendFile", bool(windows.send)},
        {"oExportToUDisk", bool(windows.exportToDisk)}, {"exportFile", bool(windows.exportToDisk)},
        {"preveiwBtn", bool(windows.preview)},     {"sSystem", sysSettingForm_ != nullptr},
        {"aMenu", aboutForm_ != nullptr},
    };
    for (const auto& [name, on] : wired)
        actions_[QLatin1String(name)]->setEnabled(on);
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
        control_->SaveFile(*f);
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
    // The worker holds the only reference to the bytes and lets go of them
    // as soon as they are written.
    kqsWriter_ = display::WorkerThread(
        [this, path = kqsPath_, bytes = record->stream->Bytes()](std::stop_token) mutable {
            QString why;
            const bool written = WriteWholeFile(path, bytes, &why);
            bytes = QByteArray();
            QMetaObject::invokeMethod(
                this, [this, path, written, why] { KqsWritten(path, written, why); }, Qt::QueuedConnection);
        });
}

void TMainForm::KqsWritten(const QString& path, bool written, const QString& why)
{
    kqsWriter_ = {};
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

void TMainForm::delUnitClick()
{
    const QModelIndex index = treeView->currentIndex();
    if (!index.isValid())
        return;
    switch (NodeLevel(index)) {
    case 1:
        if (control_->GetCurrentProgram() && Confirm(QStringLiteral("DeleteThisProgram")))
            control_->DeleteProgram();
        break;
    case 2:
        if (control_->GetCurrentRegion() && Confirm(QStringLiteral("DeleteThisRegion")))
            control_->DeleteRegion();
        break;
    default:
        break;
    }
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

void TMainForm::pfRenameClick()
{
    const QModelIndex index = treeView->currentIndex();
    if (index.isValid())
        treeView->edit(index);
}

bool TMainForm::treeViewEdited(QStandardItem* node, const QString& typed)
{
    // Characters the project file cannot carry would vanish at the next save
    // and the name would change on reopening: they never enter the name.
    const QString text = xmlvalues::XmlSafe(typed);
    if (!node || text.isEmpty() || !control_)
        return false;
    const QModelIndex index = node->index();
    const int level = NodeLevel(index);
    const auto state = [](const QModelIndex& i) { return i.data(treenodes::kStateIndexRole).toInt(); };
    TreeUpdateGuard guard(*this);
    if (level == 0) {
        NFile* f = control_->GetFile(state(index));
        const QString name = WithExtension(text, QStringLiteral(".kq3"));
        if (!f || !f->Rename(name))
            return false;
        node->setText(name);
        return true;
    }
    NFile* f = control_->GetFile(state(level == 1 ? index.parent() : index.parent().parent()));
    NProgram* p = f ? f->GetProgram(state(level == 1 ? index : index.parent())) : nullptr;
    if (!p)
        return false;
    if (level == 1) {
        p->document->name = text;
        node->setText(text);
        return true;
    }
    NRegion* r = p->GetRegion(state(index));
    if (!r)
        return false;
    r->document->name = text;
    node->setText(text);
    return true;
}

void TMainForm::pfOpenfolderClick() { prompts.openUrl(QUrl::fromLocalFile(setting_->projDir)); }

void TMainForm::pfCloseClick()
{
    const QModelIndex index = treeView->currentIndex();
    if (index.isValid() && NodeLevel(index) == 0)
        control_->CloseFile(index.data(treenodes::kStateIndexRole).toInt());
}

void TMainForm::treeViewChange(const QModelIndex& index)
{
    if (treeUpdating || shutDown_ || !index.isValid())
        return;
    const auto state = [](const QModelIndex& i) { return i.data(treenodes::kStateIndexRole).toInt(); };
    switch (NodeLevel(index)) {
    case 0: control_->SelectFile(state(index)); break;
    case 1: control_->SelectProgram(state(index.parent()), state(index)); break;
    default: control_->SelectRegion(state(index.parent().parent()), state(index.parent()), state(index)); break;
    }
}

void TMainForm::ShowTreeMenu(const QPoint& pos)
{
    const QModelIndex index = treeView->indexAt(pos);
    if (!index.isValid())
        return;
    if (treeView->currentIndex() != index)
        treeView->setCurrentIndex(index);
    QMenu* menus[] = {fileMenu_, progMenu_, regionMenu_};
    menus[std::min(NodeLevel(index), 2)]->popup(treeView->viewport()->mapToGlobal(pos));
}

void TMainForm::LanguageClick(int tag)
{
    // The texts shown may be English although another language is stored
    // (its file could not be used at start): the shown one counts here.
    if (tag < 0 || tag >= NLanguage::kLanguageCount || tag == language_->Type())
        return;
    const NLanguage before = *language_;
    const auto type = NLanguage::NLangType(tag);
    try {
        if (!language_->ReplaceLanguage(type)) {
            // No file for that language: the interface stays as it is.
            languageItems_[size_t(language_->Type())]->setChecked(true);
            ReportError(GetParam(QStringLiteral("LanguageFileMissingKept"))
                            .arg(NLanguage::FilePath(language_->LanguageDir(), type)));
            return;
        }
    } catch (const std::exception& e) {
        languageItems_[size_t(language_->Type())]->setChecked(true);
        ReportError(QString::fromUtf8(e.what()));
        return;
    }
    languageItems_[size_t(tag)]->setChecked(true);
    setting_->language = tag;
    // The last report was written in the old language, and so were the
    // names the program gave to programs and regions.
    reportLabel_->clear();
    if (control_)
        for (const auto& f : control_->files)
            for (const auto& p : f->programs)
                p->FollowLanguage(before);
    ApplyLanguage();
    if (onFrameRefresh)
        onFrameRefresh();
}

// ---- status bar

void TMainForm::ApplyLanguage()
{
    // Qt's own windows and texts (dialog buttons, file dialogs, calendars)
    // follow; every open window is told that the language changed.
    ui::UseInterfaceLocale(NLanguage::Locale(LanguageOf(*setting_)));
    const auto t = [this](const char* key) { return GetParam(QLatin1String(key)); };
    const std::pair<const char*, const char*> captions[] = {
        {"fNew", "mNew"}, {"fOpen", "mOpen"}, {"fSave", "mSave"}, {"pfSave", "Save"}, {"fSaveAs", "mSaveAs"},
        {"fExit", "mExit"}, {"sScreen", "mScreenSetting"}, {"sComm", "mCommSetting"}, {"sSystem", "mSystemSetting"},
        {"sParamRead", "Readback"}, {"oSendProj", "mSendProject"}, {"sendProj", "send"}, {"pfSendFile", "SendFile"},
        {"oMultipeSend", "MultipeSend"}, {"oClearData", "mClearDisplayData"}, {"oExportToUDisk", "ExportToUDisk"},
        {"exportFile", "Export"}, {"oIPSetting", "mIPManagmentTools"}, {"oTimeSetting", "mTimeSetting"},
        {"oLumiSetting", "mLuminanceSetting"}, {"oTimingSetting", "TimeSwitch"}, {"oScreenTest", "ScreenTest"},
        {"oUpdateFirmware", "mUpdateFirmware"}, {"aMenu", "mAbout"}, {"addProg", "program"},
        {"pfAddProg", "AddProgram"}, {"addText", "text"}, {"ppAddText", "text"}, {"addHypertext", "hypertext"},
        {"ppAddHypertext", "hypertext"}, {"addTime", "time"}, {"ppAddTime", "time"}, {"addClock", "Clock"},
        {"addCount", "Count"}, {"addTemp", "Temp"}, {"delUnit", "delete"}, {"ppDelete", "delete"},
        {"prDelete", "delete"}, {"adjustTime", "AdjustTime"}, {"preveiwBtn", "Preview"}, {"pfRename", "Rename"},
        {"ppRename", "Rename"}, {"prRename", "Rename"}, {"pfOpenfolder", "OpenFolder"}, {"pfClose", "Close"},
        {"ppMoveUp", "MoveUp"}, {"ppMoveDown", "MoveDown"},
    };
    for (const auto& [name, key] : captions)
        actions_[QLatin1String(name)]->setText(t(key));
    actions_["fExportKQS"]->setText(ui::JoinLeftToRight(t("Export"), QStringLiteral(".kqs")));
    ppAddRegion_->setTitle(t("AddRegion"));
    fMenu_->setTitle(t("mFile"));
    sMenu_->setTitle(t("mSetting"));
    oMenu_->setTitle(t("mOperate"));
    lMenu_->setTitle(t("mLanguage"));
    // The language files carry no mnemonics: Alt+letter needs them.
    ui::MarkMnemonics(menuBar());
    for (QMenu* popup : {fileMenu_, progMenu_, regionMenu_})
        ui::MarkMnemonics(popup);
    // Persian reads right to left: the whole interface mirrors with it
    // (pictures of the panels keep left to right themselves). The texts
    // shown decide: English shown in place of a missing Persian file is not
    // mirrored.
    QGuiApplication::setLayoutDirection(language_->Type() == NLanguage::Persian ? Qt::RightToLeft
                                                                               : Qt::LeftToRight);
    FitToolBarCaptions();
    // Captions change the bars' widths; keep them in one row in their order.
    removeToolBar(addiBar_);
    removeToolBar(previewBar_);
    addToolBar(addiBar_);
    addToolBar(previewBar_);
    addiBar_->show();
    previewBar_->show();
    UpdateCommStatus();
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The captions were broken for the width they were measured at; a window
    // maximised or widened later has room for them on one line, and one made
    // narrower may need them broken. The window itself is left at the size
    // the user gave it.
    if (event->size().width() != event->oldSize().width() && language_ && addBar_ && addiBar_ && previewBar_ && !fittingCaptions_)
        FitToolBarCaptions(false);
}

void TMainForm::FitToolBarCaptions(bool widen)
{
    if (fittingCaptions_)
        return;
    fittingCaptions_ = true;
    const struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{fittingCaptions_};
    const QToolBar* bars[] = {addBar_, addiBar_, previewBar_};
    const auto barsWidth = [&bars] {
        int sum = 0;
        for (const QToolBar* bar : bars)
            sum += bar->sizeHint().width();
        return sum;
    };
    for (const QToolBar* bar : bars)
        for (QAction* a : bar->actions())
            a->setIconText(QString()); // the caption itself, on one line
    if (barsWidth() <= width())
        return;
    for (const QToolBar* bar : bars)
        for (QAction* a : bar->actions()) {
            QString caption = a->iconText();
            // Broken at the space nearest the middle.
            int best = -1;
            for (int i = 0; i < caption.size(); ++i)
                if (caption[i] == QLatin1Char(' ') && (best < 0 || std::abs(2 * i - int(caption.size())) <
                                                                        std::abs(2 * best - int(caption.size()))))
                    best = i;
            if (best > 0) {
                caption[best] = QLatin1Char('\n');
                a->setIconText(caption);
            }
        }
    // Single words too long still: the window widens to the bars, as far as
    // the screen allows.
    const int need = barsWidth() + 2 * style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, this) + 8;
    if (widen && need > width() && !isMaximized() && !isFullScreen()) {
        const QScreen* shownOn = screen();
        const int room = shownOn ? shownOn->availableGeometry().width() - (frameGeometry().width() - width()) : need;
        resize(std::min(need, room), height());
    }
}

void TMainForm::UpdateCommStatus()
{
    if (shutDown_)
        return;
    NFile* f = control_ ? control_->GetCurrentFile() : nullptr;
    const SerialState serial{commBox_ ? commBox_->GetPort() : QString(), commBox_ ? commBox_->GetBaudrate() : 0,
                             commBox_ && commBox_->GetActive()};
    const std::optional<CommStatus> status =
        ComputeCommStatus(f ? f->document.get() : nullptr, serial, [this](const QString& k) { return GetParam(k); });
    if (!status)
        return;
    if (status->image != commStatus_.image || commIcon_->pixmap().isNull())
        commIcon_->setPixmap(MainImage(status->image).pixmap(16, 16));
    // A long device name (/dev/serial/by-id/...) is shortened in its middle;
    // the rate and the port's state always show. The whole text is the hint.
    QString shown = status->text;
    if (status->elidable > 0) {
        const QFontMetrics metrics(commText_->font());
        const QString rest = shown.mid(status->elidable);
        // The name has its room whatever the length of the state after it
        // (which is long in some languages).
        const int room = kCommTextWidth;
        shown = metrics.elidedText(shown.left(status->elidable), Qt::ElideMiddle, room) + rest;
    }
    if (shown != commText_->text())
        commText_->setText(shown);
    commText_->setToolTip(shown != status->text ? status->text : QString());
    commStatus_ = *status;
}

void TMainForm::ShowReport(const QString& text, bool failure)
{
    reportLabel_->setText(ReportLineHtml(text, QTime::currentTime(), failure));
}

QString TMainForm::ReportText() const { return reportLabel_->text(); }
QString TMainForm::AdvertText() const { return advertLabel_->text(); }
int TMainForm::AdvertInterval() const { return advert_.isActive() ? advert_.interval() : 0; }

bool TMainForm::ApplyReadBack(const QByteArray& data, QString& fitted)
{
    fitted.clear();
    NFile* f = control_ ? control_->GetCurrentFile() : nullptr;
    if (!f || !ApplyReadBackHead(*f->document, data))
        return false;
    fitted = control_->FittedText(*f, f->Refresh());
    return true;
}

namespace {
// A report followed by what else the user must know of it.
QString WithNote(const QString& report, const QString& note)
{
    return note.isEmpty() ? report : report + QStringLiteral(" ") + note;
}
} // namespace

void TMainForm::ReportReadBack(const QString& text, const QByteArray& data)
{
    // Without a screen there is nothing to apply the answer to.
    QString fitted;
    if (!control_ || !control_->GetCurrentFile() || ApplyReadBack(data, fitted))
        ShowReport(WithNote(text, fitted));
    else
        ShowReport(GetParam(QStringLiteral("ReadBackHeadUnusable")), true);
}

void TMainForm::CommReport(const QString& text, TColor color)
{
    if (shutDown_)
        return;
    if (color == clReportGreen && commBox_ && commBox_->GetRecvCommand() == SC_GetParameters) {
        ReportReadBack(text, commBox_->GetRecvData());
        return;
    }
    // A failure is never shown in the colour of success.
    ShowReport(text, color == clReportRed);
    QString fitted;
    if (color == clReportGreen && commBox_ && ApplyReadBack(commBox_->GetRecvData(), fitted) && !fitted.isEmpty())
        ShowReport(WithNote(text, fitted));
}

void TMainForm::LanReport(const QString& text, TColor color, NStream* data)
{
    if (shutDown_)
        return;
    // Only the answer to a read-back carries data here.
    if (color == clReportGreen && data)
        ReportReadBack(text, data->Bytes());
    else
        ShowReport(text, color == clReportRed);
}

void TMainForm::CommProgress(std::int32_t value)
{
    progress_.CommProgress(value);
    ShowProgress();
}

void TMainForm::LanProgress(std::int32_t value, std::int32_t flag)
{
    progress_.LanProgress(value, flag);
    if (flag == kLanProgressDone || flag == kLanProgressFailed)
        TransferEnded(flag == kLanProgressDone);
    ShowProgress();
}

void TMainForm::TakeOverProgress(std::int32_t maximum, std::int32_t position)
{
    if (shutDown_)
        return;
    progress_.Start(maximum);
    progress_.Acknowledged(position);
    ShowProgress();
}

void TMainForm::TransferEnded(bool completed)
{
    // The status bar shows transfers while they run; the result is on the
    // report line.
    progress_.Ended(completed);
    progress_.position = 0;
    ShowProgress();
}

void TMainForm::ShowProgress()
{
    if (!progressBar_)
        return;
    progressBar_->setRange(0, progress_.maximum);
    progressBar_->setValue(progress_.position);
}

void TMainForm::AdvertTick()
{
    if (shutDown_ || !advertIni_)
        return;
    // The file is read again when it has changed, so edits show without a
    // restart; a file that has gone keeps the lines read last.
    const QString stamp = AdvertFile::Stamp(setting_->paths.advertFile);
    if (stamp != advertStamp_) {
        advertStamp_ = stamp;
        if (std::optional<AdvertFile> fresh = AdvertFile::Load(setting_->paths.advertFile))
            advertIni_ = std::move(fresh);
    }
    if (advertIni_->AdvertLineCount() == 0)
        return;
    advertLabel_->setText(AdvertFile::Shown(advertIni_->LineAt(advertIndex)));
    ++advertIndex;
}

platform::LRESULT TMainForm::WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    if (shutDown_)
        return 0;
    // A send whose window has closed ends here: its image file goes.
    sending::PendingImages::Shared().Notified(platform::Message{Handle(), msg, wParam, lParam});
    // The status line shows a request's final result only, not each
    // attempt lanpost makes before it.
    if (msg == WM_DATA_CREATED || msg == WM_DATA_FAILED) {
        KqsImageBuilt(msg, wParam);
        return 0;
    }
    if (msg == WM_KQP_ERROR && LanErrorIsRetried(wParam))
        return 0;
    TranslateLanReply(platform::Message{Handle(), msg, wParam, lParam},
                      [this](const QString& text, TColor color, NStream* data) { LanReport(text, color, data); },
                      [this](std::int32_t value, std::int32_t flag) { LanProgress(value, flag); });
    return 0;
}

void TMainForm::StatusDoubleClick(int panel)
{
    if (shutDown_)
        return;
    if (panel == 0)
        RunWindow(windows.commSettings);
    else if (panel == 1 && QFileInfo::exists(env_.makerMarker))
        RunWindow(windows.firmwarePacker);
}

bool TMainForm::event(QEvent* event)
{
    // Dock areas do not mirror with the layout: the tree moves to the side
    // where reading starts.
    if (event->type() == QEvent::LayoutDirectionChange)
        if (auto* tree = findChild<QDockWidget*>(QStringLiteral("dockPanel"))) {
            const int width = tree->width();
            addDockWidget(isRightToLeft() ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea, tree);
            resizeDocks({tree}, {width}, Qt::Horizontal);
        }
    return QMainWindow::event(event);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == commPanel_) {
            StatusDoubleClick(0);
            return true;
        }
        if (watched == progressBar_) {
            StatusDoubleClick(1);
            return true;
        }
    }
    // Closing a screen window closes its screen (saved, node removed; one
    // that cannot be saved and that the user keeps stays open); the model
    // destroys the window itself, after this event has been handled.
    if (event->type() == QEvent::Close) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(watched)) {
            event->ignore();
            if (control_)
                control_->CommitPendingEdits();
            QPointer<QWidget> window = sub->widget();
            QTimer::singleShot(0, this, [this, window] {
                for (int i = 0; window && control_ && i < control_->GetFileCount(); ++i)
                    if (control_->GetFile(i)->window == window) {
                        control_->CloseFile(i);
                        break;
                    }
            });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
