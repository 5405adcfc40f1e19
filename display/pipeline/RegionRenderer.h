// What the compiler asks of the renderers: the frames of one region, by
// kind. Each call renders and returns the frames at once, so the shared
// renderer is held only for the call.
#pragma once

#include <QByteArray>
#include <QString>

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
    // Frames of a text region's content (pages or move strip).
    virtual QByteArray Text(const NkqRegion& region) = 0;
    // Frames of hypertext item `index`. Throws when the file exists but
    // cannot be read.
    virtual ItemFrames Item(const NkqRegion& region, int index) = 0;
    // The single background frame of each dial kind, without the parts the
    // controller draws itself (hands, count, value).
    virtual QByteArray ClockDial(const NkqRegion& region) = 0;
    virtual QByteArray CountDownBackground(const NkqRegion& region) = 0;
    virtual QByteArray TemperatureBackground(const NkqRegion& region) = 0;
};

} // namespace pipeline
