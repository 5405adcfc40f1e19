// The editor's view of the border-pattern library: forwards to the run-time
// binding, which loads the library on first use and answers 0 when the
// library or one of its exports is missing.
#pragma once

#include "editor/core/BorderSource.h"

class PatternLibrarySource final : public editor::BorderSource {
public:
    int BorderWidth(int kind, int index) override;
    int BorderLength(int kind, int index) override;
    int PatternData(int kind, int index, NStream& out) override;
    int PictureWidth(const NStream& picture) override;
    int PictureLength(const NStream& picture) override;
    void PictureData(const NStream& picture, NStream& out) override;
};
