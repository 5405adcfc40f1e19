// Built-in border patterns and the packing of a pattern into LED planes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace rimbrel {

// One LED of a pattern: which planes it lights.
enum Led : std::uint8_t { Off = 0, Red = 1, Green = 2, Yellow = 3 };

// A pattern as rows of LEDs: width() rows (the border width, outermost row
// first) of length() LEDs along the edge.
class Pattern {
public:
    Pattern() = default;
    Pattern(int length, int width) : length_(length), width_(width), leds_(std::size_t(length) * width, Off) {}

    int length() const { return length_; }
    int width() const { return width_; }
    bool empty() const { return leds_.empty(); }
    Led at(int x, int row) const { return leds_[std::size_t(row) * length_ + x]; }
    void set(int x, int row, Led led) { leds_[std::size_t(row) * length_ + x] = led; }

    // Bytes per plane row: (length + 7) / 8.
    int rowBytes() const { return (length_ + 7) / 8; }
    // The plane of the LEDs with the given bit (Red or Green) set.
    std::vector<std::uint8_t> plane(Led bit) const;

private:
    int length_ = 0;
    int width_ = 0;
    std::vector<Led> leds_;
};

// Built-in patterns of a kind (0 purity, 1 motley); empty for other kinds.
std::span<const Pattern> BuiltInPatterns(int kind);

// Builds a pattern from rows of characters: '.' off, 'R' red, 'G' green,
// 'Y' yellow, '#' red (the one colour of a purity pattern).
Pattern PatternFromArt(std::initializer_list<std::string_view> rows);

}  // namespace rimbrel
