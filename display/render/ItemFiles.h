// Which files a hypertext item takes, by the file name's extension: the one
// rule that the frame's add check, the renderer and so the compiler follow,
// so that an item the user could add is an item the LEDs show.
#pragma once

#include <QString>
#include <QStringList>

namespace display {

enum class ItemKind { None, Page, Picture };

// ".hf" pages; ".jpg", ".jpeg", ".gif", ".png" and ".bmp" pictures (any
// case). Anything else (a TIFF, a WebP, an SVG, a text file) is None, even
// when Qt could decode it: the renderer draws none of those.
ItemKind ItemKindOf(const QString& path);

// The patterns of picture items, "*.jpg *.jpeg *.gif *.png *.bmp", for the
// filter of a file dialog.
QString PictureItemPatterns();

// Why the renderer shows nothing of `path`, in the renderer's words; empty
// when ItemKindOf(path) is not None.
QString ItemKindRefusal(const QString& path);

}  // namespace display
