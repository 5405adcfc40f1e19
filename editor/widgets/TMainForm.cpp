/*
 * Builds the main window and implements the host side of the editor model. It creates the
 * settings, language texts, display-data renderer and border pattern source, and hands them to
 * NControl through services_ and the host interface. A change of the tree's current index becomes
 * a file, program or region selection, chosen by the node's depth. Menu actions call NControl or
 * the current file, program or region directly, and closing a screen subwindow becomes a deferred
 * CloseFile. Settings are created before the objects that read them, and the tree view before
 * NControl, which is given it. Destruction runs the model down before the settings it writes into.
 */
#include "TMainForm.h"

#include "NBalloon.h"
#include "TG_NWindow.h"
#include "model/NControl.h"
#include "model/NFile.h"
#include "model/NProgram.h"
#include "model/NRegion.h"
#include "model/TreeNodes.h"
#include "widgets/NPanel.h"

#include "NLanguage.h"
#include "NSetting.h"
#include "NkqFile.h"
#include "NkqProgram.h"
#include "NkqRegion.h"
#include "dials/ClockDial.h"
#include "dials/CountDown.h"
#include "dials/TimeRegion.h"
#include "pattern/BorderLibrary.h"
#include "pipeline/DispDataRenderer.h"
#include "pipeline/PatternLibrarySource.h"
#include "platform/qt/QtWindow.h"
#include "render/NDispData.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QInputDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

namespace {

// Tree images by index: screens, programs and the region kinds each get
// their own colour.
QIcon TreeImage(int index)
{
    // Indices not listed fall back to gray. Shape alone separates index 0 (rectangle) and index 1
    // (circle) from the rest (rounded square).
    QColor c;
    switch (index) {
    case 0: c = QColor(70, 110, 200); break;
    case 1: c = QColor(90, 160, 90); break;
    case 2: c = QColor(220, 60, 60); break;
    case 3: c = QColor(200, 120, 40); break;
    case 4: c = QColor(150, 80, 180); break;
    case 16: c = QColor(40, 160, 170); break;
    case 23: c = QColor(190, 170, 40); break;
    case 25: c = QColor(120, 120, 120); break;
    default: c = Qt::gray; break;
    }
    // A transparent background leaves only the shape visible in the tree.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setBrush(c);
    p.setPen(c.darker());
    if (index == 0)
        p.drawRect(1, 3, 13, 10);
    else if (index == 1)
        p.drawEllipse(2, 2, 11, 11);
    else
        p.drawRoundedRect(3, 3, 10, 10, 2, 2);
    return QIcon(pm);
}

NLanguage::NLangType LanguageOf(const NSetting& s)
{
    const int l = s.language;
    // A negative or out-of-range setting, such as 99, falls back to English.
    return NLanguage::NLangType(l >= 0 && l < NLanguage::kLanguageCount ? l : NLanguage::English);
}

} // namespace

