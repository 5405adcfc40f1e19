/* rimbrel: the border-pattern library, loaded by name at run time.
 *
 * Two kinds of built-in pattern (0 purity: one colour, 1 motley: red and
 * green planes) and the program's own pattern picture (an uncompressed BMP,
 * one pixel per LED: width = pattern length, height = border width).
 *
 * Pattern data: B rows of r = (Lp + 7) / 8 bytes per plane, the outermost row
 * of the border band first; bit 7 of a row's first byte is the first LED
 * along the edge. Purity data is one plane; motley and picture data are the
 * red plane followed by the green plane.
 *
 * Streams cross the boundary as a write callback, pictures as a byte range,
 * so that the library needs nothing but the C++ standard library. */
#ifndef RIMBREL_H
#define RIMBREL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(RIMBREL_BUILDING)
#define RIMBREL_API __attribute__((visibility("default")))
#else
#define RIMBREL_API
#endif

/* A sink the library writes into; write returns the number of bytes taken. */
typedef struct rimbrel_stream {
    void* context;
    int32_t (*write)(void* context, const void* data, int32_t size);
} rimbrel_stream;

enum { RIMBREL_PURITY = 0, RIMBREL_MOTLEY = 1 };

/* Number of built-in patterns of a kind; 0 for an unknown kind. */
RIMBREL_API int32_t get_magic_border_count(int32_t kind);
/* Border width B and pattern length Lp of a built-in pattern; 0 when unknown. */
RIMBREL_API int32_t get_magic_border_width(int32_t kind, int32_t index);
RIMBREL_API int32_t get_magic_border_length(int32_t kind, int32_t index);
/* Writes a picture of the pattern (a 24-bit BMP file, one pixel per LED,
 * purity patterns in red) into out; returns its size, 0 when unknown. */
RIMBREL_API int32_t get_magic_bitmap(int32_t kind, int32_t index, rimbrel_stream* out);
/* Writes the pattern data into out; returns its size n, 0 when unknown. */
RIMBREL_API int32_t get_magic_data(int32_t kind, int32_t index, rimbrel_stream* out);

/* The program's own pattern picture. Each returns 0 when the bytes are not a
 * BMP the library reads (uncompressed, 24 or 32 bits, either row order). */
RIMBREL_API int32_t get_magic_data_from_bmp(const uint8_t* picture, int32_t size, rimbrel_stream* out);
RIMBREL_API int32_t get_magic_border_width_from_bmp(const uint8_t* picture, int32_t size);
RIMBREL_API int32_t get_magic_border_length_from_bmp(const uint8_t* picture, int32_t size);

/* Signatures as the binding looks them up. */
typedef int32_t (*get_magic_border_count_fn)(int32_t);
typedef int32_t (*get_magic_border_width_fn)(int32_t, int32_t);
typedef int32_t (*get_magic_border_length_fn)(int32_t, int32_t);
typedef int32_t (*get_magic_bitmap_fn)(int32_t, int32_t, rimbrel_stream*);
typedef int32_t (*get_magic_data_fn)(int32_t, int32_t, rimbrel_stream*);
typedef int32_t (*get_magic_data_from_bmp_fn)(const uint8_t*, int32_t, rimbrel_stream*);
typedef int32_t (*get_magic_border_width_from_bmp_fn)(const uint8_t*, int32_t);
typedef int32_t (*get_magic_border_length_from_bmp_fn)(const uint8_t*, int32_t);

#ifdef __cplusplus
}
#endif

#endif
