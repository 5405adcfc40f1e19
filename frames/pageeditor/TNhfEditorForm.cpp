/*
 * Builds and runs the page editor dialog. The private constructor lays out the buttons, the
 * RichEdit, the red save-report label and the insert and table menus. Each public constructor then
 * loads one page through keeper_ and calls Finish. Loading runs with inChange_ set, so
 * contentsChanged only counts the user's own edits; ContentChanged asks before content keeper_
 * marks as foreign is changed, and it keeps single-line pages on one line. Read and cut reports
 * wait in openReport_ until showEvent, and closing goes through done, which writes the page back
 * to its file or stream through WritePage.
 */
#include "frames/pageeditor/TNhfEditorForm.h"

#include "frames/pageeditor/TableOps.h"
#include "frames/richtext/FileReport.h"
#include "frames/richtext/PictureRoom.h"
#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichReports.h"
#include "frames/richtext/SingleLine.h"
#include "frames/table/TNTableForm.h"

#include "document/FileRead.h"
#include "document/NStream.h"
#include "document/WholeFile.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include "ui/FileDialogs.h"
#include "ui/Mnemonics.h"

#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace {

// Adds an action captioned `text` to `menu` and gives it `name` as object name, so it can be found
// with findChild.
QAction* NamedAction(QMenu* menu, const char* name, const QString& text)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    return a;
}

// Names both the submenu and the action that shows it in the parent menu, so either can be looked
// up under the same name.
QMenu* NamedMenu(QMenu* parent, const char* name, const QString& text)
{
    QMenu* m = parent->addMenu(text);
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name));
    return m;
}

// A text-only tool button; its caption is set later by ApplyCaptions.
QToolButton* NamedButton(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

}  // namespace

// Only builds the widgets; the public constructors then load a page and call Finish, which needs
// the loaded content.
TNhfEditorForm::TNhfEditorForm(QWidget* owner, PageEditorEnv env) : QDialog(owner), env_(std::move(env))
{
    Build();
}

TNhfEditorForm::TNhfEditorForm(QWidget* owner, NFileEdit& record, PageEditorEnv env)
    : TNhfEditorForm(owner, std::move(env))
{
    // The record stays the caller's; onValign and SavePage write into it while the editor is open.
    fileRecord_ = &record;
    QByteArray bytes;
    // A page not saved yet has no name, so it starts empty and has no read report.
    if (!record.fileName.isEmpty()) {
        QString reason;
        if (std::optional<QByteArray> read = richtools::ReadWholeFile(record.fileName, reason))
            bytes = std::move(*read);
        else
            openReport_ = richtools::FileReport(record.fileName, reason); // told once the editor shows
    }
    inChange_ = true; // loading is not an edit
    // Load fills the document, and the parts it could not take are listed afterwards by Cuts().
    keeper_.Load(bytes, *rve->document(), env_.texts.GetParam(QStringLiteral("OlderContentFormat")));
    inChange_ = false;
    // A nonempty cut report takes the place of any read report already in openReport_.
    if (const QString cuts = richtools::CutReport(keeper_.Cuts(), 0, env_.texts); !cuts.isEmpty())
        openReport_ = richtools::FileReport(record.fileName, cuts);
    // singleLine arrives as a byte; any nonzero value means single-line.
    Finish(record.valign, record.singleLine != 0);
}

TNhfEditorForm::TNhfEditorForm(QWidget* owner, NStreamEdit& record, PageEditorEnv env)
    : TNhfEditorForm(owner, std::move(env))
{
    streamRecord_ = &record;
    // A record without a stream edits an empty page, and WritePage then writes nothing back.
    const QByteArray bytes = record.stream ? record.stream->Bytes() : QByteArray();
    inChange_ = true; // loading is not an edit
    keeper_.Load(bytes, *rve->document(), env_.texts.GetParam(QStringLiteral("OlderContentFormat")));
    inChange_ = false;
    // This is empty when nothing was cut, and in that case showEvent shows nothing.
    openReport_ = richtools::CutReport(keeper_.Cuts(), 0, env_.texts);
    Finish(record.valign, record.singleLine != 0);
}

