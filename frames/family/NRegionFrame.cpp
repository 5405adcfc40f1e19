/*
 * Builds the geometry panel shared by the region frames and turns typed numbers into moves and
 * resizes of the region. Each of the four NumberEdits carries a "tag" property and has the frame
 * as its event filter; leaving the group or pressing Enter calls ApplyEdits. ApplyEdits gathers
 * the confirmed edit and every modified one into one TypedRect and hands it to the region. The
 * frame also binds and forgets the region and its record (shown and doc), and builds the page
 * editor's environment and the LED rule from the record's program and screen.
 */
#include "frames/family/NRegionFrame.h"

#include "editor/model/NFile.h"
#include "editor/model/NProgram.h"
#include "editor/model/NRegion.h"

#include "document/FileRead.h"
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"
#include "document/NSetting.h"

#include "frames/pageeditor/PageEditorEnv.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <limits>
#include <optional>

namespace {
// Property set on the four geometry edits; the event filter uses it to recognise them.
constexpr const char* kTag = "tag";
}

NRegionFrame::NRegionFrame(frames::FrameEnvironment& e, QWidget* parent) : NParamsFrame(e, parent)
{
    AdvPanel1 = frames::CaptionedPanel("AdvPanel1", this);
    auto* grid = new QGridLayout(AdvPanel1);
    // Narrow side margins leave the room the four-digit edits need: the text
    // frame then still fits the main window as the program starts.
    const QMargins margins = grid->contentsMargins();
    grid->setContentsMargins(4, margins.top(), 4, margins.bottom());
    grid->setHorizontalSpacing(4);
    const char* editNames[] = {"EditX", "EditY", "EditW", "EditH"};
    const char* labelNames[] = {"LabelX", "LabelY", "LabelW", "LabelH"};
    frames::NumberEdit** edits[] = {&EditX, &EditY, &EditW, &EditH};
    QLabel** labels[] = {&LabelX, &LabelY, &LabelW, &LabelH};
    // Row i of the grid holds label i and edit i, and i is also the edit's tag: 0 X, 1 Y, 2 W, 3
    // H.
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(AdvPanel1);
        label->setObjectName(QString::fromLatin1(labelNames[i]));
        // Four characters allow values 0 to 9999.
        auto* edit = new frames::NumberEdit(4, AdvPanel1);
        edit->setObjectName(QString::fromLatin1(editNames[i]));
        edit->setProperty(kTag, i);
        // The frame sees each edit's focus and key events first, which is how leaving the group
        // and Enter are caught.
        edit->installEventFilter(this);
        // The buddy lets the label's mnemonic move focus to its edit.
        label->setBuddy(edit);
        grid->addWidget(label, i, 0);
        grid->addWidget(edit, i, 1);
        *labels[i] = label;
        *edits[i] = edit;
    }
}

void NRegionFrame::Unbind(const void* object)
{
    if (!shown)
        return;
    // The region is dropped when it goes itself and also when its program or screen goes.
    if (GoesWith(*shown, object)) {
        shown = nullptr;
        doc = nullptr;
    }
}

qint64 NRegionFrame::ProjectRoom() const
{
    // Without a record, program or screen there is nothing to measure against, so the room is
    // unbounded.
    if (!doc || !doc->program || !doc->program->file)
        return std::numeric_limits<qint64>::max();
    // Base64 spends 4 characters on every 3 bytes: a room of 1002 gives 1002 / 4 = 250, times 3 =
    // 750 bytes of content.
    return doc->program->file->Room() / 4 * 3;
}

bool NRegionFrame::GoesWith(const NRegion& region, const void* object)
{
    // A region goes with its program and screen as well.
    return object == &region || object == region.program || (region.program && object == region.program->file);
}

void NRegionFrame::SetRegion(NRegion* region)
{
    // The same region again keeps the bindings and only refreshes.
    if (IsShown(region)) {
        ReshowRegion();
        return;
    }
    // The flag is raised before binding so the handlers fired while LoadRegion fills controls
    // write nothing; the guard restores the previous value at scope end.
    LoadingGuard guard(*this);
    Bind(region);
    // A region without a record is bound, but the controls keep what they showed before.
    if (doc)
        LoadRegion();
}

void NRegionFrame::Bind(NRegion* region)
{
    shown = region;
    doc = region ? region->document : nullptr;
}

