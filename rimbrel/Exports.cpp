// The C-linkage exports that the program looks up by name.
#include "rimbrel/rimbrel.h"

#include "rimbrel/Bmp.h"
#include "rimbrel/Patterns.h"

#include <limits>

using namespace rimbrel;

namespace {

// The pointer goes into a function-local static array, so it stays valid after the span is gone;
// an unknown kind's empty span or an out-of-range index gives null.
const Pattern* Find(int32_t kind, int32_t index)
{
    const auto patterns = BuiltInPatterns(kind);
    if (index < 0 || std::size_t(index) >= patterns.size())
        return nullptr;
    return &patterns[std::size_t(index)];
}

// Reports the size only when the sink takes every byte in one call; a missing sink, a short write
// or data too large for int32_t all give 0, the same as an unknown pattern.
int32_t Emit(rimbrel_stream* out, const std::vector<std::uint8_t>& bytes)
{
    if (!out || !out->write || bytes.size() > std::size_t(std::numeric_limits<int32_t>::max()))
        return 0;
    return out->write(out->context, bytes.data(), int32_t(bytes.size())) == int32_t(bytes.size())
        ? int32_t(bytes.size()) : 0;
}

// Red plane then green plane, each rowBytes() * width() bytes: a 12 x 2 pattern gives 4 + 4 = 8
// bytes.
std::vector<std::uint8_t> BothPlanes(const Pattern& p)
{
    std::vector<std::uint8_t> data = p.plane(Red);
    const std::vector<std::uint8_t> green = p.plane(Green);
    data.insert(data.end(), green.begin(), green.end());
    return data;
}

// Only null and non-positive sizes are refused here; every other check is ReadPatternBmp's.
std::optional<Pattern> Picture(const uint8_t* picture, int32_t size)
{
    if (!picture || size <= 0)
        return std::nullopt;
    return ReadPatternBmp({picture, std::size_t(size)});
}

}  // namespace

extern "C" {

int32_t get_magic_border_count(int32_t kind)
{
    return int32_t(BuiltInPatterns(kind).size());
}

int32_t get_magic_border_width(int32_t kind, int32_t index)
{
    const Pattern* p = Find(kind, index);
    return p ? p->width() : 0;
}

int32_t get_magic_border_length(int32_t kind, int32_t index)
{
    const Pattern* p = Find(kind, index);
    return p ? p->length() : 0;
}

int32_t get_magic_bitmap(int32_t kind, int32_t index, rimbrel_stream* out)
{
    const Pattern* p = Find(kind, index);
    // Purity patterns light only Red, so their pictures come out red.
    return p ? Emit(out, WritePatternBmp(*p)) : 0;
}

int32_t get_magic_data(int32_t kind, int32_t index, rimbrel_stream* out)
{
    const Pattern* p = Find(kind, index);
    if (!p)
        return 0;
    // A purity pattern is one plane; the program colours it.
    return Emit(out, kind == RIMBREL_PURITY ? p->plane(Red) : BothPlanes(*p));
}

int32_t get_magic_data_from_bmp(const uint8_t* picture, int32_t size, rimbrel_stream* out)
{
    const auto p = Picture(picture, size);
    // Pictures always give two planes, even when only one colour is lit.
    return p ? Emit(out, BothPlanes(*p)) : 0;
}

int32_t get_magic_border_width_from_bmp(const uint8_t* picture, int32_t size)
{
    // Each of these calls parses the whole picture again.
    const auto p = Picture(picture, size);
    return p ? p->width() : 0;
}

int32_t get_magic_border_length_from_bmp(const uint8_t* picture, int32_t size)
{
    const auto p = Picture(picture, size);
    return p ? p->length() : 0;
}

}  // extern "C"
