/*
 * Keeps a region's document entry, its tree node and its panel on the program's canvas in step. A
 * region is made either from a kind, in which case it is named, given default attributes, selected
 * and rendered at once, or from a document read with its screen. The geometry setters clamp a
 * value against the region's rectangle and bounds, then give that one value to the frame's edit,
 * the panel and the document. ShowFrame and RefreshPreview work through the control's host. The
 * destructor unbinds the parameter frame before anything the frame points at goes.
 */
#include "editor/model/NRegion.h"

#include "editor/model/NControl.h"
#include "editor/model/NFile.h"
#include "editor/model/NProgram.h"
#include "editor/model/TreeNodes.h"
#include "editor/core/PanelGeometry.h"
#include "editor/widgets/NPanel.h"
#include "editor/widgets/PicturePanel.h"
#include "editor/widgets/TG_NWindow.h"

#include "document/NLanguage.h"
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"

namespace {

// Gives the tree image index for each kind; an unknown kind gets the text kind's image.
int ImageOfKind(std::uint32_t type)
{
    switch (type) {
    case RegionText: return 2;
    case RegionHypertext: return 3;
    case RegionTime: return 4;
    case RegionClock: return 16;
    case RegionCountDown: return 23;
    case RegionTemperature: return 25;
    default: return 2;
    }
}

// Language text naming a region kind (keys are literal for the text scan).
template <typename Texts>
QString KindName(const Texts& host, std::uint32_t type)
{
    // A template so that both the control's host and an NLanguage can answer with the same keys;
    // an unknown kind gives an empty name.
    switch (type) {
    case RegionText: return host.GetParam("text");
    case RegionHypertext: return host.GetParam("hypertext");
    case RegionTime: return host.GetParam("time");
    case RegionClock: return host.GetParam("Clock");
    case RegionCountDown: return host.GetParam("Count");
    case RegionTemperature: return host.GetParam("Temp");
    default: return {};
    }
}

// Only time, clock and countdown regions get starting attributes; other kinds keep what AddRegion
// made.
void AddDefaultAttributes(NkqRegion& doc)
{
    switch (doc.Type) {
    case RegionTime:
        doc.SetAttribute(QStringLiteral("showDate"), 1);
        doc.SetAttribute(QStringLiteral("showWeek"), 1);
        doc.SetAttribute(QStringLiteral("showTime"), 1);
        break;
    case RegionClock:
        doc.SetAttribute(QStringLiteral("HourRadius"), 1);
        doc.SetAttribute(QStringLiteral("HourHand"), 2);
        doc.SetAttribute(QStringLiteral("MinuteHand"), 1);
        doc.SetAttribute(QStringLiteral("SecondHand"), 0);
        break;
    case RegionCountDown:
        doc.SetAttribute(QStringLiteral("Unit"), 8);
        break;
    default:
        break;
    }
}

} // namespace

NRegion::NRegion(NProgram* p, std::uint32_t type) : program(p)
{
    NControl& control = *program->file->control;
    {
        // The inner block ends the guard before RefreshPreview renders, so the tree edits and the
        // frame are done first.
        TreeUpdateGuard guard(control.host);
        // Counted before this region joins the program's list, so the count is the number in the
        // name and is passed to AddNode: with two regions already there, a text region is named
        // with the kind word followed by 2.
        const int count = program->GetRegionCount();
        document = program->document->AddRegion(type);
        const QString name = KindName(control.host, type) + QLatin1Char(' ') + QString::number(count);
        AddDefaultAttributes(*document);
        node = treenodes::AddNode(control.treeView, program->node, name, ImageOfKind(type), count);
        document->name = name;
        treenodes::SelectNode(control.treeView, node);
        panel = std::make_unique<NPanel>(this, program->canvas.get());
        ShowFrame();
    }
    RefreshPreview();
}

// A region read with its screen keeps its stored name and attributes; here it is neither selected
// nor rendered.
NRegion::NRegion(NProgram* p, NkqRegion* doc) : program(p), document(doc)
{
    NControl& control = *program->file->control;
    TreeUpdateGuard guard(control.host);
    node = treenodes::AddNode(control.treeView, program->node, document->name, ImageOfKind(document->Type),
                              program->GetRegionCount());
    panel = std::make_unique<NPanel>(this, program->canvas.get());
}

void NRegion::FollowLanguage(const NLanguage& before)
{
    // The kind word in `before` and the one the host gives now are both handed over; an unchanged
    // result returns before the document or the node is touched, and the node may be null.
    const QString name = treenodes::NameInLanguage(document->name, KindName(before, document->Type),
                                                   KindName(program->file->control->host, document->Type));
    if (name == document->name)
        return;
    document->name = name;
    if (node)
        node->setText(name);
}