void NRegionFrame::RefreshGeometry()
{
    if (!doc)
        return;
    EditX->SetValue(int(doc->RegionX));
    EditY->SetValue(int(doc->RegionY));
    EditW->SetValue(int(doc->RegionW));
    EditH->SetValue(int(doc->RegionH));
}

void NRegionFrame::SetGeometryEdit(NParamsFrames::Edit edit, int value)
{
    // `edit` indexes Edits(), so it must be 0..3 in the order X, Y, W, H.
    Edits()[std::size_t(edit)]->SetValue(value);
}

void NRegionFrame::ApplyGeometryCaptions()
{
    AdvPanel1->setTitle(GetParam("RegionRect"));
    LabelX->setText(GetParam("OriginX"));
    LabelY->setText(GetParam("OriginY"));
    LabelW->setText(GetParam("RegionWidth"));
    LabelH->setText(GetParam("RegionHeight"));
}

PageEditorEnv NRegionFrame::PageEnv() const
{
    PageEditorEnv pageEnv;
    // The lambda captures this; the page editor must not call it after the frame is gone.
    pageEnv.texts = richtools::Texts{[this](const QString& key) { return GetParam(key); }};
    pageEnv.projDir = env.settings.projDir;
    pageEnv.projectRoom = [this] { return ProjectRoom(); };
    // Without a record the region size stays at the default QSize.
    if (doc)
        pageEnv.regionSize = QSize(int(doc->RegionW), int(doc->RegionH));
    pageEnv.ledRule = TextLedRule();
    return pageEnv;
}

std::optional<display::LedRule> NRegionFrame::TextLedRule() const
{
    if (!doc || !doc->program || !doc->program->file)
        return std::nullopt;
    // The rule takes whether the screen's colour field is non-zero, plus the settings' text scan
    // range and filter colour.
    return display::LedRule{doc->program->file->color != 0, env.settings.TextScanRange,
                            display::ColorRef(env.settings.TextFilterColor)};
}

void NRegionFrame::EditXExit(QLineEdit* sender)
{
    ApplyEdits(sender);
}

void NRegionFrame::ApplyEdits(QLineEdit* confirmed)
{
    // Nothing is applied and the modified flags stay set, so the typing is still pending for a
    // later call.
    if (loading || !shown)
        return;
    // The typed fields go in together, so a position typed before the size
    // that makes room for it is not clamped against the old size. The
    // setter fills every edit again, which clears their modified flags.
    editor::TypedRect typed;
    std::optional<std::int64_t>* fields[] = {&typed.x, &typed.y, &typed.w, &typed.h};
    bool any = false;
    const auto edits = Edits();
    for (std::size_t i = 0; i < edits.size(); ++i) {
        // Edits neither confirmed nor modified stay nullopt, so the region keeps those values.
        // Example: W typed as 64, then X as 100 and Enter in X gives x = 100 and w = 64 with y and
        // h unset.
        if (edits[i] != confirmed && !edits[i]->isModified())
            continue;
        edits[i]->setModified(false);
        *fields[i] = edits[i]->text().toInt();
        any = true;
    }
    // With nothing typed the region is not touched and no preview is drawn.
    if (!any)
        return;
    shown->SetTyped(typed);
    shown->RefreshPreview();
}

void NRegionFrame::CommitPendingEdits()
{
    // With no confirmed edit only the modified ones are applied.
    ApplyEdits(nullptr);
}

bool NRegionFrame::IsGeometryEdit(const QWidget* widget) const
{
    const auto edits = Edits();
    // A null widget, meaning no focus at all, counts as outside the group.
    return widget && std::find(edits.begin(), edits.end(), widget) != edits.end();
}

bool NRegionFrame::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Only the tagged geometry edits are handled; other watched objects go straight to the base
    // filter.
    if (edit && edit->property(kTag).isValid()) {
        if (event->type() == QEvent::FocusOut) {
            // Moving on to another of the four edits keeps what was typed
            // for when the group is left.
            const QWidget* next = QApplication::focusWidget();
            // Applied when focus stays on this same edit or goes anywhere that is not one of the
            // four edits, including nowhere.
            if (next == edit || !IsGeometryEdit(next))
                EditXExit(edit);
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Both the main Return key and the keypad Enter confirm.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                EditXExit(edit);
        }
    }
    // The event is never consumed here, so the edit still gets its focus and key events.
    return NParamsFrame::eventFilter(watched, event);
}