TNhfEditorForm::~TNhfEditorForm() = default;

// Order matters here: rve must exist before RichTextTools is built on it, and tools must exist
// before ApplyCaptions passes the texts on to it.
void TNhfEditorForm::Build()
{
    setObjectName(QStringLiteral("TNhfEditorForm"));
    resize(590, 486);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* panel = new QWidget(this);
    auto* panelRow = new QHBoxLayout(panel);
    panelRow->setContentsMargins(2, 2, 2, 2);
    openBtn = NamedButton(panel, "openBtn");
    saveBtn = NamedButton(panel, "saveBtn");
    insertBtn = NamedButton(panel, "insertBtn");
    tableBtn = NamedButton(panel, "tableBtn");
    for (QToolButton* b : {openBtn, saveBtn, insertBtn, tableBtn})
        panelRow->addWidget(b);
    auto* toolBar = new QWidget(panel);
    panelRow->addWidget(toolBar, 1);
    column->addWidget(panel);

    rve = new RichEdit(this);
    rve->setObjectName(QStringLiteral("rve"));
    // The region's size and LED rule are handed to the editor only when known; otherwise rve's
    // members stay unset.
    if (!env_.regionSize.isEmpty())
        rve->regionSize = [size = env_.regionSize] { return size; };
    if (env_.ledRule)
        rve->ledRule = [rule = env_.ledRule] { return rule; };
    column->addWidget(rve, 1);
    // Hidden until WriteFile fails; the text is selectable with the mouse so the reason can be
    // copied.
    saveReport = new QLabel(this);
    saveReport->setObjectName(QStringLiteral("saveReport"));
    saveReport->setWordWrap(true);
    saveReport->setContentsMargins(3, 2, 3, 2);
    saveReport->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette red = saveReport->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    saveReport->setPalette(red);
    saveReport->hide();
    column->addWidget(saveReport);
    tools = std::make_unique<RichTextTools>(RichTextTools::Member::PageEditor, rve, toolBar);

    const richtools::Texts& t = env_.texts;
    insertMenu = new QMenu(this);
    insertMenu->setObjectName(QStringLiteral("insertMenu"));
    insertText = NamedAction(insertMenu, "insertText", t.GetParam(QStringLiteral("TextFile")));
    insertRTF = NamedAction(insertMenu, "insertRTF", t.GetParam(QStringLiteral("RTFFile")));
    insertHF = NamedAction(insertMenu, "insertHF", t.GetParam(QStringLiteral(".HFFile")));
    insertPicture = NamedAction(insertMenu, "insertPicture", t.GetParam(QStringLiteral("Pictrue")));
    insertBtn->setMenu(insertMenu);
    insertBtn->setPopupMode(QToolButton::InstantPopup);

    tableMenu = new QMenu(this);
    tableMenu->setObjectName(QStringLiteral("tableMenu"));
    tmNew = NamedAction(tableMenu, "tmNew", t.GetParam(QStringLiteral("NewTable")));
    QMenu* border = NamedMenu(tableMenu, "tmBorder", t.GetParam(QStringLiteral("BorderSetting")));
    QMenu* borderColor = NamedMenu(border, "tmBorderColor", t.GetParam(QStringLiteral("BorderColor")));
    // One table-menu entry: the menu it goes in, its object name, its caption and its tableops
    // tag.
    struct Item {
        QMenu* menu;
        const char* name;
        QString text;
        int tag;
    };
    QMenu* insertRow = NamedMenu(tableMenu, "tmInsertRow", t.GetParam(QStringLiteral("InsertRow")));
    QMenu* insertColumn = NamedMenu(tableMenu, "tmInsertColumn", t.GetParam(QStringLiteral("InsertColumn")));
    QMenu* remove = NamedMenu(tableMenu, "tmDelete", t.GetParam(QStringLiteral("delete")));
    // Entries are added in two batches because menu entries appear in the order they are added:
    // tmCombine lands after the delete submenu and before the split, unmerge and valign submenus,
    // which are only created after this batch.
    const Item first[] = {
        {borderColor, "tmRed", t.GetParam(QStringLiteral("Red")), tableops::BorderRed},
        {borderColor, "tmGreen", t.GetParam(QStringLiteral("Green")), tableops::BorderGreen},
        {borderColor, "tmYellow", t.GetParam(QStringLiteral("Yellow")), tableops::BorderYellow},
        {border, "tmBorderWidth", t.GetParam(QStringLiteral("BorderWidth")), tableops::BorderWidth},
        {insertRow, "tmInsertTop", t.GetParam(QStringLiteral("OnTop")), tableops::InsertTop},
        {insertRow, "tmInsertBottom", t.GetParam(QStringLiteral("OnBottom")), tableops::InsertBottom},
        {insertColumn, "tmInsertLeft", t.GetParam(QStringLiteral("OnLeft")), tableops::InsertLeft},
        {insertColumn, "tmInsertRight", t.GetParam(QStringLiteral("OnRight")), tableops::InsertRight},
        {remove, "tmDeleteRow", t.GetParam(QStringLiteral("Row")), tableops::DeleteRow},
        {remove, "tmDeleteColumn", t.GetParam(QStringLiteral("Column")), tableops::DeleteColumn},
        {tableMenu, "tmCombine", t.GetParam(QStringLiteral("MergeCells")), tableops::Combine},
    };
    QMenu* split = NamedMenu(tableMenu, "tmSplit", t.GetParam(QStringLiteral("SplitCell")));
    QMenu* revert = NamedMenu(tableMenu, "tmRevert", t.GetParam(QStringLiteral("Unmerge")));
    QMenu* valign = NamedMenu(tableMenu, "tmValign", t.GetParam(QStringLiteral("Valign")));
    const Item second[] = {
        {split, "tmSplitVertical", t.GetParam(QStringLiteral("SplitVertical")), tableops::SplitVertical},
        {split, "tmSplitHorizontal", t.GetParam(QStringLiteral("SplitHorizontal")), tableops::SplitHorizontal},
        {revert, "tmRevertRow", t.GetParam(QStringLiteral("Row")), tableops::RevertRow},
        {revert, "tmRevertColumn", t.GetParam(QStringLiteral("Column")), tableops::RevertColumn},
        {revert, "tmReverAll", t.GetParam(QStringLiteral("All")), tableops::RevertAll},
        {valign, "tmValignTop", t.GetParam(QStringLiteral("ValignTop")), tableops::ValignTop},
        {valign, "tmValignBottom", t.GetParam(QStringLiteral("ValignBottom")), tableops::ValignBottom},
        {valign, "tmValignMiddle", t.GetParam(QStringLiteral("ValignMiddle")), tableops::ValignMiddle},
    };
    // Walks both arrays; n is picked by comparing the pointer with `first`, since the arrays
    // differ in length (11 and 8).
    for (const auto* items : {static_cast<const Item*>(first), static_cast<const Item*>(second)}) {
        const size_t n = items == first ? std::size(first) : std::size(second);
        for (size_t i = 0; i < n; ++i) {
            QAction* a = NamedAction(items[i].menu, items[i].name, items[i].text);
            const int tag = items[i].tag;
            // The tag is copied into the lambda, so each action runs TableCommand with its own
            // tag.
            connect(a, &QAction::triggered, this, [this, tag] { TableCommand(tag); });
        }
    }
    tableBtn->setMenu(tableMenu);
    tableBtn->setPopupMode(QToolButton::InstantPopup);
    ui::MarkMnemonics(insertMenu);
    ui::MarkMnemonics(tableMenu);

    ApplyCaptions();

    // Each filter is the caption text followed by its pattern, e.g. the TextFile text plus "
    // (*.txt)".
    connect(insertText, &QAction::triggered, this,
            [this] { ChooseAndImport(QStringLiteral("TextFile"), QStringLiteral(" (*.txt)")); });
    connect(insertRTF, &QAction::triggered, this,
            [this] { ChooseAndImport(QStringLiteral("RTFFile"), QStringLiteral(" (*.rtf)")); });
    connect(insertHF, &QAction::triggered, this,
            [this] { ChooseAndImport(QStringLiteral(".HFFile"), QStringLiteral(" (*.hf)")); });
    connect(insertPicture, &QAction::triggered, this, [this] {
        ChooseAndImport(QStringLiteral("Pictrue"), QStringLiteral(" (*.gif *.jpg *.jpeg *.png *.bmp)"));
    });
    // An empty path means the dialog was cancelled, and the page stays as it is.
    connect(openBtn, &QToolButton::clicked, this, [this] {
        const QString filter = env_.texts.GetParam(QStringLiteral(".HFFile")) + QStringLiteral(" (*.hf)");
        const QString path = env_.chooseFile ? env_.chooseFile(this, filter)
                                             : ui::OpenFileName(this, QString(), env_.projDir, filter);
        if (!path.isEmpty())
            OpenPage(path);
    });
    connect(saveBtn, &QToolButton::clicked, this, [this] { SavePage(); });
    // Without a replacement in env_, the table dialog runs modally on rve.
    connect(tmNew, &QAction::triggered, this, [this] {
        if (env_.newTable) {
            env_.newTable(this, rve);
        } else {
            TNTableForm form(this, rve, env_.texts);
            form.exec();
        }
    });
    rve->onFilesDropped = [this](const QStringList& paths) {
        // One message for the whole drop, however many files fail, once
        // its pictures are in.
        tools->ImportFiles(paths, [this](const QStringList& reports) {
            // No message is shown when the list is empty.
            if (!reports.isEmpty())
                ShowFileReport(richtools::ReportSummary(reports, env_.texts));
        });
    };
    tools->onImportError = [this](const QString& text) { ShowFileReport(text); };
    // The alignment chosen in the tools goes straight into whichever record the editor was opened
    // on, so the caller reads it back even without a save.
    tools->onValign = [this](int v) {
        if (fileRecord_)
            fileRecord_->valign = v;
        if (streamRecord_)
            streamRecord_->valign = v;
    };
    // Every document change reaches ContentChanged, including changes made while loading;
    // inChange_ filters those out.
    connect(rve->document(), &QTextDocument::contentsChanged, this, [this] { ContentChanged(); });
}

