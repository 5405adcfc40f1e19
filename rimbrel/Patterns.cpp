/*
 * Builds the built-in border patterns from rows of characters and packs any pattern into
 * one-bit-per-LED planes. PatternFromArt makes a Pattern whose width is its row count and whose
 * length is its first row's length. Purity and Motley keep their patterns in function-local
 * statics built on the first call, and BuiltInPatterns hands them out as spans by kind.
 */
#include "rimbrel/Patterns.h"

#include <array>

namespace rimbrel {

std::vector<std::uint8_t> Pattern::plane(Led bit) const
{
    // Zero-filled, so padding bits past length() stay clear.
    std::vector<std::uint8_t> out(std::size_t(rowBytes()) * width_, 0);
    // LED x lands in byte x / 8 at bit 7 - x % 8: x = 11 sets 0x10 in the row's second byte.
    for (int row = 0; row < width_; ++row)
        for (int x = 0; x < length_; ++x)
            if (at(x, row) & bit)
                out[std::size_t(row) * rowBytes() + x / 8] |= std::uint8_t(0x80 >> (x % 8));
    return out;
}

Pattern PatternFromArt(std::initializer_list<std::string_view> rows)
{
    const int width = int(rows.size());
    // An empty list gives a 0 x 0 pattern; longer rows are cut to the first row's length and
    // shorter rows leave their tail Off.
    const int length = width ? int(rows.begin()->size()) : 0;
    Pattern p(length, width);
    int row = 0;
    for (std::string_view line : rows) {
        for (int x = 0; x < length && x < int(line.size()); ++x) {
            // Any other character, such as '.', leaves the LED Off.
            switch (line[std::size_t(x)]) {
            case 'R': case '#': p.set(x, row, Red); break;
            case 'G': p.set(x, row, Green); break;
            case 'Y': p.set(x, row, Yellow); break;
            default: break;
            }
        }
        ++row;
    }
    return p;
}

namespace {

// Single-colour patterns: the program chooses their colour.
const std::array<Pattern, 6>& Purity()
{
    static const std::array<Pattern, 6> patterns{
        PatternFromArt({"################"}),                         // solid line
        PatternFromArt({"####....####...."}),                         // dashes
        PatternFromArt({"#.#.#.#.#.#.#.#."}),                         // dots
        PatternFromArt({"################", "................",
                        "################"}),                         // double line
        PatternFromArt({"#.......#.......", ".#.....#.#.....#",
                        "..#...#...#...#.", "...#.#.....#.#..",
                        "....#.......#..."}),                          // zigzag
        PatternFromArt({"###.....###.....", "###.....###.....",
                        "###.....###....."}),                         // blocks
    };
    return patterns;
}

// Coloured patterns: red, green and yellow LEDs.
const std::array<Pattern, 5>& Motley()
{
    static const std::array<Pattern, 5> patterns{
        PatternFromArt({"RRRRGGGGRRRRGGGG"}),                         // red and green dashes
        PatternFromArt({"RRRRYYYYGGGG....RRRRYYYYGGGG...."}),         // three-colour run
        PatternFromArt({"RRRRRRRRRRRRRRRR", "GGGGGGGGGGGGGGGG"}),     // red over green
        PatternFromArt({"R.G.Y.R.G.Y.R.G.Y.R.G.Y.",
                        ".Y.R.G.Y.R.G.Y.R.G.Y.R.G"}),                 // chequered sparks
        PatternFromArt({"YYYYYYYY........", "Y......YRRRRRRRR",
                        "Y......YR......R", "YYYYYYYYRRRRRRRR"}),     // chain
    };
    return patterns;
}

}  // namespace

std::span<const Pattern> BuiltInPatterns(int kind)
{
    switch (kind) {
    case 0: return Purity();
    case 1: return Motley();
    // Callers read the empty span as zero patterns.
    default: return {};
    }
}

}  // namespace rimbrel
