// Binding to the border-pattern library rimbrel. The library is loaded by
// name on first use; every call looks its export up by name, so a missing
// library or export is never called. Each call that takes `error` sets it to
// what was missing, e.g. "library missing: rimbrel" or "missing export:
// get_magic_data", and empties it when the call went through; no error is
// kept between calls. Safe to call from any thread.
//
// Kinds: 0 purity (one colour, one plane of data), 1 motley (red plane then
// green plane). Pattern data: B rows of (Lp + 7) / 8 bytes per plane, B the
// border width, Lp the pattern length along a side.
#pragma once

#include "document/NStream.h"

#include <QImage>
#include <QString>

namespace pattern {

// Loads the library unless it is loaded; true when it is. Looks beside the
// program first (its own folder, then ../lib/tavrel), then by plain name.
bool LoadBorderLibrary(QString* error = nullptr);
// Frees the library; the next call loads it again.
void FreeBorderLibrary();
// Replaces the library file looked for (tests load a stand-in); an empty
// path restores the default. Frees a loaded library.
void SetBorderLibraryPath(const QString& path);

// Each returns 0 (or a null image) when the library or its export is missing
// or the pattern is unknown.
int get_magic_border_count(int kind, QString* error = nullptr);
int get_magic_border_width(int kind, int index, QString* error = nullptr);
int get_magic_border_length(int kind, int index, QString* error = nullptr);
// A picture of the pattern, one pixel per LED.
QImage get_magic_bitmap(int kind, int index, QString* error = nullptr);
// Appends the pattern data to out at its position; returns its size n.
int get_magic_data(int kind, int index, NStream& out, QString* error = nullptr);

// The program's own pattern picture (a BMP stream).
int get_magic_data_from_bmp(const NStream& picture, NStream& out, QString* error = nullptr);
int get_magic_border_width_from_bmp(const NStream& picture, QString* error = nullptr);
int get_magic_border_length_from_bmp(const NStream& picture, QString* error = nullptr);

}  // namespace pattern