TMainForm::TMainForm()
{
    setWindowTitle(QStringLiteral("Tavrel"));
    resize(1100, 720);
    setting_ = std::make_unique<NSetting>();
    // If the language directory fails to load, the error is reported and the object is built again
    // with an empty directory, so startup goes on. An exception from that second attempt is not
    // caught.
    try {
        language_ = std::make_unique<NLanguage>(LanguageOf(*setting_), setting_->paths.languageDir);
    } catch (const std::exception& e) {
        ReportError(QString::fromUtf8(e.what()));
        language_ = std::make_unique<NLanguage>(LanguageOf(*setting_), QString());
    }
    NSetting* settings = setting_.get();
    // The conversion settings are rebuilt from the current settings values on each call. The
    // captured pointer stays valid because setting_ is released after dispData_.
    dispData_ = std::make_unique<display::NDispData>([settings] {
        display::ConversionSettings c;
        c.textScanRange = settings->TextScanRange;
        c.textFilterColor = settings->TextFilterColor;
        c.picScanRange = settings->PicScanRange;
        c.picFilterColor = settings->PicFilterColor;
        return c;
    });

    // services_ holds raw pointers into these objects, so they must outlive NControl, which is
    // destroyed first.
    renderer_ = std::make_unique<pipeline::DispDataRenderer>(*dispData_);
    patterns_ = std::make_unique<pipeline::PatternLibrarySource>();
    services_.renderer = renderer_.get();
    services_.patterns = patterns_.get();
    services_.language = language_.get();
    // A text region's freshly compiled pages go to its panel.
    services_.pagesCompiled = pipeline::DeliverPagesOn(
        std::make_shared<platform::QtExecutor>(this), [this](NkqRegion& doc, const QByteArray& pages) {
            // Pages arriving while control_ is empty, as during destruction, are dropped.
            if (!control_)
                return;
            // Every region whose document is doc gets the pages; if no region matches, they are
            // dropped.
            for (const auto& f : control_->files)
                for (const auto& p : f->programs)
                    for (const auto& r : p->regions)
                        if (r->document == &doc)
                            r->panel->LoadPages(NStream(pages));
        });

    // The provider must be set before NControl creates tree nodes.
    treenodes::SetImageProvider(&TreeImage);
    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(mdiArea);

    auto* treeDock = new QDockWidget(this);
    treeDock->setObjectName(QStringLiteral("dockPanel"));
    // The dock cannot be closed, moved or floated.
    treeDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    treeView = new QTreeView(treeDock);
    treeView->setObjectName(QStringLiteral("treeView"));
    treeView->setHeaderHidden(true);
    treeView->setModel(new QStandardItemModel(treeView));
    treeDock->setWidget(treeView);
    addDockWidget(Qt::LeftDockWidgetArea, treeDock);

    paramsDock = new QDockWidget(this);
    paramsDock->setObjectName(QStringLiteral("paramsDock"));
    paramsDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // A placeholder shown whenever no parameter frame is set. It stays owned by the dock.
    emptyFrame_ = new QWidget(paramsDock);
    emptyFrame_->setMinimumHeight(120);
    paramsDock->setWidget(emptyFrame_);
    addDockWidget(Qt::BottomDockWidgetArea, paramsDock);

    balloon_ = new NBalloon(this);
    // NControl is created after the tree view and docks exist, and it gets the border library by
    // reference.
    control_ = std::make_unique<NControl>(treeView, *this, borders_);

    connect(treeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { treeViewChange(index); });
    // sub is null when the area loses activation. Otherwise the window receives WM_SETFOCUS, which
    // fires OnActivate unless BringToFront is in progress.
    connect(mdiArea, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* sub) {
        if (auto* w = sub ? qobject_cast<TG_NWindow*>(sub->widget()) : nullptr)
            w->WndProc(WM_SETFOCUS, 0, 0);
    });
    BuildMenus();
}

TMainForm::~TMainForm()
{
    // The model goes first: it saves every screen and notes it in the
    // settings, which are written last.
    control_.reset();
    pattern::FreeBorderLibrary();
    // dispData_ goes before setting_ because its settings function holds a pointer into the
    // settings.
    dispData_.reset();
    language_.reset();
    setting_.reset();
}

void TMainForm::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&New"), QKeySequence::New, this, [this] { newFileClick(); });
    file->addAction(tr("&Open..."), QKeySequence::Open, this, [this] { openFileClick(); });
    file->addAction(tr("&Save"), QKeySequence::Save, this, [this] { saveFileClick(); });
    file->addAction(tr("Save &As..."), QKeySequence::SaveAs, this, [this] { saveAsClick(); });
    file->addAction(tr("&Close"), this, [this] { closeFileClick(); });
    file->addSeparator();
    file->addAction(tr("E&xit"), QKeySequence::Quit, this, [this] { close(); });

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    edit->addAction(tr("Add &program"), this, [this] { control_->AddProgram(); });
    QMenu* add = edit->addMenu(tr("Add &region"));
    const std::pair<const char*, std::uint32_t> kinds[] = {
        {"Text", RegionText},   {"Hypertext", RegionHypertext},   {"Time", RegionTime},
        {"Clock", RegionClock}, {"Count-down", RegionCountDown}, {"Temperature", RegionTemperature},
    };
    for (const auto& [label, type] : kinds) {
        // Before C++20 a lambda cannot capture a structured binding, so the type is copied first.
        const std::uint32_t t = type;
        add->addAction(tr(label), this, [this, t] { control_->AddRegion(t); });
    }
    edit->addSeparator();
    edit->addAction(tr("&Rename..."), this, [this] { renameClick(); });
    edit->addAction(tr("&Delete"), QKeySequence::Delete, this, [this] { deleteClick(); });
    edit->addSeparator();
    edit->addAction(tr("Move program &up"), this, [this] {
        // Does nothing when no program is current.
        if (NProgram* p = control_->GetCurrentProgram())
            p->MoveUp();
    });
    edit->addAction(tr("Move program do&wn"), this, [this] {
        if (NProgram* p = control_->GetCurrentProgram())
            p->MoveDown();
    });
}

