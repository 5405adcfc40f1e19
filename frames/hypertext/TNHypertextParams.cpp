/*
 * Region frame for hypertext regions: a list of item files, pages and pictures, beside the
 * geometry panel and an effect panel. Selecting a line makes the effect controls address that
 * item; with no line selected they address the region record, so each effect handler writes to
 * whichever is current. Adding, deleting and moving lines change the record (doc) and the list
 * widget together, keeping list row i equal to record item i, under a QSignalBlocker so the
 * frame's own list changes do not re-enter LineClicked. Optional hooks (openPicture, editPage,
 * chooseFile, confirm) take the place of the built-in dialogs when set.
 */
#include "frames/hypertext/TNHypertextParams.h"

#include "frames/family/EffectPanel.h"
#include "frames/pageeditor/TNhfEditorForm.h"
#include "frames/richtext/FileReport.h"

#include "editor/model/NRegion.h"

#include "document/NSetting.h"
#include "document/NkqRegion.h"
#include "document/PictureFile.h"
#include "display/render/ItemFiles.h"

#include "ui/FileDialogs.h"
#include "ui/Mnemonics.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Item type codes stored in the record: 0 a page file, 1 a picture.
constexpr int kPage = 0;
constexpr int kPicture = 1;

// A line shows only the file name: "/a/b/x.hf" is listed as "x.hf".
QString Line(const QString& path) { return QFileInfo(path).fileName(); }

}  // namespace

