/*
 * Ties one program of a screen's document to its tree node, its canvas panel and its regions. New
 * programs are named, shown and selected at once, while opened ones only build their node and
 * regions. ShowFrame hands the screen window this program's canvas and its arrow and page
 * callbacks, and records it as closureOwner; the destructor clears them only while this program
 * still owns them. Adding, removing and selecting regions keeps currentRegion and the tree's state
 * indices in step with the region list. Border checks limit the border to the screen, repaint it
 * and fit regions inside, reporting what moved or any new overlap.
 */
#include "editor/model/NProgram.h"

#include "editor/model/NControl.h"
#include "editor/model/NFile.h"
#include "editor/model/NRegion.h"
#include "editor/model/TreeNodes.h"
#include "editor/widgets/NPanel.h"
#include "editor/widgets/PicturePanel.h"
#include "editor/widgets/TG_NWindow.h"

#include "document/NLanguage.h"
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"

// The count is taken before the document grows, so it is the new program's index: with two
// programs present, the new one is named "program 2" and its node gets state index 2.
// NFile::AddProgram pushes it only after this constructor ends.
NProgram::NProgram(NFile* f) : file(f)
{
    NEditorHost& host = file->control->host;
    TreeUpdateGuard guard(host);
    const int count = file->GetProgramCount();
    document = file->document->AddProgram();
    document->name = host.GetParam("program") + QLatin1Char(' ') + QString::number(count);
    canvas = std::make_unique<PicturePanel>();
    node = treenodes::AddNode(file->control->treeView, file->node, document->name, 1, count);
    treenodes::SelectNode(file->control->treeView, node);
    ShowFrame();
    currentRegion = -1;
}

// The name changes only when NameInLanguage gives something other than the current name; then the
// node text follows. Regions are asked either way.
void NProgram::FollowLanguage(const NLanguage& before)
{
    const QString name = treenodes::NameInLanguage(document->name, before.GetParam("program"),
                                                   file->control->host.GetParam("program"));
    if (name != document->name) {
        document->name = name;
        if (node)
            node->setText(name);
    }
    for (const auto& r : regions)
        r->FollowLanguage(before);
}

// For an opened program, NFile::Build pushes it after construction, so the current program count
// is its own index. No frame is shown and nothing is selected here, unlike a new program.
NProgram::NProgram(NFile* f, NkqProgram* doc) : file(f), document(doc)
{
    TreeUpdateGuard guard(file->control->host);
    node = treenodes::AddNode(file->control->treeView, file->node, document->name, 1, file->GetProgramCount());
    canvas = std::make_unique<PicturePanel>();
    for (const auto& r : document->regions)
        regions.push_back(std::make_unique<NRegion>(this, r.get()));
    currentRegion = -1;
}

// Bindings and window closures go first, so nothing calls into a half-destroyed program. Regions
// are destroyed back to front under the tree guard while this program's document, which holds
// their documents, still exists; that document is removed last.
NProgram::~NProgram()
{
    NControl& control = *file->control;
    if (control.frames)
        control.frames->Unbind(this);
    if (TG_NWindow* w = file->window) {
        if (w->closureOwner == this)
            w->ClearRegionClosures();
        // Only when the window still hosts this canvas; another program's panel is left in place.
        if (w->hostedCanvas == canvas.get())
            w->SetProgramPanel(nullptr);
    }
    TreeUpdateGuard guard(control.host);
    while (!regions.empty()) {
        std::unique_ptr<NRegion> r = std::move(regions.back());
        regions.pop_back();
        r.reset();
    }
    canvas.reset();
    treenodes::RemoveNode(node);
    node = nullptr;
    file->document->RemoveProgram(document); // destroys it
    document = nullptr;
}

QString NProgram::GetName() const { return document->name; }

NRegion* NProgram::GetRegion(int index) const
{
    return index >= 0 && index < GetRegionCount() ? regions[size_t(index)].get() : nullptr;
}

int NProgram::IndexOfRegion(const NRegion* region) const
{
    for (int i = 0; i < GetRegionCount(); ++i)
        if (regions[size_t(i)].get() == region)
            return i;
    return -1;
}

// Returns ownership to the caller, or null for a region not in the list. currentRegion is reset
// only when it falls past the new end: with 3 regions and current 2, any removal leaves 2 regions
// and current -1, while current 1 stays 1. State indices are then renumbered 0..n-1.
std::unique_ptr<NRegion> NProgram::RemoveRegion(NRegion* region)
{
    const int at = IndexOfRegion(region);
    if (at < 0)
        return nullptr;
    std::unique_ptr<NRegion> taken = std::move(regions[size_t(at)]);
    regions.erase(regions.begin() + at);
    if (currentRegion >= GetRegionCount())
        currentRegion = -1;
    for (int k = 0; k < GetRegionCount(); ++k)
        treenodes::SetStateIndex(regions[size_t(k)]->node, k);
    return taken;
}