void TMainForm::ShowBalloon(const QString& text) { balloon_->Show(text); }

void TMainForm::ReportError(const QString& text)
{
    // Logs the text and also shows it in a modal warning.
    qWarning("%s", qPrintable(text));
    QMessageBox::warning(this, windowTitle(), text);
}

// Returns an empty string when no language object exists.
QString TMainForm::GetParam(const QString& key) const { return language_ ? language_->GetParam(key) : QString(); }

void TMainForm::SetParamsFrame(QWidget* frame)
{
    // Passing null shows the placeholder; passing the frame already shown changes nothing.
    QWidget* show = frame ? frame : emptyFrame_;
    QWidget* old = paramsDock->widget();
    if (old == show)
        return;
    paramsDock->setWidget(show);
    show->show();
    // Frames belong to the model; the dock only lends them a place.
    if (old) {
        old->hide();
        // Frames other than the placeholder are detached, so the model can destroy them without
        // the dock still holding them.
        if (old != emptyFrame_)
            old->setParent(nullptr);
    }
}

void TMainForm::AddScreenWindow(TG_NWindow* window)
{
    QMdiSubWindow* sub = mdiArea->addSubWindow(window);
    // The subwindow survives closing, and the event filter installed below turns a close into
    // closing the screen.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setWindowIcon(TreeImage(0));
    sub->installEventFilter(this);
    sub->show();
}

bool TMainForm::RunScreenWizard(NFile& file)
{
    // Stand-in for the screen-parameter wizard: size and colours.
    QDialog dlg(this);
    dlg.setWindowTitle(file.document->fileName);
    auto* form = new QFormLayout(&dlg);
    auto* width = new QSpinBox(&dlg);
    // Width is limited to 16..4096 and height to 16..512, and both start from the settings'
    // values.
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
    // Cancelling leaves the document untouched.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // The checkbox maps to 1 for two colours and 0 for one.
    file.document->color = two->isChecked() ? 1 : 0;
    file.document->SetHeight(std::uint32_t(height->value()));
    file.document->SetWidth(std::uint32_t(width->value()));
    return true;
}

