/*
 * Edits a text region's record: effects and times through the effect panel, and alignment and rich
 * content through the rich-text panel or the page editor. Each content edit is saved into the
 * record at once. The region's preview, however, is refreshed by a single-shot timer that every
 * edit restarts, so rendering does not hold up typing. RenderNow, Flush and Unbind keep that
 * pending render tied to the right region. Choosing a continuous horizontal move (202 or 203)
 * merges the content into one line, and the editor stays single-line until another effect is
 * chosen.
 */
#include "frames/text/TNTextParams.h"

#include "frames/family/EffectPanel.h"
#include "frames/pageeditor/TNhfEditorForm.h"
#include "frames/richtext/PictureDialog.h"
#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichPanel.h"
#include "frames/richtext/SingleLine.h"

#include "editor/model/NRegion.h"

#include "document/NSetting.h"
#include "document/FileRead.h"
#include "document/NkqRegion.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

TNTextParams::TNTextParams(frames::FrameEnvironment& e, QWidget* parent) : NRegionFrame(e, parent)
{
    setObjectName(QStringLiteral("TNTextParams"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(AdvPanel1);
    effects = new frames::EffectPanel(this);
    row->addWidget(effects);
    richPanel = new RichPanel(RichTextTools::Member::TextFrame, this);
    row->addWidget(richPanel, 1);
    richPanel->SetPictureRoom([this] { return ProjectRoom(); }, fileread::Limit(fileread::Kind::Project));
    // The page editor button is parented to the panel's tool strip and laid out in the text row.
    Editor = new QPushButton(richPanel->findChild<QWidget*>(QStringLiteral("ToolStrip")));
    Editor->setObjectName(QStringLiteral("Editor"));
    richPanel->tools->textRow->addWidget(Editor);

    // Single-shot: each start restarts the 250 ms wait, so the timer fires only after a pause in
    // typing.
    renderTimer_ = new QTimer(this);
    renderTimer_->setSingleShot(true);
    renderTimer_->setInterval(kRenderDelayMs);
    connect(renderTimer_, &QTimer::timeout, this, [this] { Flush(); });

    effects->ConnectTo(this);
    connect(Editor, &QPushButton::clicked, this, [this] { EditorClicked(); });

    RichTextTools& tools = *richPanel->tools;
    tools.onValign = [this](int v) {
        if (loading || !doc)
            return;
        doc->VAlign = std::uint32_t(v);
        RenderNow();
    };
    tools.choosePicture = [this] { return richtools::ChoosePicture(this, env.settings.projDir, GetParam("Pictrue")); };
    tools.onImportError = [this](const QString& text) { ShowMessage(text); };
    // The editor is given the region's size, or an empty size when there is no record.
    richPanel->rve->regionSize = [this] { return doc ? QSize(int(doc->RegionW), int(doc->RegionH)) : QSize(); };
    richPanel->rve->ledRule = [this] { return TextLedRule(); };
    richPanel->rve->pagedRegion = true;
    connect(richPanel->rve->document(), &QTextDocument::contentsChanged, this, [this] { ContentChanged(); });
}

// When confirm is unset, an OK/Cancel box is shown, and only OK counts as yes.
bool TNTextParams::Ask(const QString& text)
{
    if (confirm)
        return confirm(this, text);
    return QMessageBox::question(this, QString(), text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void TNTextParams::SetSingleLine(bool on) { richPanel->rve->SetSingleLine(on); }

void TNTextParams::EnableClear(int dispEffect)
{
    // Effects 202 to 205 disable both clear controls; any other effect enables them.
    const bool enabled = !IsContinuousMove(dispEffect);
    effects->ClearEffects->setEnabled(enabled);
    effects->ClearSpeed->setEnabled(enabled);
}

void TNTextParams::Flush()
{
    // The pending region is taken and cleared before rendering, so a render that leads back here
    // finds nothing pending.
    NRegion* region = pendingRender_;
    pendingRender_ = nullptr;
    renderTimer_->stop();
    if (region)
        region->RefreshPreview();
}

void TNTextParams::RenderNow()
{
    pendingRender_ = nullptr;
    renderTimer_->stop();
    // Needs a shown region. A render that is waiting for the timer is dropped, not run.
    shown->RefreshPreview();
}

void TNTextParams::RenderLater()
{
    // A render still waiting for another region is done now, so switching regions between edits
    // does not lose it.
    if (pendingRender_ && pendingRender_ != shown)
        Flush();
    // Example: three keystrokes 100 ms apart restart the timer each time, so one render runs 250
    // ms after the last keystroke.
    pendingRender_ = shown;
    renderTimer_->start();
}

void TNTextParams::Unbind(const void* object)
{
    // A region that goes with its program or screen is not rendered.
    if (pendingRender_ && GoesWith(*pendingRender_, object)) {
        pendingRender_ = nullptr;
        renderTimer_->stop();
    }
    NRegionFrame::Unbind(object);
}

void TNTextParams::LoadRegion()
{
    // The region shown before gets its panel before the frame moves on.
    Flush();
    // The effect list is set from the stored effect, and a horizontal move makes the editor
    // single-line.
    const int disp = int(doc->DispEffect);
    frames::SelectById(*effects->DispEffects, disp);
    SetSingleLine(IsHorizontalMove(disp));
    frames::SelectById(*effects->ClearEffects, int(doc->ClearEffect));
    EnableClear(disp);
    RefreshGeometry();
    effects->SetTimes(int(doc->DispSpeed), int(doc->ClearSpeed), int(doc->DwellTime));
    richPanel->tools->ShowValign(int(doc->VAlign));
    // The content is loaded after the alignment, and then the tools' two style flags are reset for
    // it.
    richPanel->LoadContent(doc->content, FrameTexts());
    richPanel->tools->textStyleShowing = false;
    richPanel->tools->paraStyleShowing = false;
}

void TNTextParams::ApplyTextDirection()
{
    // Any nonzero TextOrder setting means right-to-left; otherwise the direction is left
    // automatic.
    const Qt::LayoutDirection dir = env.settings.TextOrder != 0 ? Qt::RightToLeft : Qt::LayoutDirectionAuto;
    RichEdit* rve = richPanel->rve;
    // The default option gives the direction for text whose block sets none of its own.
    QTextOption option = rve->document()->defaultTextOption();
    option.setTextDirection(dir);
    rve->document()->setDefaultTextOption(option);
    // A paragraph's direction is part of the content, as the panel shows it:
    // showing a region leaves the directions it has. Only an empty content
    // takes the setting's direction, for what is typed first; this is not an
    // edit of the region.
    if (!rve->document()->isEmpty())
        return;
    // Under the guard, giving the empty block a direction is not taken as an edit by
    // ContentChanged.
    LoadingGuard guard(*this);
    QTextCursor c = rve->textCursor();
    QTextBlockFormat bf = c.blockFormat();
    if (bf.layoutDirection() != dir) {
        bf.setLayoutDirection(dir);
        c.setBlockFormat(bf);
    }
}

void TNTextParams::ApplyLanguage(int)
{
    // This runs before the captions check, so a changed TextOrder setting is applied even when the
    // captions are current.
    ApplyTextDirection();
    if (CaptionsCurrent())
        return;
    ApplyGeometryCaptions();
    // Without a record, the effect lists select code 0.
    effects->ApplyLanguage(*this, doc ? int(doc->DispEffect) : 0, doc ? int(doc->ClearEffect) : 0);
    Editor->setText(GetParam("Editor"));
    richPanel->tools->ApplyTexts(FrameTexts());
    CaptionsApplied();
}

void TNTextParams::DispEffectChosen(int code)
{
    if (loading || !doc)
        return;
    if (IsHorizontalMove(code)) {
        LoadingGuard guard(*this);
        QTextDocument& content = *richPanel->rve->document();
        // The merge asks before joining several lines, and the guard keeps its edits from reaching
        // ContentChanged.
        const bool merged = richtools::MergeToSingleLine(content, [this] {
            return Ask(GetParam("ContentContainMultiLines"));
        });
        // If the merge is refused, the list is set back to the stored effect and the record keeps
        // that effect.
        if (!merged) {
            frames::SelectById(*effects->DispEffects, int(doc->DispEffect));
            return;
        }
        SetSingleLine(true);
        if (richPanel->keeper.IsForeign()) {
            // Nothing was merged: the content is kept as it is.
        } else {
            richPanel->SaveContent(doc->content);
        }
    } else {
        SetSingleLine(false);
    }
    // The effect is stored only after any needed merge has succeeded, and the preview is rendered
    // at once, not on the timer.
    doc->DispEffect = std::uint32_t(code);
    EnableClear(code);
    RenderNow();
}

void TNTextParams::ClearEffectChosen(int code)
{
    if (loading || !doc)
        return;
    // The clear effect is only stored; nothing is rendered.
    doc->ClearEffect = std::uint32_t(code);
}

void TNTextParams::TimeEdited(int tag)
{
    if (loading || !doc)
        return;
    // Tags 4, 5 and 6 are the display speed, the clear speed and the dwell time; any other tag is
    // ignored.
    switch (tag) {
    case 4: doc->DispSpeed = std::uint32_t(effects->TakeTime(tag, *this)); break;
    case 5: doc->ClearSpeed = std::uint32_t(effects->TakeTime(tag, *this)); break;
    case 6: doc->DwellTime = std::uint32_t(effects->TakeTime(tag, *this)); break;
    default: break;
    }
}

void TNTextParams::ContentChanged()
{
    if (loading || !doc)
        return;
    const bool accepted =
        richPanel->AcceptChange([this] { return Ask(GetParam("ReplaceOlderContent")); });
    if (!accepted)
        return;
    // With a horizontal move, the content is merged into one line again before it is saved, under
    // the guard so that the merge's own change does not come back here.
    if (IsHorizontalMove(int(doc->DispEffect))) {
        LoadingGuard guard(*this);
        richtools::MergeToSingleLine(*richPanel->rve->document());
    }
    // Storing keeps the record current for a save or send at any moment;
    // rendering every page of a long text is what would make typing lag.
    richPanel->SaveContent(doc->content);
    RenderLater();
}

void TNTextParams::EditorClicked()
{
    if (!doc)
        return;
    // The record points at the region's content, so the editor writes it in place; the last field
    // is 1 for a horizontal move.
    NStreamEdit record{&doc->content, std::int32_t(doc->VAlign), std::uint8_t(IsHorizontalMove(int(doc->DispEffect)))};
    if (editPage) {
        editPage(this, record);
    } else {
        TNhfEditorForm form(window(), record, PageEnv());
        form.exec();
    }
    if (!doc)
        return; // the region went while the editor was open
    {
        // Reloaded under the guard so that showing the editor's result is not saved back as a new
        // edit.
        LoadingGuard guard(*this);
        richPanel->LoadContent(doc->content, FrameTexts());
        richPanel->tools->ShowValign(record.valign);
    }
    // The alignment chosen in the editor is stored and rendered at once.
    doc->VAlign = std::uint32_t(record.valign);
    RenderNow();
}