void TNhfEditorForm::ApplyCaptions()
{
    const richtools::Texts& t = env_.texts;
    setWindowTitle(t.GetParam(QStringLiteral("Editor")));
    openBtn->setText(t.GetParam(QStringLiteral("Open")));
    saveBtn->setText(t.GetParam(QStringLiteral("Save")));
    insertBtn->setText(t.GetParam(QStringLiteral("Insert")));
    tableBtn->setText(t.GetParam(QStringLiteral("Table")));
    tools->ApplyTexts(t);
}

void TNhfEditorForm::Finish(int valign, bool singleLine)
{
    // Pictures must leave the file the page is saved in within what opens
    // again: the page file, or the project of the region whose content this
    // is (which holds the content as it was until the editor closes).
    const bool inProject = streamRecord_ && env_.projectRoom;
    richtools::SetPictureRoom(
        *rve->document(),
        [this, inProject] {
            // The whole current page is serialised to measure it, each time the room is asked for.
            const qint64 now = keeper_.Save(*rve->document()).size();
            // For a region's content, the project still holds the old stream, which the new bytes
            // replace, so its size is added back: room 1000, old stream 400 and page now 600 give
            // 800 left.
            if (inProject)
                return env_.projectRoom() + (streamRecord_->stream ? streamRecord_->stream->Size() : 0) - now;
            return fileread::Limit(fileread::Kind::Page) - now;
        },
        fileread::Limit(inProject ? fileread::Kind::Project : fileread::Kind::Page),
        richtools::Texts{[this](const QString& key) { return rve->texts.GetParam(key); }});
    singleLine_ = singleLine;
    rve->SetSingleLine(singleLine);
    // Tables are not offered on a single-line page.
    tableBtn->setEnabled(!singleLine);
    tools->ShowValign(valign);
    tools->Loaded();
}

void TNhfEditorForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    rve->setFocus();
    if (!openReport_.isEmpty()) {
        // The report is taken out of openReport_, so it appears only once even if the window is
        // shown again; the zero-delay timer lets the dialog appear before the message box over it.
        QTimer::singleShot(0, this, [this, text = std::exchange(openReport_, QString())] { ShowFileReport(text); });
    }
}

void TNhfEditorForm::ShowFileReport(const QString& text)
{
    QMessageBox::warning(this, QString(), text);
}

void TNhfEditorForm::ContentChanged()
{
    // The flag is set while loading, while merging lines and while undoing a refused edit, whose
    // own change signals must not start this again.
    if (inChange_)
        return;
    // Any edit clears a pending discard, so a close after a failed write and a new edit tries to
    // write again.
    discardOnClose_ = false;
    inChange_ = true;
    // Content keeper_ marks as foreign is only changed once the user agrees: OK calls
    // keeper_.Release(), and Cancel undoes the edit.
    if (keeper_.IsForeign()) {
        const QString question = env_.texts.GetParam(QStringLiteral("ReplaceOlderContent"));
        const bool replace = env_.confirm ? env_.confirm(this, question)
                                          : QMessageBox::question(this, QString(), question,
                                                                  QMessageBox::Ok | QMessageBox::Cancel) ==
                                                QMessageBox::Ok;
        if (replace) {
            keeper_.Release();
        } else {
            // Take the edit back once the editor has finished it.
            QTimer::singleShot(0, this, [this] {
                inChange_ = true;
                rve->document()->undo();
                inChange_ = false;
            });
            // The flag is cleared here because the undo runs later, under its own guard.
            inChange_ = false;
            return;
        }
    }
    // A single-line page is merged back to one line after every edit, e.g. after a typed line
    // break.
    if (singleLine_)
        richtools::MergeToSingleLine(*rve->document());
    inChange_ = false;
}