// Copies the region's geometry and effects into a RenderRegion and renders by region type. On
// success it copies the display data's output stream into out. It returns false, leaving out
// untouched, when there are no frames, the type is unknown, a hypertext region has no current
// item, or rendering throws.
bool TMainForm::RenderPreview(NRegion& region, NStream& out)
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
    try {
        // The lock is held until the output has been copied, so another render cannot overwrite
        // the stream in between.
        auto lock = dispData_->Lock();
        int frames = 0;
        switch (doc.Type) {
        case RegionText:
            // A text region with empty content renders 0 frames and so returns false.
            frames = doc.content.Size() == 0 ? 0 : dispData_->RenderText(doc.content, &r);
            break;
        case RegionHypertext: {
            const NKQITEM* item = doc.GetItem(doc.GetItemIndex());
            if (!item)
                return false; // keeps what the panel shows
            frames = dispData_->RenderItem(r, display::RenderItemSpec{item->text, item->dispEffect, item->valign});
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
        return false;
    }
}

// A close of a subwindow is ignored and swallowed, so the subwindow stays alive while the event is
// handled. A zero-delay timer then finds the file that owns the window and closes it. The QPointer
// skips the search if the window is already gone, and the loop stops at the first match.
bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Closing a screen window closes its screen (saved, node removed); the
    // model destroys the window itself, after this event has been handled.
    if (event->type() == QEvent::Close) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(watched)) {
            event->ignore();
            QPointer<QWidget> window = sub->widget();
            QTimer::singleShot(0, this, [this, window] {
                for (int i = 0; window && i < control_->GetFileCount(); ++i)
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

void TMainForm::OpenStartupProjects(const QStringList& arguments)
{
    QStringList projects;
    // The extension is matched without regard to case, so "a.KQ3" counts.
    for (const QString& a : arguments)
        if (a.toLower().endsWith(QStringLiteral(".kq3")))
            projects << a;
    if (projects.isEmpty())
        projects = setting_->openFiles;
    setting_->ItemClear();
    for (const QString& p : projects)
        control_->OpenFile(p);
}

void TMainForm::treeViewChange(const QModelIndex& index)
{
    // Selection changes are ignored while treeUpdating is set or when the index is invalid.
    if (treeUpdating || !index.isValid())
        return;
    const auto state = [](const QModelIndex& i) { return i.data(treenodes::kStateIndexRole).toInt(); };
    const QModelIndex parent = index.parent();
    // Depth gives the kind: top-level nodes are files, their children programs and the next level
    // regions. Each level's own index is read from the state role.
    if (!parent.isValid())
        control_->SelectFile(state(index));
    else if (!parent.parent().isValid())
        control_->SelectProgram(state(parent), state(index));
    else
        control_->SelectRegion(state(parent.parent()), state(parent), state(index));
}

void TMainForm::newFileClick() { control_->NewFile(); }

void TMainForm::openFileClick()
{
    const QString path = QFileDialog::getOpenFileName(this, {}, setting_->projDir, QStringLiteral("*.kq3"));
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty())
        control_->OpenFile(path);
}

void TMainForm::saveFileClick()
{
    if (NFile* f = control_->GetCurrentFile())
        f->Save();
}

void TMainForm::saveAsClick()
{
    NFile* f = control_->GetCurrentFile();
    if (!f)
        return;
    const QString path = QFileDialog::getSaveFileName(this, {}, setting_->projDir, QStringLiteral("*.kq3"));
    if (!path.isEmpty())
        f->SaveAs(path);
}

void TMainForm::closeFileClick()
{
    // Closes the current file by its index, and does nothing when no file is current.
    if (control_->GetCurrentFile())
        control_->CloseFile(control_->current);
}

void TMainForm::deleteClick()
{
    // A current region takes precedence over its program. Each deletion is confirmed with a
    // question that shows the name; a file is never deleted here.
    if (control_->GetCurrentRegion()) {
        if (QMessageBox::question(this, windowTitle(), control_->GetCurrentRegion()->document->name) == QMessageBox::Yes)
            control_->DeleteRegion();
    } else if (control_->GetCurrentProgram()) {
        if (QMessageBox::question(this, windowTitle(), control_->GetCurrentProgram()->GetName()) == QMessageBox::Yes)
            control_->DeleteProgram();
    }
}

void TMainForm::renameClick()
{
    // Regions and programs are renamed in both their document and their tree node. A file goes
    // through Rename, and if that fails the rejected name is shown in the balloon.
    if (NRegion* r = control_->GetCurrentRegion()) {
        bool ok = false;
        const QString name = QInputDialog::getText(this, windowTitle(), {}, QLineEdit::Normal, r->document->name, &ok);
        if (ok) {
            r->document->name = name;
            r->node->setText(name);
        }
    } else if (NProgram* p = control_->GetCurrentProgram()) {
        bool ok = false;
        const QString name = QInputDialog::getText(this, windowTitle(), {}, QLineEdit::Normal, p->GetName(), &ok);
        if (ok) {
            p->document->name = name;
            p->node->setText(name);
        }
    } else if (NFile* f = control_->GetCurrentFile()) {
        bool ok = false;
        const QString name =
            QInputDialog::getText(this, windowTitle(), {}, QLineEdit::Normal, f->document->fileName, &ok);
        if (ok && !f->Rename(name))
            ShowBalloon(name);
    }
}