int NProgram::CountRegionsOfType(std::uint32_t type) const
{
    int n = 0;
    for (const auto& r : regions)
        n += r->Type() == type ? 1 : 0;
    return n;
}

// The region count is capped by the screen document's maximum, and a program holds at most one
// time, one clock and one temperature region; each refusal shows its own balloon.
void NProgram::AddRegion(std::uint32_t type)
{
    NEditorHost& host = file->control->host;
    if (unsigned(GetRegionCount()) >= file->document->GetMaxRegions()) {
        host.ShowBalloon(host.GetParam("NumberOfRegionHasReachedItsMaximum"));
        return;
    }
    if (type == RegionTime && CountRegionsOfType(RegionTime) > 0) {
        host.ShowBalloon(host.GetParam("OnlyAllowContainsATimeRegion"));
        return;
    }
    if (type == RegionClock && CountRegionsOfType(RegionClock) > 0) {
        host.ShowBalloon(host.GetParam("OnlyAllowContainsAClockRegion"));
        return;
    }
    if (type == RegionTemperature && CountRegionsOfType(RegionTemperature) > 0) {
        host.ShowBalloon(host.GetParam("OnlyAllowContainsATempRegion"));
        return;
    }
    regions.push_back(std::make_unique<NRegion>(this, type));
    currentRegion = GetRegionCount() - 1;
    // The new region is the current one: refresh every panel's look.
    for (auto& r : regions)
        r->panel->SetHighlight(false);
    // The new panel comes to the front and reports its page, so the window's page counter shows
    // the new region.
    NPanel* added = regions.back()->panel.get();
    added->raise();
    added->ReportPage(added->page);
}

void NProgram::ShowFrame()
{
    NEditorHost& host = file->control->host;
    if (NParamsFrames* frames = file->control->frames) {
        host.onFrameRefresh = [frames] { frames->ApplyLanguage(); };
        host.SetParamsFrame(frames->ShowProgram(*this));
    } else {
        host.onFrameRefresh = nullptr;
        host.SetParamsFrame(nullptr);
    }
    if (TG_NWindow* w = file->window) {
        w->SetProgramPanel(canvas.get());
        w->OnMoveLeft = [this] { MoveRegionLeft(); };
        w->OnMoveRight = [this] { MoveRegionRight(); };
        w->OnMoveUp = [this] { MoveRegionUp(); };
        w->OnMoveDown = [this] { MoveRegionDown(); };
        w->OnPrevPage = [this] { PrevPage(); };
        w->OnNextPage = [this] { NextPage(); };
        w->closureOwner = this;
    }
}

// k may be -1 or out of range; then no region shows its frame and every panel only loses its
// highlight.
void NProgram::SelectRegion(int k)
{
    currentRegion = k;
    // Without a current region no panel reports its page; the counter must
    // not keep the page of the region shown before.
    if (k < 0 && file->window)
        file->window->ClearPageCounter();
    for (int i = 0; i < GetRegionCount(); ++i) {
        NRegion* r = regions[size_t(i)].get();
        if (i == k) {
            r->ShowFrame();
            r->panel->SetHighlight(false);
            r->panel->raise();
        } else {
            r->panel->SetHighlight(false);
        }
    }
}

// At index 2 of 3 this swaps programs 2 and 1 and lowers currentProgram from 2 to 1. Nothing
// happens for the first program, a lone program or one not found (-1).
void NProgram::MoveUp()
{
    const int a = file->IndexOfProgram(this);
    const int n = file->GetProgramCount();
    if (n == 1 || a <= 0)
        return;
    file->SwapProgram(a, a - 1);
    file->currentProgram -= 1;
}

// Mirror of MoveUp: at index 0 of 3 it swaps 1 and 0 and raises currentProgram from 0 to 1. The
// last program, a lone one and one not found stay.
void NProgram::MoveDown()
{
    const int a = file->IndexOfProgram(this);
    const int n = file->GetProgramCount();
    if (a < 0 || a == n - 1 || n == 1)
        return;
    file->SwapProgram(a + 1, a);
    file->currentProgram += 1;
}

// All regions' rectangles go to ArrowMoveTarget with the current region's index and bounds. It
// gives the new coordinate along the arrow's axis, or false to leave the region where it is. Left
// and right set X, up and down set Y.
void NProgram::MoveRegion(int dir)
{
    NRegion* c = GetRegion(currentRegion);
    if (!c)
        return;
    std::vector<editor::LedRect> rects;
    for (const auto& r : regions)
        rects.push_back(r->Rect());
    std::int64_t target = 0;
    const auto d = editor::MoveDir(dir);
    if (!editor::ArrowMoveTarget(rects, size_t(currentRegion), c->Bounds(), d, target))
        return;
    if (d == editor::MoveDir::Left || d == editor::MoveDir::Right)
        c->SetX(target);
    else
        c->SetY(target);
}