// Teardown order: the frame lets go first, then the panel, which was made with this region, then
// the tree node, and last the document entry.
NRegion::~NRegion()
{
    // Nothing may keep writing into this region once it is gone.
    if (NParamsFrames* frames = program->file->control->frames)
        frames->Unbind(this);
    panel.reset();
    treenodes::RemoveNode(node);
    node = nullptr;
    program->document->RemoveRegion(document); // destroys it
    document = nullptr;
}

std::int64_t NRegion::GetX() const { return document->RegionX; }
std::int64_t NRegion::GetY() const { return document->RegionY; }
std::int64_t NRegion::GetWidth() const { return document->RegionW; }
std::int64_t NRegion::GetHeight() const { return document->RegionH; }
std::uint32_t NRegion::Type() const { return document->Type; }

editor::LedBounds NRegion::Bounds() const
{
    return {document->GetLeftBound(), document->GetTopBound(), document->GetRightBound(), document->GetBottomBound()};
}

editor::LedRect NRegion::Rect() const { return {GetX(), GetY(), GetWidth(), GetHeight()}; }

// Relies on the known kinds lying in one run from RegionText to RegionTemperature; for any other
// type the setters do nothing, and ShowFrame stops after selecting the node.
bool NRegion::KnownKind() const { return document->Type >= RegionText && document->Type <= RegionTemperature; }

namespace {
// Negative values are stored as 0: Stored(-5) gives 0 and Stored(40) gives 40.
std::uint32_t Stored(std::int64_t v) { return std::uint32_t(std::max<std::int64_t>(v, 0)); }
} // namespace

// Unknown kinds are left alone. The clamped value, not the one asked for, goes to the frame's
// edit, the panel and the document, so all three agree; the panel moves only when its LED position
// differs, and it keeps its y.
void NRegion::SetX(std::int64_t x)
{
    if (!KnownKind())
        return;
    const std::int64_t v = editor::ClampX(Rect(), Bounds(), x);
    if (NParamsFrames* frames = program->file->control->frames)
        frames->SetRegionEdit(*this, NParamsFrames::Edit::X, int(v));
    if (panel->GetLedX() != v)
        panel->move(editor::PanelPixels(v, GetZoom()), panel->y());
    document->SetRegionX(Stored(v));
}

// The same steps as SetX, along the vertical axis.
void NRegion::SetY(std::int64_t y)
{
    if (!KnownKind())
        return;
    const std::int64_t v = editor::ClampY(Rect(), Bounds(), y);
    if (NParamsFrames* frames = program->file->control->frames)
        frames->SetRegionEdit(*this, NParamsFrames::Edit::Y, int(v));
    if (panel->GetLedY() != v)
        panel->move(panel->x(), editor::PanelPixels(v, GetZoom()));
    document->SetRegionY(Stored(v));
}

// As SetX, but it resizes the panel's width and keeps its height.
void NRegion::SetWidth(std::int64_t w)
{
    if (!KnownKind())
        return;
    const std::int64_t v = editor::ClampWidth(Rect(), Bounds(), w);
    if (NParamsFrames* frames = program->file->control->frames)
        frames->SetRegionEdit(*this, NParamsFrames::Edit::W, int(v));
    if (panel->GetLedWidth() != v)
        panel->resize(editor::PanelPixels(v, GetZoom()), panel->height());
    document->SetRegionW(Stored(v));
}

void NRegion::SetHeight(std::int64_t h)
{
    if (!KnownKind())
        return;
    const std::int64_t v = editor::ClampHeight(Rect(), Bounds(), h);
    if (NParamsFrames* frames = program->file->control->frames)
        frames->SetRegionEdit(*this, NParamsFrames::Edit::H, int(v));
    if (panel->GetLedHeight() != v)
        panel->resize(panel->width(), editor::PanelPixels(v, GetZoom()));
    document->SetRegionH(Stored(v));
}

// Nothing is clamped and the kind is not checked: the values are taken as given, and the document
// is written before the frame's edits.
void NRegion::SetBounds(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h)
{
    document->SetRegionX(Stored(x));
    document->SetRegionY(Stored(y));
    document->SetRegionW(Stored(w));
    document->SetRegionH(Stored(h));
    if (NParamsFrames* frames = program->file->control->frames) {
        frames->SetRegionEdit(*this, NParamsFrames::Edit::X, int(x));
        frames->SetRegionEdit(*this, NParamsFrames::Edit::Y, int(y));
        frames->SetRegionEdit(*this, NParamsFrames::Edit::W, int(w));
        frames->SetRegionEdit(*this, NParamsFrames::Edit::H, int(h));
    }
}

