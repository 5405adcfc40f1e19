// Editor-model tests: adding a screen of a chosen model and size to the
// editor and making it the current one. Users link the editor model.
#pragma once

#include "editor/model/NControl.h"
#include "editor/model/NFile.h"

#include "document/NkqFile.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace testsupport {

// A new screen in `control` with the given size and controller model, selected.
inline NFile* NewSelectedScreen(NControl& control, std::uint32_t width, std::uint32_t height, std::uint32_t type)
{
    EXPECT_TRUE(control.NewFile());
    NFile* f = control.files.back().get();
    f->document->type = type;
    f->document->width = width;
    f->document->height = height;
    f->Refresh();
    control.SelectFile(control.GetFileCount() - 1);
    return f;
}

}  // namespace testsupport
