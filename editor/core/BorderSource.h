// What the editor needs from the border-pattern library: pattern widths and
// lengths, and pattern data (built-in or read from a custom picture). The
// program adapts the run-time library to this; tests give a stub.
#pragma once

#include "document/NStream.h"

namespace editor {

class BorderSource {
public:
    virtual ~BorderSource() = default;
    // kind 0 purity (one plane), 1 motley (red plane then green plane).
    virtual int BorderWidth(int kind, int index) = 0;
    virtual int BorderLength(int kind, int index) = 0;
    // Appends the pattern data to `out`; returns its size in bytes.
    virtual int PatternData(int kind, int index, NStream& out) = 0;
    // The same for a custom pattern picture (BMP bytes).
    virtual int PictureWidth(const NStream& picture) = 0;
    virtual int PictureLength(const NStream& picture) = 0;
    virtual void PictureData(const NStream& picture, NStream& out) = 0;
};

} // namespace editor
