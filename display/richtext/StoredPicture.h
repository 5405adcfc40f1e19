// The pictures of a rich document. A picture is held under its name twice:
// decoded, as the image the document draws (decoded once, when it comes in,
// so that painting never decodes it again), and as the bytes it is stored
// in: the picture file's own JPEG or PNG bytes where it came with them, so
// that a photo is stored as compactly as it came.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class PictureFile;
class QTextDocument;

namespace richtext {

struct StoredPicture {
    QByteArray bytes;  // what the content stores; empty: nothing to store
    QImage image;      // what is drawn; null when the bytes do not decode
    int frames = 1;    // frames the picture came with; only the first is kept
    // Not decoded: the decoded pictures would take more memory than they
    // may (PictureBudget.h).
    bool overBudget = false;

    bool IsNull() const { return bytes.isEmpty() || image.isNull(); }
};

// A picture from the bytes of a picture file: JPEG and PNG keep their own
// bytes; any other kind (and a picture decoded at a smaller size than its
// own) is stored as PNG. Null when the bytes do not decode.
StoredPicture PictureFromFile(PictureFile& file);
StoredPicture PictureFromBytes(const QByteArray& bytes);
// A picture that came as pixels only: stored as PNG.
StoredPicture PictureFromImage(const QImage& image);
// The picture of stored bytes, as reading a content keeps it: the bytes as
// they are (so that writing them back gives them unchanged) and decoded.
// Throws platform::Cancelled when the thread's work is given up.
StoredPicture PictureFromStored(const QByteArray& bytes);

// The words for pictures left out by the memory budget of decoded pictures:
// `words` from the language files (key kPicturesOverBudgetKey, the count as
// %1 and the budget in MB as %2), or English when empty.
inline constexpr const char* kPicturesOverBudgetKey = "CutPicturesOverMemory";
QString PicturesOverBudgetText(int count, const QString& words = {});

// Puts the picture into doc under `name` (both the image drawn and the
// bytes stored), replacing any picture of that name.
void AddPicture(QTextDocument& doc, const QString& name, const StoredPicture& picture);

// The bytes that picture `name` of doc is stored as: the bytes it came with,
// or, for a picture held only as an image, that image as PNG. Empty when doc
// holds no data for it.
QByteArray StoredBytes(const QTextDocument& doc, const QString& name);

// Copies picture `from` of `source` into `target` as `to`, decoded image and
// stored bytes alike.
void CopyPicture(const QTextDocument& source, const QString& from, QTextDocument& target, const QString& to);

// The bytes that a picture of `storedBytes` adds to a stored content, which
// holds it as base64: for checking a picture against a file's limit before
// it is added.
qint64 StoredCost(qint64 storedBytes);

}  // namespace richtext
