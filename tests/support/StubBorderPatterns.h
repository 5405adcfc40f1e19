// A border-pattern library stand-in for frame tests: one pattern of width 1
// and length 8 in every style, so border choices work without the real one.
#pragma once

#include "editor/core/BorderSource.h"
#include "frames/family/FrameEnvironment.h"

#include "document/NStream.h"

#include <QImage>

namespace testsupport {

class StubBorderPatterns : public editor::BorderSource, public frames::BorderPatterns {
public:
    int BorderWidth(int, int) override { return 1; }
    int BorderLength(int, int) override { return 8; }
    int PatternData(int, int, NStream& out) override
    {
        out.WriteByte(0x80);
        return 1;
    }
    int PictureWidth(const NStream&) override { return 0; }
    int PictureLength(const NStream&) override { return 0; }
    void PictureData(const NStream&, NStream&) override {}
    int Count(int) override { return 1; }
    int Width(int, int) override { return 1; }
    int Length(int, int) override { return 8; }
    QImage Bitmap(int, int) override { return QImage(8, 1, QImage::Format_RGB32); }
};

}  // namespace testsupport
