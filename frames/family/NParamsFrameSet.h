// The eight parameter frames, one of each, created together in the order
// screen, program, text, hypertext, time, clock, count-down, temperature,
// without an owner: the main window's lower panel only borrows the frame it
// shows. The editor model reaches them through NParamsFrames.
//
// Each frame lives in its own folder: family/ holds what they share, and the
// set picks up every frame whose header is present:
//   screen/TNScreenParams.h       TNScreenParams      (derives NParamsFrame)
//   program/TNProgParams.h        TNProgParams        (derives NParamsFrame)
//   text/TNTextParams.h           TNTextParams        (derives NRegionFrame)
//   hypertext/TNHypertextParams.h TNHypertextParams   (derives NRegionFrame)
//   time/TNTimeParams.h           TNTimeParams        (derives NRegionFrame)
//   clock/TNClockParams.h         TNClockParams       (derives NRegionFrame)
//   countdown/TNCountDownParams.h TNCountDownParams   (derives NRegionFrame)
//   temperature/TNTempParams.h    TNTempParams        (derives NRegionFrame)
// each with a constructor (frames::FrameEnvironment&, QWidget* parent =
// nullptr). A kind without its frame shows no frame.
#pragma once

#include "frames/family/FrameEnvironment.h"
#include "editor/model/NParamsFrames.h"

#include <QPointer>

#include <array>
#include <cstdint>

class NParamsFrame;
class NRegionFrame;
class TNScreenParams;
class TNProgParams;

class NParamsFrameSet final : public NParamsFrames {
public:
    // The environment is copied and lives as long as the set.
    explicit NParamsFrameSet(const frames::FrameEnvironment& environment);
    // Destroys the frames that are still alive (a frame left inside a
    // window that was destroyed first has gone with it).
    ~NParamsFrameSet() override;
    NParamsFrameSet(const NParamsFrameSet&) = delete;
    NParamsFrameSet& operator=(const NParamsFrameSet&) = delete;

    QWidget* ShowScreen(NFile& file) override;
    void ReloadScreen(NFile& file) override;
    QWidget* ShowProgram(NProgram& program) override;
    QWidget* ShowRegion(NRegion& region) override;
    void ApplyLanguage() override;
    void SetRegionEdit(NRegion& region, Edit edit, int value) override;
    void Unbind(const void* object) override;
    void CommitPendingEdits() override;

    TNScreenParams* ScreenFrame() const;
    TNProgParams* ProgramFrame() const;
    // The frame of a region kind ('0' to '5'); null for other kinds and for
    // kinds whose frame is not part of the program.
    NRegionFrame* RegionFrame(std::uint32_t type) const;
    // The frame handed out last; null before the first.
    NParamsFrame* LastShown() const { return last_; }
    frames::FrameEnvironment& Environment() { return env_; }

private:
    template <typename Frame>
    void CreateRegion(std::uint32_t type);
    NParamsFrame* Remember(NParamsFrame* frame);

    frames::FrameEnvironment env_;
    QPointer<NParamsFrame> screen_;
    QPointer<NParamsFrame> program_;
    std::array<QPointer<NRegionFrame>, 6> regions_;
    QPointer<NParamsFrame> last_;
};