TNHypertextParams::TNHypertextParams(frames::FrameEnvironment& e, QWidget* parent) : NRegionFrame(e, parent)
{
    setObjectName(QStringLiteral("TNHypertextParams"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The base class's rectangle panel is placed first in this frame's row.
    row->addWidget(AdvPanel1);
    FilePanel = frames::CaptionedPanel("FilePanel", this);
    // Stretch 1 gives the file panel the width left over beside the other two panels.
    row->addWidget(FilePanel, 1);
    effects = new frames::EffectPanel(this);
    row->addWidget(effects);

    auto* fileRow = new QHBoxLayout(FilePanel);
    auto* buttons = new QVBoxLayout;
    addFile = new QToolButton(FilePanel);
    addFile->setObjectName(QStringLiteral("addFile"));
    // The button opens its menu at once instead of acting itself.
    addFile->setPopupMode(QToolButton::InstantPopup);
    addFile->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addMenu = new QMenu(addFile);
    addMenu->setObjectName(QStringLiteral("addMenu"));
    NewHypertext = addMenu->addAction(QString());
    NewHypertext->setObjectName(QStringLiteral("NewHypertext"));
    AddHypertext = addMenu->addAction(QString());
    AddHypertext->setObjectName(QStringLiteral("AddHypertext"));
    AddPicture = addMenu->addAction(QString());
    AddPicture->setObjectName(QStringLiteral("AddPicture"));
    addFile->setMenu(addMenu);
    delFile = new QPushButton(FilePanel);
    delFile->setObjectName(QStringLiteral("delFile"));
    moveUp = new QToolButton(FilePanel);
    moveUp->setObjectName(QStringLiteral("moveUp"));
    moveUp->setArrowType(Qt::UpArrow);
    moveDown = new QToolButton(FilePanel);
    moveDown->setObjectName(QStringLiteral("moveDown"));
    moveDown->setArrowType(Qt::DownArrow);
    for (QWidget* w : std::initializer_list<QWidget*>{addFile, delFile, moveUp, moveDown})
        buttons->addWidget(w);
    buttons->addStretch(1);
    fileRow->addLayout(buttons);
    ListBox = new QListWidget(FilePanel);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    // Narrow enough for the frame to fit the main window's starting width
    // beside the effect panel in every language; wider windows widen it.
    ListBox->setMinimumSize(240, 133);
    fileRow->addWidget(ListBox, 1);

    // Any change of the selected line (mouse, arrow keys) shows that file; the
    // frame's own changes of the list block these signals.
    connect(ListBox, &QListWidget::currentRowChanged, this, [this](int row) { LineClicked(row); });
    connect(ListBox, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { LineDoubleClicked(ListBox->row(item)); });
    connect(NewHypertext, &QAction::triggered, this, [this] { NewHypertextClicked(); });
    connect(AddHypertext, &QAction::triggered, this, [this] { AddHypertextClicked(); });
    connect(AddPicture, &QAction::triggered, this, [this] { AddPictureClicked(); });
    connect(delFile, &QPushButton::clicked, this, [this] { DelFileClicked(); });
    connect(moveUp, &QToolButton::clicked, this, [this] { MoveUpClicked(); });
    connect(moveDown, &QToolButton::clicked, this, [this] { MoveDownClicked(); });
    effects->ConnectTo(this);
}

int TNHypertextParams::SelectedLine() const { return ListBox->currentRow(); }

void TNHypertextParams::SelectLine(int line)
{
    // Blocked so a selection set by code does not run LineClicked and write itemIndex again.
    QSignalBlocker block(ListBox);
    ListBox->setCurrentRow(line);
    // With -1 no row is current, and any highlighted line is cleared as well.
    if (line < 0)
        ListBox->clearSelection();
}

void TNHypertextParams::LoadRegion()
{
    // The region's own values are loaded first; a selected item then overrides the effect controls
    // in ShowItem.
    effects->SelectEffects(int(doc->DispEffect), int(doc->ClearEffect));
    RefreshGeometry();
    effects->SetTimes(int(doc->DispSpeed), int(doc->ClearSpeed), int(doc->DwellTime));
    {
        QSignalBlocker block(ListBox);
        ListBox->clear();
        // One line per item, in record order, so row and item indexes match.
        for (int i = 0; i < doc->GetItemCount(); ++i)
            ListBox->addItem(Line(doc->GetItem(i)->text));
    }
    const int index = doc->GetItemIndex();
    // A stored index outside the list leaves no line selected, and the effect controls keep the
    // region's values.
    SelectLine(index >= 0 && index < ListBox->count() ? index : -1);
    if (SelectedLine() >= 0)
        ShowItem(SelectedLine());
}

void TNHypertextParams::ShowItem(int index)
{
    const NKQITEM* item = doc ? doc->GetItem(index) : nullptr;
    if (!item)
        return;
    // Raised here as well because LineClicked calls this outside a load, and setting the controls
    // must not write back.
    LoadingGuard guard(*this);
    effects->SelectEffects(item->dispEffect, item->clearEffect);
    effects->SetTimes(item->dispSpeed, item->clearSpeed, item->dwellTime);
}

void TNHypertextParams::ApplyLanguage(int)
{
    if (CaptionsCurrent())
        return;
    ApplyGeometryCaptions();
    FilePanel->setTitle(GetParam("FileList"));
    // The lists show the codes the controls address now.
    int disp = doc ? int(doc->DispEffect) : 0;
    int clear = doc ? int(doc->ClearEffect) : 0;
    // The selected line may be -1; when GetItem gives no item the region's codes stay.
    if (const NKQITEM* item = doc ? doc->GetItem(SelectedLine()) : nullptr) {
        disp = item->dispEffect;
        clear = item->clearEffect;
    }
    effects->ApplyLanguage(*this, disp, clear);
    addFile->setText(GetParam("Add"));
    delFile->setText(GetParam("delete"));
    NewHypertext->setText(GetParam("NewHypertext"));
    AddHypertext->setText(GetParam("AddHypertext"));
    AddPicture->setText(GetParam("AddPicture"));
    // Mnemonics are marked after the action texts change, since they depend on the new texts.
    ui::MarkMnemonics(addMenu);
    // Recorded last, so an earlier return leaves the frame to be re-captioned next time.
    CaptionsApplied();
}

void TNHypertextParams::LineClicked(int line)
{
    if (!doc || line < 0 || line >= doc->GetItemCount())
        return;
    SelectLine(line);
    // The choice is stored in the record so a later load selects the same item again.
    doc->itemIndex = line;
    ShowItem(line);
    shown->RefreshPreview();
}

void TNHypertextParams::LineDoubleClicked(int line)
{
    NKQITEM* item = doc ? doc->GetItem(line) : nullptr;
    if (!item)
        return;
    // Any item type other than a page is opened as a picture.
    if (item->type != kPage) {
        // The desktop's viewer would fail out of our sight on a file that
        // cannot be read, so that is told here.
        QString reason;
        if (!richtools::CanRead(item->text, reason, fileread::Kind::Picture)) {
            ShowMessage(richtools::FileReport(item->text, reason));
            return;
        }
        // The hook takes precedence; otherwise the desktop's default viewer opens the file.
        if (openPicture)
            openPicture(item->text);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(item->text));
        return;
    }
    // The third field is 1 exactly when the item's display effect code is 202 or 203, otherwise 0.
    NFileEdit record{item->text, item->valign, std::uint8_t(item->dispEffect == 202 || item->dispEffect == 203)};
    EditPage(record);
    // The list may not have changed while the editor was open, but the
    // pointer is taken again rather than trusted.
    if (NKQITEM* again = doc ? doc->GetItem(line) : nullptr)
        again->valign = record.valign;
    if (shown)
        shown->RefreshPreview();
}

void TNHypertextParams::EditPage(NFileEdit& record)
{
    // When set, the hook replaces the built-in editor form.
    if (editPage) {
        editPage(this, record);
        return;
    }
    // A modal form, parented to the top-level window, that gets this frame's texts, project folder
    // and room.
    TNhfEditorForm form(window(), record, PageEnv());
    form.exec();
}

QString TNHypertextParams::ChooseFile(const QString& filter)
{
    if (chooseFile)
        return chooseFile(this, filter);
    // The dialog starts in the project folder.
    return ui::OpenFileName(this, QString(), env.settings.projDir, filter);
}

bool TNHypertextParams::CanUse(const QString& path, int type, QString& reason) const
{
    // The renderer shows an item by its file's kind; a file of another kind
    // would be left out of the display image without a word.
    const display::ItemKind kind = display::ItemKindOf(path);
    // A picture item must be a file the renderer shows as a picture; the message lists the
    // accepted patterns.
    if (type == kPicture && kind != display::ItemKind::Picture) {
        reason = GetParam("PictureKindNotShown").arg(display::PictureItemPatterns());
        return false;
    }
    if (type != kPicture && kind != display::ItemKind::Page) {
        reason = GetParam("PageKindNotShown");
        return false;
    }
    // Pages need only be readable.
    if (type != kPicture)
        return richtools::CanRead(path, reason, fileread::Kind::Page);
    // Decoded as the LEDs will show it, so a photo too big to decode whole
    // is still accepted when the compiler can use it.
    PictureFile picture(path, QSize(int(doc->RegionW), int(doc->RegionH)));
    // A null first image means the file could not be decoded, and the reason is taken from the
    // decoder.
    if (picture.First().isNull()) {
        reason = picture.Reason();
        return false;
    }
    return true;
}

void TNHypertextParams::AddItem(const QString& path, int type)
{
    // An empty path, such as from a chooser that returned nothing, adds nothing.
    if (!doc || path.isEmpty())
        return;
    if (QString reason; !CanUse(path, type, reason)) {
        ShowMessage(GetParam("FileCannotBeAdded") + QStringLiteral("\n\n") + richtools::FileReport(path, reason));
        return;
    }
    // The record is extended first, then the list, keeping item and row indexes in step.
    doc->AddItem(path, type);
    {
        QSignalBlocker block(ListBox);
        ListBox->addItem(Line(path));
    }
    // The new item is last; it becomes the selection and the effect controls show its values.
    const int index = doc->GetItemCount() - 1;
    SelectLine(index);
    doc->itemIndex = index;
    ShowItem(index);
    shown->RefreshPreview();
}

void TNHypertextParams::AddPictureClicked()
{
    // The filter reads the translated "Picture" text followed by the picture patterns in brackets.
    if (doc)
        AddItem(ChooseFile(GetParam("Picture") + QStringLiteral(" (%1)").arg(display::PictureItemPatterns())), kPicture);
}

void TNHypertextParams::AddHypertextClicked()
{
    // The filter offers only *.hf files, captioned with the translated "File" text.
    if (doc)
        AddItem(ChooseFile(QStringLiteral("HF ") + GetParam("File") + QStringLiteral(" (*.hf)")), kPage);
}

void TNHypertextParams::NewHypertextClicked()
{
    if (!doc)
        return;
    // A new page starts with the region's vertical alignment and no file name until the editor
    // saves it.
    NFileEdit record{QString(), int(doc->VAlign), 0};
    EditPage(record);
    // doc is read again because an Unbind while the editor was open clears it.
    if (doc)
        AddItem(record.fileName, kPage); // an unsaved page (write failed) adds nothing
}

void TNHypertextParams::DelFileClicked()
{
    const int line = SelectedLine();
    if (!doc || line < 0 || line >= doc->GetItemCount())
        return;
    const QString title = GetParam("delete");
    const QString text = GetParam("DeleteThisFile");
    // The confirm hook is used when set, otherwise an Ok/Cancel question.
    const bool ok = confirm ? confirm(this, title, text)
                            : QMessageBox::question(this, title, text, QMessageBox::Ok | QMessageBox::Cancel) ==
                                  QMessageBox::Ok;
    if (!ok)
        return;
    {
        QSignalBlocker block(ListBox);
        // takeItem removes the row and hands it over; deleting it frees it.
        delete ListBox->takeItem(line);
    }
    // The record item is removed after its row, so indexes stay aligned.
    doc->DeleteItem(line);
    SelectLine(-1);
    // Without a selection the effect controls address the region again.
    LoadingGuard guard(*this);
    // The effect controls go back to the region's values, with the flag raised so nothing is
    // written back.
    effects->SelectEffects(int(doc->DispEffect), int(doc->ClearEffect));
    effects->SetTimes(int(doc->DispSpeed), int(doc->ClearSpeed), int(doc->DwellTime));
}

void TNHypertextParams::MoveUpClicked()
{
    const int line = SelectedLine();
    if (!doc || line <= 0 || line >= doc->GetItemCount())
        return;
    doc->SwapItem(line, line - 1);
    {
        QSignalBlocker block(ListBox);
        ListBox->insertItem(line - 1, ListBox->takeItem(line));
    }
    SelectLine(line - 1);
    doc->itemIndex = line - 1;
}

void TNHypertextParams::MoveDownClicked()
{
    const int line = SelectedLine();
    if (!doc || line < 0 || line >= doc->GetItemCount() - 1)
        return;
    doc->SwapItem(line, line + 1);
    {
        QSignalBlocker block(ListBox);
        ListBox->insertItem(line + 1, ListBox->takeItem(line));
    }
    SelectLine(line + 1);
    doc->itemIndex = line + 1;
}

void TNHypertextParams::DispEffectChosen(int code)
{
    if (loading || !doc)
        return;
    // The code goes to the selected item, or to the region when no line is selected.
    if (NKQITEM* item = doc->GetItem(SelectedLine())) {
        item->dispEffect = code;
        // Only a display effect changed on an item refreshes the preview here.
        shown->RefreshPreview();
    } else {
        doc->DispEffect = std::uint32_t(code);
    }
}

void TNHypertextParams::ClearEffectChosen(int code)
{
    if (loading || !doc)
        return;
    if (NKQITEM* item = doc->GetItem(SelectedLine()))
        item->clearEffect = code;
    else
        doc->ClearEffect = std::uint32_t(code);
}

void TNHypertextParams::TimeEdited(int tag)
{
    if (loading || !doc)
        return;
    // The effect panel converts the edited control's value for `tag`.
    const int v = effects->TakeTime(tag, *this);
    NKQITEM* item = doc->GetItem(SelectedLine());
    switch (tag) {
    // Tags 4, 5 and 6 are display speed, clear speed and dwell time, written to the item or the
    // region; other tags change nothing.
    case 4: item ? void(item->dispSpeed = v) : void(doc->DispSpeed = std::uint32_t(v)); break;
    case 5: item ? void(item->clearSpeed = v) : void(doc->ClearSpeed = std::uint32_t(v)); break;
    case 6: item ? void(item->dwellTime = v) : void(doc->DwellTime = std::uint32_t(v)); break;
    default: break;
    }
}
