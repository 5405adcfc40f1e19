// Border data of a program with a pattern border: the red plane, then the
// green plane, each BorderWidth rows of ceil(length / 8) bytes, as the
// pattern library delivers them.
#pragma once

#include <QString>

#include <cstdint>

class NStream;

class NLanguage;

namespace pipeline {

inline constexpr std::uint32_t kPatternBorder = 2;   // BorderMode of a pattern border
inline constexpr std::uint8_t kCustomPattern = 2;    // magic_mode of the program's own picture

// The two calls of the border-pattern library that compiling needs.
class IBorderPatternSource {
public:
    virtual ~IBorderPatternSource() = default;
    // Writes the built-in pattern's data into `out` and returns its size in
    // bytes (one plane for kind 0, two planes for kind 1); negative when the
    // library is not available, with the reason in `error`.
    virtual int MagicData(int kind, int index, NStream& out, QString& error) = 0;
    // Writes both planes of a custom pattern picture into `out`; false when
    // the library is not available, with the reason in `error`.
    virtual bool MagicDataFromBmp(NStream& picture, NStream& out, QString& error) = 0;
};

// The program fields that decide the border data.
struct BorderSettings {
    std::uint32_t borderMode = 0;
    std::uint8_t magicMode = 0;
    std::uint8_t purityId = 0;
    std::uint8_t purityColor = 1;   // bit 0 red, bit 1 green
    std::uint8_t motleyId = 0;
    std::uint8_t borderWidth = 0;   // rows of each plane
    std::uint8_t length = 0;        // LEDs along a side: ceil(length / 8) bytes a row
};

// Bytes of the red and green planes together: 2 * width * ceil(length / 8).
int BorderDataSize(const BorderSettings& border);

// Refills `out` (cleared first, left at its end). `picture` is the custom
// pattern picture, read only for magic mode 2. Returns false with a reason,
// and `out` empty, when the library fails or its data does not have the
// size the program's border width and pattern length announce (players
// find the green plane by that size). The reason is in `language`'s texts
// (English without one).
bool BuildBorderData(const BorderSettings& border, IBorderPatternSource& library, NStream& picture,
                     NStream& out, QString& error, const NLanguage* language = nullptr);

} // namespace pipeline
