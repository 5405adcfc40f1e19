/*
 * Implements IRegionRenderer by driving the shared NDispData and the dial renderers for each
 * region. Each method converts the region, takes the renderer lock, bounds output by room where it
 * is given, renders, and copies the frames out through Frames, which checks their byte count. Text
 * and the dial methods throw CompileError on a mismatch, while Item reports failures in
 * ItemFrames.
 */
#include "display/pipeline/DispDataRenderer.h"

#include "display/dials/ClockDial.h"
#include "display/dials/CountDown.h"
#include "display/pipeline/ScreenCompiler.h"

#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"

#include <algorithm>
#include <climits>

namespace pipeline {
namespace {

std::int32_t Signed(std::uint32_t v)
{
    // Unsigned fields above INT32_MAX are clamped rather than wrapped: 0xFFFFFFFF becomes
    // 2147483647.
    return std::int32_t(std::min<std::uint32_t>(v, INT32_MAX));
}

// The frames of the last render (a shallow copy of the output stream),
// checked against the frame count the render reported: an image whose heads
// disagree with its frames would play garbage.
QByteArray Frames(const display::NDispData& disp, int count, const QString& what)
{
    const QByteArray frames = disp.OutStream().Bytes();
    // For example, 3 frames of 512 bytes must be exactly 1536 bytes; a negative count also throws.
    if (count < 0 || frames.size() != qsizetype(count) * disp.FrameSize())
        throw CompileError(QStringLiteral("%1: the renderer gave %2 bytes for %3 frames of %4 bytes.")
                               .arg(what).arg(frames.size()).arg(count).arg(disp.FrameSize()));
    return frames;
}

} // namespace

bool IsTwoColorScreen(const NkqRegion& region)
{
    // A missing program or file counts as a single-colour screen.
    return region.program && region.program->file && region.program->file->color != 0;
}

display::RenderRegion RenderRegionOf(const NkqRegion& region)
{
    display::RenderRegion r;
    r.x = Signed(region.RegionX);
    r.y = Signed(region.RegionY);
    r.width = Signed(region.RegionW);
    r.height = Signed(region.RegionH);
    r.vAlign = Signed(region.VAlign);
    r.dispEffect = Signed(region.DispEffect);
    r.twoColor = IsTwoColorScreen(region);
    return r;
}

DispDataRenderer::DispDataRenderer(display::NDispData& disp, dials::Clock clock)
    : disp_(disp), clock_(std::move(clock))
{
}

QByteArray DispDataRenderer::Text(const NkqRegion& region, std::uint64_t room)
{
    const display::RenderRegion r = RenderRegionOf(region);
    auto lock = disp_.Lock();
    // Declared after the lock, the room bound is destroyed first, so it is lifted while the lock
    // is still held.
    const display::NDispData::RoomScope bound(disp_, room);
    const int count = disp_.RenderText(region.content, &r);
    return Frames(disp_, count, region.name);
}

ItemFrames DispDataRenderer::Item(const NkqRegion& region, int index, std::uint64_t room)
{
    const NKQITEM* item = region.GetItem(index);
    // An index with no item gives an empty result without touching the renderer.
    if (!item)
        return {};
    const display::RenderRegion r = RenderRegionOf(region);
    auto lock = disp_.Lock();
    const display::NDispData::RoomScope bound(disp_, room);
    ItemFrames result;
    result.count = disp_.RenderItem(r, display::RenderItemSpec{item->text, item->dispEffect, item->valign});
    // A count of 0 yields no frames and no error; only a positive allowed count reads frames.
    if (result.count < 0)
        result.error = disp_.LastError();
    else if (!display::NDispData::FramesAllowed(result.count))
        result.error = disp_.LastError();   // refused by its count: nothing was drawn
    else if (result.count > 0)
        result.frames = Frames(disp_, result.count, item->text);
    return result;
}

QByteArray DispDataRenderer::ClockDial(const NkqRegion& region)
{
    const dials::DialRegion dial = dials::DialRegionOf(region, IsTwoColorScreen(region));
    auto lock = disp_.Lock();
    // The stored clock is passed on, so time-dependent drawing uses the clock given to the
    // constructor.
    const int count = dials::RenderClock(disp_, dial, nullptr, false, clock_);
    return Frames(disp_, count, region.name);
}

QByteArray DispDataRenderer::CountDownBackground(const NkqRegion& region)
{
    const dials::DialRegion dial = dials::DialRegionOf(region, IsTwoColorScreen(region));
    auto lock = disp_.Lock();
    const int count = dials::RenderCountDown(disp_, dial, nullptr, false, clock_);
    return Frames(disp_, count, region.name);
}

QByteArray DispDataRenderer::TemperatureBackground(const NkqRegion& region)
{
    const dials::DialRegion dial = dials::DialRegionOf(region, IsTwoColorScreen(region));
    auto lock = disp_.Lock();
    // The temperature background is drawn without a clock.
    const int count = dials::RenderTemperature(disp_, dial, nullptr, false);
    return Frames(disp_, count, region.name);
}

} // namespace pipeline
