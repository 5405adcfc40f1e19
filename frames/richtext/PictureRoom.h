// How much picture data a rich document may still take: the file it is
// saved in (the project of a region's content, a page file) has a limit
// beyond which it would not open again, so a picture that would carry the
// file past it is refused when it is added, with the reason, rather than
// at the next save or start.
#pragma once

#include "frames/richtext/RichColors.h"

#include <QString>

#include <functional>

class QTextDocument;

namespace richtools {

// `left` tells how many more bytes doc's stored content can take now within
// the limit of the file that holds it; `limit` is that file's whole limit,
// for the message. Replaces any room
// given before; without one, a document takes pictures without bound.
void SetPictureRoom(QTextDocument& doc, std::function<qint64()> left, qint64 limit, const Texts& texts);

// True when pictures whose stored bytes come to `storedBytes` may be added
// to doc; else false with `reason` (when given) saying why.
bool PicturesFit(const QTextDocument& doc, qint64 storedBytes, QString* reason = nullptr);

// True when `text` may be added to doc within the same room: its stored
// bytes (UTF-8; pictures are counted by PicturesFit) fit. Else false with
// `reason` (when given) saying why.
bool TextFits(const QTextDocument& doc, const QString& text, QString* reason = nullptr);

}  // namespace richtools