void NProgram::MoveRegionLeft() { MoveRegion(int(editor::MoveDir::Left)); }
void NProgram::MoveRegionRight() { MoveRegion(int(editor::MoveDir::Right)); }
void NProgram::MoveRegionUp() { MoveRegion(int(editor::MoveDir::Up)); }
void NProgram::MoveRegionDown() { MoveRegion(int(editor::MoveDir::Down)); }

void NProgram::PrevPage()
{
    if (NRegion* r = GetRegion(currentRegion))
        r->panel->PrevPage();
}

void NProgram::NextPage()
{
    if (NRegion* r = GetRegion(currentRegion))
        r->panel->NextPage();
}

int NProgram::GetMaxBorderWidth() const
{
    return editor::MaxBorderWidth(file->document->width, file->document->height);
}

editor::BorderSettings NProgram::GetBorderSettings() const
{
    editor::BorderSettings s;
    s.mode = document->BorderMode;
    s.width = document->BorderWidth;
    s.magicMode = document->magic_mode;
    s.purityId = document->magic_purity_id;
    s.motleyId = document->magic_motley_id;
    s.purityColor = document->magic_purity_color;
    return s;
}

// LimitBorderWidth may narrow the border to what the screen size allows; only the width and the
// two pattern ids are then written back. With a `fitted` list the caller gathers the moved
// regions; without one, the user learns of them at once in a balloon.
void NProgram::CheckBorder(bool redraw, QStringList* fitted)
{
    editor::BorderSettings s = GetBorderSettings();
    if (editor::LimitBorderWidth(s, document->magicBorder, GetMaxBorderWidth(), file->control->borders)) {
        document->BorderWidth = s.width;
        document->magic_purity_id = s.purityId;
        document->magic_motley_id = s.motleyId;
    }
    if (redraw && IsCurrent())
        PaintBorder();
    if (fitted) {
        FitRegionsToScreen(fitted);
        return;
    }
    // Said where the user just changed the border, as an overlap it causes.
    QStringList changed;
    FitRegionsToScreen(&changed);
    if (const QString text = file->control->FittedText(*file, changed); !text.isEmpty())
        file->control->host.ShowBalloon(text);
}

// The balloon shows only when fitting created an overlap; regions that already overlapped say
// nothing more here.
void NProgram::FitRegionsToScreen(QStringList* changed)
{
    // Fitting keeps regions apart unless the screen became too small for
    // them; the user learns of that at once, not at the next send.
    const bool overlapped = HasOverlap();
    for (auto& r : regions) {
        if (r->FitToScreen() && changed)
            *changed << GetName() + QStringLiteral(" / ") + r->document->name;
    }
    if (!overlapped && HasOverlap())
        file->control->host.ShowBalloon(OverlapText());
}

// Any mode other than pattern clears the window's border. A pattern is drawn two-coloured when the
// screen document's colour is nonzero.
void NProgram::PaintBorder()
{
    TG_NWindow* w = file->window;
    if (!w)
        return;
    const editor::BorderSettings s = GetBorderSettings();
    if (s.mode != editor::kBorderModePattern) {
        w->ClearBorder();
        return;
    }
    const editor::BorderPattern p =
        editor::BuildBorderPattern(s, document->magicBorder, file->document->color != 0, file->control->borders);
    w->DrawBorder(p.planes, p.length, p.twoColor, p.width);
}

void NProgram::DrawBorder()
{
    PaintBorder();
    for (auto& r : regions)
        r->RefreshPreview();
}

// Only the current program's canvas and border are on the window, so only it is re-hosted and
// repainted. Every region's panel updates its bounds, current or not.
void NProgram::Redraw()
{
    if (IsCurrent()) {
        if (TG_NWindow* w = file->window) {
            w->SetProgramPanel(nullptr);
            w->SetProgramPanel(canvas.get());
        }
        PaintBorder();
    }
    for (auto& r : regions)
        r->panel->UpdateBounds();
}

bool NProgram::HasOverlap() const
{
    std::vector<editor::LedRect> rects;
    for (const auto& r : regions)
        rects.push_back(r->Rect());
    return editor::AnyOverlap(rects);
}

QString NProgram::OverlapText() const
{
    return GetName() + QStringLiteral(" ") + file->control->host.GetParam("ContainOverlappingRegions");
}

int NProgram::GetFontSizeCount() const { return file->GetFontSizeCount(); }

// Like NFile::CreateData, this fails with a reason when the host gives no compile services.
bool NProgram::CreateData(QString& error)
{
    const pipeline::CompileServices* services = file->control->host.CompileServices();
    if (!services) {
        error = QStringLiteral("compiler not available");
        return false;
    }
    return pipeline::CompileProgram(*document, *services, error);
}

// False when the file has no current program (-1) or another program is at that index.
bool NProgram::IsCurrent() const
{
    return file->currentProgram >= 0 && file->GetProgram(file->currentProgram) == this;
}
