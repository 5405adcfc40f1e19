// Binding to the border-pattern library rimbrel. The library is loaded by
// name on first use; every call looks its export up by name, so a missing
// library or export is reported (BorderLibraryError) and never called.
// Safe to call from any thread.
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
bool LoadBorderLibrary();
// Frees the library; the next call loads it again.
void FreeBorderLibrary();
// Empty while everything worked; otherwise says what was missing, e.g.
// "library missing: rimbrel" or "missing export: get_magic_data".
QString BorderLibraryError();
// Replaces the library file looked for (tests load a stand-in); an empty
// path restores the default. Frees a loaded library.
void SetBorderLibraryPath(const QString& path);

// Each returns 0 (or a null image) when the library or its export is missing
// or the pattern is unknown.
int get_magic_border_count(int kind);
int get_magic_border_width(int kind, int index);
int get_magic_border_length(int kind, int index);
// A picture of the pattern, one pixel per LED.
QImage get_magic_bitmap(int kind, int index);
// Appends the pattern data to out at its position; returns its size n.
int get_magic_data(int kind, int index, NStream& out);

// The program's own pattern picture (a BMP stream).
int get_magic_data_from_bmp(const NStream& picture, NStream& out);
int get_magic_border_width_from_bmp(const NStream& picture);
int get_magic_border_length_from_bmp(const NStream& picture);

}  // namespace pattern