void NRegion::SetTyped(const editor::TypedRect& typed)
{
    if (!KnownKind())
        return;
    // The resolved rectangle is written whole; the panel's geometry is set only when the zoomed
    // rectangle differs from the one it shows.
    const editor::LedRect r = editor::ApplyTyped(Rect(), typed, Bounds());
    document->SetRegionX(Stored(r.x));
    document->SetRegionY(Stored(r.y));
    document->SetRegionW(Stored(r.w));
    document->SetRegionH(Stored(r.h));
    const editor::PixelRect p = editor::PanelRect(r, GetZoom());
    const QRect shown(int(p.left), int(p.top), int(p.width), int(p.height));
    if (panel->geometry() != shown)
        panel->setGeometry(shown);
    if (NParamsFrames* frames = program->file->control->frames) {
        frames->SetRegionEdit(*this, NParamsFrames::Edit::X, int(r.x));
        frames->SetRegionEdit(*this, NParamsFrames::Edit::Y, int(r.y));
        frames->SetRegionEdit(*this, NParamsFrames::Edit::W, int(r.w));
        frames->SetRegionEdit(*this, NParamsFrames::Edit::H, int(r.h));
    }
}

// When the fitted rectangle differs, it is stored and the panel is placed at its zoomed pixels.
bool NRegion::FitToScreen()
{
    const editor::LedRect r = editor::FitToScreen(Rect(), Bounds());
    if (r == Rect())
        return false;
    document->SetRegionX(Stored(r.x));
    document->SetRegionY(Stored(r.y));
    document->SetRegionW(Stored(r.w));
    document->SetRegionH(Stored(r.h));
    const editor::PixelRect p = editor::PanelRect(r, GetZoom());
    panel->setGeometry(int(p.left), int(p.top), int(p.width), int(p.height));
    return true;
}

// Half-open on both axes: with X 10 and width 5, x from 10 to 14 is inside and 15 is not.
bool NRegion::Contains(std::int64_t x, std::int64_t y) const
{
    return GetX() <= x && x < GetX() + GetWidth() && GetY() <= y && y < GetY() + GetHeight();
}

// For every kind the node is selected, this region is recorded as the program's current one and
// its page is reported; an unknown kind then returns and leaves the parameter frame as it was.
void NRegion::ShowFrame()
{
    NControl& control = *program->file->control;
    TreeUpdateGuard guard(control.host);
    treenodes::SelectNode(control.treeView, node);
    program->currentRegion = program->IndexOfRegion(this);
    panel->ReportPage(panel->page);
    if (!KnownKind())
        return;
    if (NParamsFrames* frames = control.frames) {
        // The refresh callback captures the frame set, not this region, and reapplies its
        // language.
        control.host.onFrameRefresh = [frames] { frames->ApplyLanguage(); };
        control.host.SetParamsFrame(frames->ShowRegion(*this));
    } else {
        // Without a frame set, the host gets no frame and no refresh callback.
        control.host.onFrameRefresh = nullptr;
        control.host.SetParamsFrame(nullptr);
    }
}

bool NRegion::IsCurrent() const
{
    // Every program keeps a current region; only the one of the program
    // shown is the screen window's.
    return program->IsCurrent() && program->currentRegion >= 0 &&
           program->IndexOfRegion(this) == program->currentRegion;
}

void NRegion::RefreshPreview()
{
    // The ticket is raised first, so that any worker render asked for earlier arrives stale.
    ++previewTicket;
    NStream out;
    QString fault;
    // This render runs on the calling thread. Pages load into the panel, and a failure with text
    // shows that text under the host's heading. A failure with no text leaves the panel as it is.
    if (program->file->control->host.RenderPreview(*this, out, fault))
        panel->LoadPages(out);
    else if (!fault.isEmpty())  // never an old picture in its place
        panel->ShowFault(program->file->control->host.GetParam("RegionCannotBeShown") + QLatin1Char('\n') + fault);
}

// Any non-zero color setting of the file counts as two-colour.
bool NRegion::IsTwoColor() const { return program->file->document->color != 0; }

// The file's preview setting is the zoom used to turn LED units into panel pixels.
int NRegion::GetZoom() const { return int(program->file->document->preview); }

int NRegion::GetFontSizeCount() const { return program->GetFontSizeCount(); }

bool NRegion::CreateData(QString& error)
{
    const pipeline::CompileServices* services = program->file->control->host.CompileServices();
    // Without compile services the region fails with a fixed message and nothing is compiled.
    if (!services) {
        error = QStringLiteral("compiler not available");
        return false;
    }
    return pipeline::CompileRegion(*document, *services, error);
}
