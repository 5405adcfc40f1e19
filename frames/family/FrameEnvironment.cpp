/*
 * Implements the border-pattern interface by forwarding each call to the run-time pattern library,
 * and picks between an environment's own patterns and that library.
 */
#include "frames/family/FrameEnvironment.h"

#include "display/pattern/BorderLibrary.h"

namespace frames {

int LibraryBorderPatterns::Count(int kind) { return pattern::get_magic_border_count(kind); }
int LibraryBorderPatterns::Width(int kind, int index) { return pattern::get_magic_border_width(kind, index); }
int LibraryBorderPatterns::Length(int kind, int index) { return pattern::get_magic_border_length(kind, index); }
QImage LibraryBorderPatterns::Bitmap(int kind, int index) { return pattern::get_magic_bitmap(kind, index); }
int LibraryBorderPatterns::PictureWidth(const NStream& picture)
{
    return pattern::get_magic_border_width_from_bmp(picture);
}
int LibraryBorderPatterns::PictureLength(const NStream& picture)
{
    return pattern::get_magic_border_length_from_bmp(picture);
}

BorderPatterns& FrameEnvironment::Patterns() const
{
    // Built once on first use and shared by every environment that sets no patterns of its own.
    static LibraryBorderPatterns library;
    return patterns ? *patterns : library;
}

}  // namespace frames
