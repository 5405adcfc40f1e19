// The page records handed to the page editor: a ".hf" page file or a
// region's content stream, with the page's vertical alignment (0 top,
// 1 bottom, 2 centre) and whether the page is single-line. The caller fills
// all three fields and reads them back after the editor has closed.
#pragma once

#include <QString>

#include <cstdint>

class NStream;

struct NFileEdit {
    QString fileName; // full path; empty for a page not saved yet
    std::int32_t valign = 0;
    std::uint8_t singleLine = 0;
};

struct NStreamEdit {
    NStream* stream = nullptr;
    std::int32_t valign = 0;
    std::uint8_t singleLine = 0;
};
