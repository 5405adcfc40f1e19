// Feeds arbitrary bytes to the pattern picture reader. A picture it accepts
// must write back to a BMP that reads again to the same pattern.
#include "rimbrel/Bmp.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto pattern = rimbrel::ReadPatternBmp({data, size});
    if (!pattern)
        return 0;
    const auto written = rimbrel::WritePatternBmp(*pattern);
    const auto again = rimbrel::ReadPatternBmp(written);
    if (!again || again->length() != pattern->length() || again->width() != pattern->width())
        std::abort();
    for (int y = 0; y < pattern->width(); ++y)
        for (int x = 0; x < pattern->length(); ++x)
            if (again->at(x, y) != pattern->at(x, y))
                std::abort();
    return 0;
}
