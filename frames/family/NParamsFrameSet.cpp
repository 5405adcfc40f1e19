/*
 * Creates one frame of each kind and passes the editor model's show, reload, edit, unbind and
 * commit requests to the matching frame. Screen and program frames are held directly, and region
 * frames sit in an array indexed by region type minus RegionText. Each Show call first commits
 * pending geometry edits, so typed numbers reach the object shown so far, then loads the new
 * object and records the frame handed out, which is the one ApplyLanguage re-captions. Fields are
 * QPointers that turn null when a frame is destroyed elsewhere, so each access checks them.
 */
#include "frames/family/NParamsFrameSet.h"

#include "frames/family/NRegionFrame.h"
#include "editor/model/NFile.h"
#include "editor/model/NProgram.h"
#include "editor/model/NRegion.h"

#include "document/NkqRegion.h"

#include "frames/screen/TNScreenParams.h"
#include "frames/program/TNProgParams.h"
#include "frames/text/TNTextParams.h"
#include "frames/hypertext/TNHypertextParams.h"
#include "frames/time/TNTimeParams.h"
#include "frames/clock/TNClockParams.h"
#include "frames/countdown/TNCountDownParams.h"
#include "frames/temperature/TNTempParams.h"

namespace {
// Maps RegionText to 0 through RegionTemperature to 5; any other type gives -1.
int KindIndex(std::uint32_t type)
{
    return type >= RegionText && type <= RegionTemperature ? int(type - RegionText) : -1;
}
}  // namespace

template <typename Frame>
void NParamsFrameSet::CreateRegion(std::uint32_t type)
{
    // The constructor passes only the six region kinds, so the index is always in 0..5 here.
    regions_[std::size_t(KindIndex(type))] = new Frame(env_); // no owner: the set deletes it
}

// The creation order gives the region array its layout: text, hypertext, time, clock, count-down,
// temperature.
NParamsFrameSet::NParamsFrameSet(const frames::FrameEnvironment& environment) : env_(environment)
{
    screen_ = new TNScreenParams(env_);
    program_ = new TNProgParams(env_);
    CreateRegion<TNTextParams>(RegionText);
    CreateRegion<TNHypertextParams>(RegionHypertext);
    CreateRegion<TNTimeParams>(RegionTime);
    CreateRegion<TNClockParams>(RegionClock);
    CreateRegion<TNCountDownParams>(RegionCountDown);
    CreateRegion<TNTempParams>(RegionTemperature);
}

NParamsFrameSet::~NParamsFrameSet()
{
    // data() is null for a frame already destroyed with its window, and deleting null does
    // nothing.
    delete screen_.data();
    delete program_.data();
    for (auto& frame : regions_)
        delete frame.data();
}

TNScreenParams* NParamsFrameSet::ScreenFrame() const
{
    // The cast holds because screen_ is only ever set to a TNScreenParams.
    return static_cast<TNScreenParams*>(screen_.data());
}

TNProgParams* NParamsFrameSet::ProgramFrame() const
{
    return static_cast<TNProgParams*>(program_.data());
}

NRegionFrame* NParamsFrameSet::RegionFrame(std::uint32_t type) const
{
    const int i = KindIndex(type);
    // Types outside the six kinds give null rather than indexing the array.
    return i < 0 ? nullptr : regions_[std::size_t(i)].data();
}

// A null frame is recorded too, so after showing a kind with no frame LastShown is null and
// ApplyLanguage does nothing.
NParamsFrame* NParamsFrameSet::Remember(NParamsFrame* frame)
{
    last_ = frame;
    return frame;
}

QWidget* NParamsFrameSet::ShowScreen(NFile& file)
{
    // What was typed belongs to the object shown so far.
    CommitPendingEdits();
    if (TNScreenParams* frame = ScreenFrame()) {
        frame->SetScreen(&file);
        return Remember(frame);
    }
    return Remember(nullptr);
}

void NParamsFrameSet::ReloadScreen(NFile& file)
{
    // Reloads only while the screen frame is the one on display and shows this same file;
    // otherwise nothing is filled, and the next ShowScreen loads it anyway.
    if (TNScreenParams* frame = ScreenFrame(); frame && last_ == frame && frame->shown == &file)
        frame->SetScreen(&file);
}

QWidget* NParamsFrameSet::ShowProgram(NProgram& program)
{
    CommitPendingEdits();
    if (TNProgParams* frame = ProgramFrame()) {
        frame->SetProgram(&program);
        return Remember(frame);
    }
    return Remember(nullptr);
}

QWidget* NParamsFrameSet::ShowRegion(NRegion& region)
{
    CommitPendingEdits();
    // A region whose kind has no frame is handed out as null.
    NRegionFrame* frame = RegionFrame(region.Type());
    if (frame)
        frame->SetRegion(&region);
    return Remember(frame);
}

void NParamsFrameSet::ApplyLanguage()
{
    // Only the frame handed out last is re-captioned here.
    if (last_)
        last_->ApplyLanguage(0);
}

void NParamsFrameSet::SetRegionEdit(NRegion& region, Edit edit, int value)
{
    // Only the frame that shows this very region holds its edits.
    NRegionFrame* frame = RegionFrame(region.Type());
    // A frame showing another region of the same kind is left alone, so its edits are not
    // overwritten.
    if (frame && frame->shown == &region)
        frame->SetGeometryEdit(edit, value);
}

void NParamsFrameSet::CommitPendingEdits()
{
    // Only region frames hold edits that wait for confirmation.
    for (auto& f : regions_)
        if (f)
            f->CommitPendingEdits();
}

void NParamsFrameSet::Unbind(const void* object)
{
    // Screen and program frames are asked too, since the object going may be the screen or program
    // they show.
    NParamsFrame* frames[] = {screen_.data(), program_.data()};
    for (NParamsFrame* f : frames)
        if (f)
            f->Unbind(object);
    for (auto& f : regions_)
        if (f)
            f->Unbind(object);
}
