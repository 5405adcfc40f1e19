// What the compiler asks of the renderers: the frames of one region, by
// kind. Each call renders and returns the frames at once, so the shared
// renderer is held only for the call.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class NkqRegion;

namespace pipeline {

struct ItemFrames {
    int count = 0;        // frames; 0 for a file kind that is not rendered, -1 when the file is missing
    QByteArray frames;    // exactly `count` frames back to back
    QString error;        // names the file when count is -1
};

class IRegionRenderer {
public:
    virtual ~IRegionRenderer() = default;
    // Frames of a text region's content (pages or move strip). Frames that
    // would take more than `room` bytes are refused by their count, before
    // any is drawn (display::RenderError, overRoom), as are more pages than
    // a text may give (tooManyFrames).
    virtual QByteArray Text(const NkqRegion& region, std::uint64_t room) = 0;
    // Frames of hypertext item `index`, bounded by `room` as Text is. Throws
    // when the file exists but cannot be read. A count over what an item
    // may give comes back with no frames.
    virtual ItemFrames Item(const NkqRegion& region, int index, std::uint64_t room) = 0;
    // The single background frame of each dial kind, without the parts the
    // controller draws itself (hands, count, value).
    virtual QByteArray ClockDial(const NkqRegion& region) = 0;
    virtual QByteArray CountDownBackground(const NkqRegion& region) = 0;
    virtual QByteArray TemperatureBackground(const NkqRegion& region) = 0;
};

} // namespace pipeline
