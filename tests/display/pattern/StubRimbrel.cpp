// Stand-in border-pattern library: three exports only; get_magic_data says it
// wrote more than it did, and widths come back negative.
#include "rimbrel/rimbrel.h"

extern "C" {

__attribute__((visibility("default"))) int32_t get_magic_border_count(int32_t kind)
{
    return kind == 0 ? 7 : 0;
}

__attribute__((visibility("default"))) int32_t get_magic_border_width(int32_t, int32_t)
{
    return -5;
}

__attribute__((visibility("default"))) int32_t get_magic_data(int32_t, int32_t, rimbrel_stream* out)
{
    const uint8_t bytes[4] = {1, 2, 3, 4};
    out->write(out->context, bytes, 4);
    return 1000;
}

}
