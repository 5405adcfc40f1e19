#include "family/NParamsFrameSet.h"

#include "family/NRegionFrame.h"
#include "model/NFile.h"
#include "model/NProgram.h"
#include "model/NRegion.h"

#include "NkqRegion.h"

#if __has_include("screen/TNScreenParams.h")
#include "screen/TNScreenParams.h"
#define TAVREL_HAS_SCREEN_FRAME 1
#endif
#if __has_include("program/TNProgParams.h")
#include "program/TNProgParams.h"
#define TAVREL_HAS_PROGRAM_FRAME 1
#endif
#if __has_include("text/TNTextParams.h")
#include "text/TNTextParams.h"
#define TAVREL_HAS_TEXT_FRAME 1
#endif
#if __has_include("hypertext/TNHypertextParams.h")
#include "hypertext/TNHypertextParams.h"
#define TAVREL_HAS_HYPERTEXT_FRAME 1
#endif
#if __has_include("time/TNTimeParams.h")
#include "time/TNTimeParams.h"
#define TAVREL_HAS_TIME_FRAME 1
#endif
#if __has_include("clock/TNClockParams.h")
#include "clock/TNClockParams.h"
#define TAVREL_HAS_CLOCK_FRAME 1
#endif
#if __has_include("countdown/TNCountDownParams.h")
#include "countdown/TNCountDownParams.h"
#define TAVREL_HAS_COUNTDOWN_FRAME 1
#endif
#if __has_include("temperature/TNTempParams.h")
#include "temperature/TNTempParams.h"
#define TAVREL_HAS_TEMP_FRAME 1
#endif

namespace {
int KindIndex(std::uint32_t type)
{
    return type >= RegionText && type <= RegionTemperature ? int(type - RegionText) : -1;
}
}  // namespace

template <typename Frame>
void NParamsFrameSet::CreateRegion(std::uint32_t type)
{
    regions_[std::size_t(KindIndex(type))] = new Frame(env_); // no owner: the set deletes it
}

NParamsFrameSet::NParamsFrameSet(const frames::FrameEnvironment& environment) : env_(environment)
{
#ifdef TAVREL_HAS_SCREEN_FRAME
    screen_ = new TNScreenParams(env_);
#endif
#ifdef TAVREL_HAS_PROGRAM_FRAME
    program_ = new TNProgParams(env_);
#endif
#ifdef TAVREL_HAS_TEXT_FRAME
    CreateRegion<TNTextParams>(RegionText);
#endif
#ifdef TAVREL_HAS_HYPERTEXT_FRAME
    CreateRegion<TNHypertextParams>(RegionHypertext);
#endif
#ifdef TAVREL_HAS_TIME_FRAME
    CreateRegion<TNTimeParams>(RegionTime);
#endif
#ifdef TAVREL_HAS_CLOCK_FRAME
    CreateRegion<TNClockParams>(RegionClock);
#endif
#ifdef TAVREL_HAS_COUNTDOWN_FRAME
    CreateRegion<TNCountDownParams>(RegionCountDown);
#endif
#ifdef TAVREL_HAS_TEMP_FRAME
    CreateRegion<TNTempParams>(RegionTemperature);
#endif
}

NParamsFrameSet::~NParamsFrameSet()
{
    delete screen_.data();
    delete program_.data();
    for (auto& frame : regions_)
        delete frame.data();
}

TNScreenParams* NParamsFrameSet::ScreenFrame() const
{
#ifdef TAVREL_HAS_SCREEN_FRAME
    return static_cast<TNScreenParams*>(screen_.data());
#else
    return nullptr;
#endif
}

TNProgParams* NParamsFrameSet::ProgramFrame() const
{
#ifdef TAVREL_HAS_PROGRAM_FRAME
    return static_cast<TNProgParams*>(program_.data());
#else
    return nullptr;
#endif
}

NRegionFrame* NParamsFrameSet::RegionFrame(std::uint32_t type) const
{
    const int i = KindIndex(type);
    return i < 0 ? nullptr : regions_[std::size_t(i)].data();
}

NParamsFrame* NParamsFrameSet::Remember(NParamsFrame* frame)
{
    last_ = frame;
    return frame;
}

QWidget* NParamsFrameSet::ShowScreen([[maybe_unused]] NFile& file)
{
    // What was typed belongs to the object shown so far.
    CommitPendingEdits();
#ifdef TAVREL_HAS_SCREEN_FRAME
    if (TNScreenParams* frame = ScreenFrame()) {
        frame->SetScreen(&file);
        return Remember(frame);
    }
#endif
    return Remember(nullptr);
}

void NParamsFrameSet::ReloadScreen([[maybe_unused]] NFile& file)
{
#ifdef TAVREL_HAS_SCREEN_FRAME
    if (TNScreenParams* frame = ScreenFrame(); frame && last_ == frame && frame->shown == &file)
        frame->SetScreen(&file);
#endif
}

QWidget* NParamsFrameSet::ShowProgram([[maybe_unused]] NProgram& program)
{
    CommitPendingEdits();
#ifdef TAVREL_HAS_PROGRAM_FRAME
    if (TNProgParams* frame = ProgramFrame()) {
        frame->SetProgram(&program);
        return Remember(frame);
    }
#endif
    return Remember(nullptr);
}

QWidget* NParamsFrameSet::ShowRegion(NRegion& region)
{
    CommitPendingEdits();
    NRegionFrame* frame = RegionFrame(region.Type());
    if (frame)
        frame->SetRegion(&region);
    return Remember(frame);
}

void NParamsFrameSet::ApplyLanguage()
{
    if (last_)
        last_->ApplyLanguage(0);
}

void NParamsFrameSet::SetRegionEdit(NRegion& region, Edit edit, int value)
{
    // Only the frame that shows this very region holds its edits.
    NRegionFrame* frame = RegionFrame(region.Type());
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
    NParamsFrame* frames[] = {screen_.data(), program_.data()};
    for (NParamsFrame* f : frames)
        if (f)
            f->Unbind(object);
    for (auto& f : regions_)
        if (f)
            f->Unbind(object);
}
