/*
 * Plays one region of a preview. The constructor reads the region head and copies the region's
 * data, Start sets play up for the region's kind, and each Pass does one step. Text ('0') and
 * hypertext ('1') regions load a frame into the incoming buffer, run the display effect's steps
 * (i_ up to nDisp_), then the clear effect's steps (j_ up to nClear_), and copy the shown frame
 * into the screen planes after each step. Kinds '2' to '5' go through LivePass, which redraws from
 * the clock. A read that finds no head or frame where one is expected ends the player.
 */
#include "display/preview/RegionPlayer.h"

#include "display/preview/Effects.h"

#include <algorithm>
#include <cstring>

namespace preview {
namespace {

// Moving right or down plays the frames from last to first, so pos_ walks backwards through the
// data.
bool Reversed(int effect) { return effect == kMoveRight || effect == kMoveDown; }
// Effects from kMoveLeft to kMoveDown scroll one page straight into the next, so a region or item
// using one gets no clear effect.
bool Continuous(int effect) { return effect >= kMoveLeft && effect <= kMoveDown; }

constexpr int kRegionHeadSize = 40;
constexpr int kItemHeadSize = 20;
constexpr int kLiveHeadSize = 20;

// Big-endian reads with no bounds check, so callers check sizes first; U16 over the bytes 0x01
// 0x02 gives 0x0102 = 258.
int U8(const QByteArray& b, qsizetype i) { return std::uint8_t(b[i]); }
int U16(const QByteArray& b, qsizetype i) { return U8(b, i) << 8 | U8(b, i + 1); }
std::uint32_t U32(const QByteArray& b, qsizetype i) { return std::uint32_t(U16(b, i)) << 16 | std::uint32_t(U16(b, i + 2)); }

} // namespace

RegionPlayer::RegionPlayer(const PreviewParams& params, std::uint32_t offset, ScreenPlanes& planes,
                           PreviewClock clock, std::uint32_t seed)
    : planes_(planes), clock_(std::move(clock)), random_(seed), twoColor_(params.twoColor != 0)
{
    // An empty clock is replaced by the system clock, so LivePass can call clock_() without a
    // check.
    if (!clock_)
        clock_ = SystemClock();
    ended_ = !ReadRegionBlock(params.program, offset);
    if (!ended_) {
        // With x_ 56 and w_ 8 on a 64-wide screen, 64 <= 64 passes; with x_ 60, 68 > 64 ends the
        // player before it starts.
        const bool inside = w_ > 0 && h_ > 0 && std::int64_t(x_) + w_ <= std::int64_t(params.width) &&
                            std::int64_t(y_) + h_ <= std::int64_t(params.height);
        const bool known = kind_ >= '0' && kind_ <= '5';
        ended_ = !inside || !known;
    }
    // An ended player keeps default frames of zero size, and LoadFrameAt refuses any load into
    // them.
    if (!ended_)
        frames_ = RegionFrames(x_, w_, h_, twoColor_);
}

bool RegionPlayer::ReadRegionBlock(const QByteArray& program, std::uint32_t offset)
{
    // The whole 40-byte head must lie inside the program, or no field is read.
    if (qsizetype(offset) + kRegionHeadSize > program.size())
        return false;
    const qsizetype o = qsizetype(offset);
    kind_ = char(U8(program, o + 1));
    x_ = U16(program, o + 2);
    y_ = U16(program, o + 4);
    w_ = U16(program, o + 6);
    h_ = U16(program, o + 8);
    dispEffect_ = U8(program, o + 11);
    dispSpeed_ = U16(program, o + 12);
    clearEffect_ = U8(program, o + 14);
    clearSpeed_ = U16(program, o + 15);
    dwell_ = U8(program, o + 31);
    // The declared data size (bytes 32 to 35) is clipped to what the program holds: a size of 1000
    // with only 600 bytes after the head copies 600.
    const qsizetype size = qsizetype(U32(program, o + 32));
    const qsizetype start = o + kRegionHeadSize;
    data_ = program.mid(start, std::min(size, program.size() - start));
    // The item range covers all the data here; ReadItemHead narrows it for hypertext.
    pos_ = 0;
    itemStart_ = 0;
    itemEnd_ = data_.size();
    return true;
}

void RegionPlayer::Start()
{
    if (ended_)
        return;
    // A zero speed from the region head becomes 1 ms.
    dispSpeed_ = std::max(dispSpeed_, 1);
    clearSpeed_ = std::max(clearSpeed_, 1);
    switch (kind_) {
    case '0':
        if (Continuous(dispEffect_))
            clearEffect_ = kEffectNone;
        // A reversed text region starts at the last frame: with 256 bytes of data and 64-byte
        // frames, pos_ is 192.
        if (Reversed(dispEffect_))
            pos_ = std::max<qsizetype>(data_.size() - FrameLength(), 0);
        ItemStart();
        break;
    // Hypertext reads its first item head on the first Pass.
    case '1':
        break;
    default:
        // Each live kind needs its 20-byte head, kept in liveHead_ for LivePass.
        if (data_.size() < kLiveHeadSize) {
            ended_ = true;
            return;
        }
        std::memcpy(liveHead_.data(), data_.constData(), kLiveHeadSize);
        if (kind_ == '3')
            clock3_ = ReadClockHead(liveHead_, w_, h_, twoColor_);
        else if (kind_ == '4')
            count_ = ReadCountHead(liveHead_, twoColor_);
        else if (kind_ == '5')
            temp_ = ReadTempHead(liveHead_, twoColor_);
        // Kind '2' draws only from the clock; kinds '3' to '5' load one frame from the data after
        // the head into the incoming buffer.
        if (kind_ != '2') {
            pos_ = kLiveHeadSize;
            if (!NextFrame())
                ended_ = true;
        }
        break;
    }
}

// Setting i_ and j_ to their step counts marks both effects as finished, so the next Pass loads a
// page first.
void RegionPlayer::ItemStart()
{
    dispRandom_ = dispEffect_ == kEffectRandom;
    clearRandom_ = clearEffect_ == kEffectRandom;
    nDisp_ = StepCount(dispEffect_, w_, h_);
    nClear_ = StepCount(clearEffect_, w_, h_);
    i_ = nDisp_;
    j_ = nClear_;
    k_ = 0;
}

bool RegionPlayer::LoadFrameAt(qsizetype pos)
{
    const int n = frames_.FrameBytes();
    // The whole frame must lie inside the data; a zero frame size always refuses.
    if (n <= 0 || pos < 0 || pos + FrameLength() > data_.size())
        return false;
    std::memcpy(frames_.Red(Buf::Incoming).data(), data_.constData() + pos, std::size_t(n));
    // In the data the green plane follows the red plane, and only on two-colour screens.
    if (twoColor_)
        std::memcpy(frames_.Green(Buf::Incoming).data(), data_.constData() + pos + n, std::size_t(n));
    return true;
}

bool RegionPlayer::NextFrame()
{
    if (!LoadFrameAt(pos_))
        return false;
    pos_ += FrameLength();
    // At the item end a text region wraps to the data's start and a clock region to just after its
    // head; hypertext stays at itemEnd_, where the next item head begins.
    if (pos_ >= itemEnd_) {
        if (kind_ == '0')
            pos_ = 0;
        else if (kind_ == '3')
            pos_ = kLiveHeadSize;
    }
    return true;
}

bool RegionPlayer::PrevFrame()
{
    if (!LoadFrameAt(pos_))
        return false;
    // Before the item's first frame, PrevFrame wraps to its last: itemStart_ 20 and three 64-byte
    // frames give itemEnd_ 212 and pos_ 148.
    if (pos_ <= itemStart_)
        pos_ = std::max(itemStart_, itemEnd_ - FrameLength());
    else
        pos_ -= FrameLength();
    return true;
}

bool RegionPlayer::ReadItemHead()
{
    // dispEffect_ is still the previous item's here; if it walked backwards, the next head lies at
    // that item's end. On the first call itemEnd_ is the data's size, so pos_ wraps to 0 below.
    if (Reversed(dispEffect_))
        pos_ = itemEnd_;
    // After the last item, play wraps to the first item head.
    if (pos_ >= data_.size())
        pos_ = 0;
    if (pos_ + kItemHeadSize > data_.size())
        return false;
    const qsizetype h = pos_;
    dispEffect_ = U8(data_, h);
    clearEffect_ = U8(data_, h + 1);
    dispSpeed_ = U16(data_, h + 2);
    clearSpeed_ = U16(data_, h + 4);
    dwell_ = U8(data_, h + 6);
    itemFrames_ = U16(data_, h + 7);
    if (U8(data_, h + 9) != 0) {   // an animation: its frames one after another
        dispEffect_ = 0;
        clearEffect_ = kEffectNone;
        dwell_ = 0;
    }
    if (Continuous(dispEffect_))
        clearEffect_ = kEffectNone;
    pos_ += kItemHeadSize;
    itemStart_ = pos_;
    // Three frames of 64 bytes after a head ending at 20 give itemEnd_ 212.
    itemEnd_ = pos_ + qsizetype(itemFrames_) * FrameLength();
    // A reversed item starts at its last frame; an item without frames keeps pos_ just after its
    // head.
    if (Reversed(dispEffect_) && itemFrames_ > 0)
        pos_ = itemEnd_ - FrameLength();
    return true;
}

int RegionPlayer::Draw(int lo, int hi)
{
    // Both bounds are inclusive; draws come from the seeded generator, so a fixed seed repeats the
    // same effects.
    return std::uniform_int_distribution<int>(lo, hi)(random_);
}

void RegionPlayer::CopyToPlanes()
{
    planes_.CopyRegion(frames_.Red(Buf::Shown), frames_.Green(Buf::Shown), twoColor_, frames_.RowBytes(),
                       frames_.BitOffset(), x_, y_, w_, h_);
}

std::chrono::milliseconds RegionPlayer::LivePass()
{
    using std::chrono::milliseconds;
    const QDateTime now = clock_();
    // What a live region shows changes on a whole second at the soonest:
    // it sleeps until its value can next change, a minute at the longest so
    // that a change of the system clock shows soon.
    const int msec = now.time().msec();
    const milliseconds toSecond(1000 - msec);
    // At 12:00:45.300, toSecond is 700 ms and toMinute is 15 × 1000 − 300 = 14700 ms.
    const milliseconds toMinute((60 - now.time().second()) * 1000 - msec);
    milliseconds pause = toMinute;
    switch (kind_) {
    case '2': {
        // Qt numbers the weekdays 1 (Monday) to 7 (Sunday), so Sunday becomes 0; timeLayoutDay_
        // starts at −1, so the first pass always lays the time out.
        const int day = now.date().dayOfWeek() % 7;
        if (day != timeLayoutDay_) {
            // A new day may change the width of a weekday name: lay out anew
            // and drop what the old layout drew.
            timeLayout_ = LayoutTime(liveHead_, w_, h_, twoColor_, day);
            timeLayoutDay_ = day;
            frames_.ClearShown();
        }
        DrawTime(frames_, timeLayout_, now);
        if (ShowsSeconds(timeLayout_))
            pause = toSecond;
        break;
    }
    case '3':
        DrawClock(frames_, clock3_, now.time());
        pause = toSecond;
        break;
    case '4': {
        const long long seconds = LocalSeconds(now);
        DrawCount(frames_, count_, seconds);
        // The pause ends at the count's next change or the next minute, whichever comes first.
        pause = std::min(toMinute, milliseconds(SecondsToCountChange(count_, seconds, 60) * 1000 - msec));
        break;
    }
    // The temperature keeps the pause to the next minute.
    case '5': DrawTemperature(frames_, temp_); break;
    default: break;
    }
    CopyToPlanes();
    return pause;
}

std::chrono::milliseconds RegionPlayer::Pass()
{
    using std::chrono::milliseconds;
    if (ended_)
        return milliseconds(0);
    if (kind_ != '0' && kind_ != '1')
        return LivePass();

    // Both effects have run all their steps.
    const bool idle = i_ >= nDisp_ && j_ >= nClear_;
    // Once a hypertext item has shown all its pages, the next item head is read before any page.
    if (kind_ == '1' && idle && k_ >= itemFrames_) {
        if (!ReadItemHead()) {
            ended_ = true;
            return milliseconds(0);
        }
        ItemStart();
    }
    // An item without frames shows no page; the next pass takes the next item.
    if (i_ >= nDisp_ && j_ >= nClear_ && (kind_ == '0' || k_ < itemFrames_)) {
        // Running out of frames ends the player, and the region keeps what it showed.
        if (!(Reversed(dispEffect_) ? PrevFrame() : NextFrame())) {
            ended_ = true;
            return milliseconds(0);
        }
        // A random effect is drawn anew for each page.
        if (dispRandom_) {
            dispEffect_ = Draw(0, kLastDisplayEffect);
            nDisp_ = StepCount(dispEffect_, w_, h_);
        }
        if (clearRandom_) {
            clearEffect_ = Draw(0, kLastClearEffect);
            nClear_ = StepCount(clearEffect_, w_, h_);
        }
        i_ = 0;
        j_ = 0;
        if (kind_ == '1')
            ++k_;
    }
    if (i_ < nDisp_) {
        RunStep(dispEffect_, i_, frames_);
        ++i_;
        CopyToPlanes();
        // The last display step adds the dwell: a speed of 30 and a dwell of 2 give 2030 ms.
        return milliseconds(dispSpeed_ + (i_ == nDisp_ ? dwell_ * 1000 : 0));
    }
    if (j_ < nClear_) {
        // The incoming frame is cleared before the first clear step, so the clear steps bring in
        // an empty frame.
        if (j_ == 0)
            frames_.ClearIncoming();
        RunStep(clearEffect_, j_, frames_);
        ++j_;
        CopyToPlanes();
        return milliseconds(clearSpeed_);
    }
    // Reached when neither effect has steps left, such as for an item without frames.
    return milliseconds(0);
}

} // namespace preview
