#include "family/NRegionFrame.h"

#include "model/NFile.h"
#include "model/NProgram.h"
#include "model/NRegion.h"

#include "NkqRegion.h"
#include "NSetting.h"

#include "pageeditor/PageEditorEnv.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>

namespace {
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
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(AdvPanel1);
        label->setObjectName(QString::fromLatin1(labelNames[i]));
        auto* edit = new frames::NumberEdit(4, AdvPanel1);
        edit->setObjectName(QString::fromLatin1(editNames[i]));
        edit->setProperty(kTag, i);
        edit->installEventFilter(this);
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
    if (GoesWith(*shown, object)) {
        shown = nullptr;
        doc = nullptr;
    }
}

bool NRegionFrame::GoesWith(const NRegion& region, const void* object)
{
    // A region goes with its program and screen as well.
    return object == &region || object == region.program || (region.program && object == region.program->file);
}

void NRegionFrame::SetRegion(NRegion* region)
{
    if (IsShown(region)) {
        ReshowRegion();
        return;
    }
    LoadingGuard guard(*this);
    Bind(region);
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
    pageEnv.texts = richtools::Texts{[this](const QString& key) { return GetParam(key); }};
    pageEnv.projDir = env.settings.projDir;
    if (doc)
        pageEnv.regionSize = QSize(int(doc->RegionW), int(doc->RegionH));
    return pageEnv;
}

void NRegionFrame::EditXExit(QLineEdit* sender)
{
    if (loading || !shown || !sender)
        return;
    // Filled by the setter below, or confirmed as it stands.
    sender->setModified(false);
    const int v = sender->text().toInt();
    switch (sender->property(kTag).toInt()) {
    case 0: shown->SetX(v); break;
    case 1: shown->SetY(v); break;
    case 2: shown->SetWidth(v); break;
    case 3: shown->SetHeight(v); break;
    default: return;
    }
    shown->RefreshPreview();
}

void NRegionFrame::CommitPendingEdits()
{
    // Filling an edit clears its modified flag; only typing sets it.
    for (frames::NumberEdit* edit : Edits())
        if (edit->isModified())
            EditXExit(edit);
}

bool NRegionFrame::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && edit->property(kTag).isValid()) {
        if (event->type() == QEvent::FocusOut) {
            EditXExit(edit);
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                EditXExit(edit);
        }
    }
    return NParamsFrame::eventFilter(watched, event);
}
