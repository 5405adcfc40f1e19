// Putting content into a rich editor: pictures under names that are free in
// the receiving document, and pieces reduced to what the stored format keeps
// at the moment they come in, so that the editor, the panel and the reopened
// content show the same.
#pragma once

#include "display/richtext/RichContent.h"
#include "display/richtext/StoredPicture.h"

#include <QString>
#include <QTextCharFormat>

#include <utility>
#include <vector>

class QImage;
class QMimeData;
class QTextCursor;
class QTextDocument;
class QTextEdit;

namespace richtools {

// Positions and formats of the pictures of doc, one entry per picture
// character, in document order.
std::vector<std::pair<int, QTextImageFormat>> PicturesOf(const QTextDocument& doc);

// The picture of doc named `name` as an image; null when its data cannot be
// read.
QImage PictureImage(const QTextDocument& doc, const QString& name);

// The format text typed at the caret takes: the editor's current format
// without the properties of a picture standing before the caret.
QTextCharFormat TypingFormat(const QTextEdit& edit);

// "pictureN" with the lowest N that no picture of doc uses and no resource of
// doc holds.
QString FreePictureName(const QTextDocument& doc);

// Inserts the picture at the cursor (its image drawn, its bytes stored) in
// the format `typing`, so that text typed after it keeps that format. False
// for a null picture, and for one that the document's picture room refuses
// (PicturesFit), `refused` then saying why.
bool InsertImage(QTextCursor& cursor, const richtext::StoredPicture& picture, const QTextCharFormat& typing,
                 QString* refused = nullptr);

// True when mime offers a picture of its own (decoded, or as image/* data).
bool HasPicture(const QMimeData& mime);
// The picture mime offers, decoded within the bound every picture keeps,
// with the JPEG or PNG bytes it came as: a JPEG where one is offered, else a
// PNG, else another form (stored as PNG); each form is fetched at most once; a null picture with `reason` (when
// given) telling why it cannot be had, e.g. "the picture is 20000 x 20000
// pixels, ...".
richtext::StoredPicture MimePicture(const QMimeData& mime, QString* reason = nullptr);

// Inserts `piece` at the cursor as one edit. The piece is first reduced to
// what the stored format keeps; its pictures that have no readable data are
// dropped, the others are renamed to names free in the cursor's document and
// keep their data. False (nothing inserted) when nothing is left. cuts, when
// given, receives what the reduction had to leave out and how many pictures
// were dropped. Nothing is inserted when the document's picture room refuses
// the piece's pictures; `refused` then says why.
bool InsertDocument(QTextCursor& cursor, QTextDocument& piece, richtext::ReadCuts* cuts = nullptr,
                    QString* refused = nullptr);

}  // namespace richtools
