// Plays one region of a preview run into the screen planes, as the
// controller does: text and hypertext pages come in with their display
// effect, stay for the dwell time and leave with the clear effect; time,
// clock, count-down and temperature regions are redrawn live each pass, a
// pass each time what they show can change.
//
// The player has no thread of its own: Pass() runs one turn of the loop and
// says how long to pause before the next (the region thread adds its 1 ms
// and waits so that a stop ends the pause). Tests drive it directly.
#pragma once

#include "display/preview/LiveRegions.h"
#include "display/preview/PreviewTypes.h"
#include "display/preview/RegionFrames.h"
#include "display/preview/ScreenPlanes.h"

#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <random>

namespace preview {

class RegionPlayer {
public:
    // Reads the region block at `offset` of the program block (40-byte head,
    // then the region's data, copied). A block that is cut short, a region
    // that does not lie within the screen, or an unknown kind gives a player
    // that has ended before it began.
    RegionPlayer(const PreviewParams& params, std::uint32_t offset, ScreenPlanes& planes,
                 PreviewClock clock = SystemClock(), std::uint32_t seed = std::random_device{}());

    // Sets the play up; called once before the first Pass.
    void Start();
    // One turn of the loop; returns the pause that follows it. A live
    // region pauses until what it shows can next change.
    std::chrono::milliseconds Pass();
    // True once the data ran out where a head or frame was expected; the
    // region keeps what it showed.
    bool Ended() const { return ended_; }

    char Kind() const { return kind_; }
    int X() const { return x_; }
    int Y() const { return y_; }
    int DisplayEffect() const { return dispEffect_; }
    int ClearEffect() const { return clearEffect_; }
    int FrameLength() const { return frames_.FrameBytes() * (twoColor_ ? 2 : 1); }
    const RegionFrames& Frames() const { return frames_; }
    qsizetype Position() const { return pos_; }

private:
    bool ReadRegionBlock(const QByteArray& program, std::uint32_t offset);
    bool NextFrame();
    bool PrevFrame();
    bool LoadFrameAt(qsizetype pos);
    // Reads the next hypertext item head; false when the data ran out.
    bool ReadItemHead();
    void ItemStart();
    void CopyToPlanes();
    int Draw(int lo, int hi);
    std::chrono::milliseconds LivePass();

    ScreenPlanes& planes_;
    PreviewClock clock_;
    std::mt19937 random_;
    bool twoColor_ = false;
    bool ended_ = false;

    char kind_ = 0;
    int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
    int dispEffect_ = 0, clearEffect_ = 0;
    int dispSpeed_ = 0, clearSpeed_ = 0;
    int dwell_ = 0;
    QByteArray data_;
    qsizetype pos_ = 0;
    qsizetype itemStart_ = 0;
    qsizetype itemEnd_ = 0;
    RegionFrames frames_;

    // Page sequencing.
    bool dispRandom_ = false, clearRandom_ = false;
    int nDisp_ = 0, nClear_ = 0;
    int i_ = 0, j_ = 0;
    int k_ = 0, itemFrames_ = 0;

    // Live kinds.
    std::array<std::uint8_t, 20> liveHead_{};
    TimeLayout timeLayout_;
    int timeLayoutDay_ = -1;
    ClockFace clock3_;
    CountHead count_;
    TempHead temp_;
};

} // namespace preview
