// The program border rules of the editor: bringing a pattern border back
// within the screen's limit, and assembling the planes that the screen
// window draws along its edges.
#pragma once

#include "editor/core/BorderSource.h"
#include "editor/core/LedPictures.h"

#include <cstdint>

namespace editor {

inline constexpr std::uint32_t kBorderModePattern = 2;

// The border fields of a program document that the rules read and change.
struct BorderSettings {
    std::uint32_t mode = 0;       // BorderMode
    std::uint8_t width = 0;       // BorderWidth
    std::uint8_t magicMode = 0;   // 0 purity, 1 motley, 2 custom picture
    std::uint8_t purityId = 0;
    std::uint8_t motleyId = 0;
    std::uint8_t purityColor = 1; // bit 0 red, bit 1 green
};

// When a pattern border is wider than `maxWidth`, patterns that are too wide
// fall back to pattern 0 (a custom picture that is too wide is cleared) and
// the width becomes that of the pattern in use. Returns true when anything
// changed.
bool LimitBorderWidth(BorderSettings& s, NStream& customPicture, int maxWidth, BorderSource& lib);

// Planes to draw for a pattern border (red rows, then green rows); a purity
// pattern is split into red and green planes by its colour bits. Returns an
// empty pattern when the border is not a pattern border.
BorderPattern BuildBorderPattern(const BorderSettings& s, const NStream& customPicture,
                                 bool twoColor, BorderSource& lib);

} // namespace editor
