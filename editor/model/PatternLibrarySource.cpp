/*
 * Each method passes its arguments straight to the pattern library and returns the answer
 * unchanged: border width, length and data by kind and index, or the same three taken from a
 * picture stream.
 */
#include "editor/model/PatternLibrarySource.h"

#include "display/pattern/BorderLibrary.h"

int PatternLibrarySource::BorderWidth(int kind, int index) { return pattern::get_magic_border_width(kind, index); }
int PatternLibrarySource::BorderLength(int kind, int index) { return pattern::get_magic_border_length(kind, index); }
int PatternLibrarySource::PatternData(int kind, int index, NStream& out) { return pattern::get_magic_data(kind, index, out); }
int PatternLibrarySource::PictureWidth(const NStream& p) { return pattern::get_magic_border_width_from_bmp(p); }
int PatternLibrarySource::PictureLength(const NStream& p) { return pattern::get_magic_border_length_from_bmp(p); }
void PatternLibrarySource::PictureData(const NStream& p, NStream& out) { pattern::get_magic_data_from_bmp(p, out); }