void TNhfEditorForm::ChooseAndImport(const QString& key, const QString& pattern)
{
    const QString filter = env_.texts.GetParam(key) + pattern;
    const QString path = env_.chooseFile ? env_.chooseFile(this, filter)
                                         : ui::OpenFileName(this, QString(), env_.projDir, filter);
    if (!path.isEmpty())
        tools->ImportFile(path);
}

// With hypertext1.hf and hypertext2.hf present in projDir, this returns the path of hypertext3.hf;
// a gap, such as a missing hypertext1.hf, is used first.
QString TNhfEditorForm::NewPageName(const QString& projDir)
{
    const QDir dir(projDir);
    for (int n = 1;; ++n) {
        const QString path = dir.filePath(QStringLiteral("hypertext%1.hf").arg(n));
        if (!QFileInfo::exists(path))
            return path;
    }
}

bool TNhfEditorForm::WriteFile(const QString& path)
{
    // This is the same serialisation that the picture room measures.
    const QByteArray bytes = keeper_.Save(*rve->document());
    // A page file that would not open again is not written.
    if (QString why; !fileread::Fits(fileread::Kind::Page, bytes.size(), &why)) {
        ShowSaveReport(path, why);
        return false;
    }
    if (QString why; !WriteWholeFile(path, bytes, &why)) {
        ShowSaveReport(path, why);
        return false;
    }
    // Success hides any earlier failure report.
    saveReport->clear();
    saveReport->hide();
    return true;
}

void TNhfEditorForm::ShowSaveReport(const QString& path, const QString& reason)
{
    saveReport->setText(env_.texts.GetParam(QStringLiteral("PageNotSaved")) + QLatin1Char(' ') +
                        richtools::FileReport(path, reason));
    saveReport->show();
}

bool TNhfEditorForm::SavePage()
{
    // A stream page has no file record; its bytes go back only through WritePage.
    if (!fileRecord_)
        return true;
    if (!fileRecord_->fileName.isEmpty())
        return WriteFile(fileRecord_->fileName);
    // The name is taken at save time and stored only after the write succeeds, so a failed first
    // save leaves the page unnamed and the next save picks a free name again.
    const QString path = NewPageName(env_.projDir);
    if (!WriteFile(path))
        return false;
    fileRecord_->fileName = path;
    return true;
}

bool TNhfEditorForm::WritePage()
{
    if (!streamRecord_)
        return SavePage();
    // Assign replaces the stream's bytes; a record without a stream gets nothing and still counts
    // as written.
    if (streamRecord_->stream)
        streamRecord_->stream->Assign(keeper_.Save(*rve->document()));
    return true;
}

void TNhfEditorForm::done(int result)
{
    // Accept and reject both come through done, so cancelling writes the page too.
    if (!WritePage() && !discardOnClose_) {
        discardOnClose_ = true;
        return;
    }
    QDialog::done(result);
}

void TNhfEditorForm::OpenPage(const QString& path)
{
    QString reason;
    const std::optional<QByteArray> bytes = richtools::ReadWholeFile(path, reason);
    if (!bytes) {
        // The page being edited stays as it is, so closing does not write an
        // emptied page over it.
        ShowFileReport(richtools::FileReport(path, reason));
        return;
    }
    // The replacement loads under the guard, so it neither counts as an edit nor asks about older
    // content; the single-line merge runs under the guard too.
    inChange_ = true;
    keeper_.Load(*bytes, *rve->document(), env_.texts.GetParam(QStringLiteral("OlderContentFormat")));
    if (singleLine_)
        richtools::MergeToSingleLine(*rve->document());
    inChange_ = false;
    // The tools are refreshed for the new content, as after the first load.
    tools->Loaded();
    // Parts that could not be loaded are reported against the opened file's name.
    if (const QString cuts = richtools::CutReport(keeper_.Cuts(), 0, env_.texts); !cuts.isEmpty())
        ShowFileReport(richtools::FileReport(path, cuts));
}

void TNhfEditorForm::TableCommand(int tag)
{
    if (rve->isReadOnly())
        return;
    QTextCursor cursor = rve->textCursor();
    if (!cursor.currentTable())
        return;
    const richtools::Texts& t = env_.texts;
    // Asks for a number, offering 2 first; cancelling gives nullopt, which stops the command.
    auto ask = [this](const QString& title, const QString& label) -> std::optional<QString> {
        if (env_.askText)
            return env_.askText(this, title, label, QStringLiteral("2"));
        bool ok = false;
        const QString v = QInputDialog::getText(this, title, label, QLineEdit::Normal, QStringLiteral("2"), &ok);
        return ok ? std::optional<QString>(v) : std::nullopt;
    };
    int number = 0;
    if (tag == tableops::SplitVertical || tag == tableops::SplitHorizontal || tag == tableops::BorderWidth) {
        std::optional<QString> answer;
        if (tag == tableops::SplitVertical)
            answer = ask(t.GetParam(QStringLiteral("SplitVertical")),
                         t.GetParam(QStringLiteral("PleaseEnterTheNumberOfRows")));
        else if (tag == tableops::SplitHorizontal)
            answer = ask(t.GetParam(QStringLiteral("SplitHorizontal")),
                         t.GetParam(QStringLiteral("PleaseEnterTheNumberOfCloumns")));
        else
            answer = ask(t.GetParam(QStringLiteral("BorderSetting")),
                         t.GetParam(QStringLiteral("PleaseEnterTheBorderWidthOfTheTable")));
        if (!answer)
            return;
        // " 3 " gives 3; text that is not a number gives 0, which Apply ignores for splits and
        // takes as no border for the width.
        number = answer->trimmed().toInt(); // 0 when not a number
    }
    tableops::Apply(cursor, tag, number);
    // The cursor Apply worked on is put back, so the editor's caret and selection follow the
    // change.
    rve->setTextCursor(cursor);
}
