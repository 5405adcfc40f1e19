#include "frames/richtext/RichPictures.h"

#include "document/PictureFile.h"
#include "frames/richtext/EditStep.h"
#include "frames/richtext/PictureRoom.h"
#include "display/richtext/Nesting.h"
#include "display/richtext/RichContent.h"
#include "display/richtext/StoredPicture.h"

#include <QImage>
#include <QMimeData>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QUrl>

#include <algorithm>
#include <utility>
#include <vector>

namespace richtools {

namespace {

QSet<QString> UsedNames(const QTextDocument& doc)
{
    QSet<QString> used;
    for (const auto& [pos, f] : PicturesOf(doc))
        used.insert(f.name());
    return used;
}

QString FreeName(const QTextDocument& doc, const QSet<QString>& used)
{
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("picture%1").arg(n);
        if (!used.contains(name) && !doc.resource(QTextDocument::ImageResource, QUrl(name)).isValid())
            return name;
    }
}

}  // namespace

std::vector<std::pair<int, QTextImageFormat>> PicturesOf(const QTextDocument& doc)
{
    std::vector<std::pair<int, QTextImageFormat>> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.charFormat().isImageFormat())
                continue;
            // A picture stands at its object character only: other characters
            // of its format are text (richtext::TextFormatBeside).
            const QString text = frag.text();
            for (int i = 0; i < text.size(); ++i)
                if (text[i] == QChar::ObjectReplacementCharacter)
                    out.emplace_back(frag.position() + i, frag.charFormat().toImageFormat());
        }
    }
    return out;
}

namespace {

// The format of the last text before the caret, in its paragraph or an
// earlier one; empty when there is none.
QTextCharFormat FormatOfTextBefore(const QTextCursor& caret)
{
    for (QTextBlock b = caret.block(); b.isValid(); b = b.previous()) {
        QTextCharFormat found;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (b == caret.block() && frag.position() >= caret.position())
                break;
            if (!frag.charFormat().isImageFormat())
                found = frag.charFormat();
        }
        if (!found.properties().isEmpty())
            return found;
    }
    return {};
}

}  // namespace

QTextCharFormat TypingFormat(const QTextEdit& edit)
{
    QTextCharFormat f = edit.currentCharFormat();
    // After an undo, or in a paragraph nobody typed in yet, the editor's
    // typing format may be empty: the text before the caret lends what is
    // missing, as typing there would show it.
    const QTextCharFormat before = FormatOfTextBefore(edit.textCursor());
    for (auto [key, value] : before.properties().asKeyValueRange())
        if (!f.hasProperty(key))
            f.setProperty(key, value);
    // Beside a picture or a kept element the caret's format is the object's:
    // text takes its font and colour, never what makes it the object.
    return richtext::TextFormatBeside(f);
}

QImage PictureImage(const QTextDocument& doc, const QString& name)
{
    const QVariant res = doc.resource(QTextDocument::ImageResource, QUrl(name));
    return res.typeId() == QMetaType::QByteArray ? QImage::fromData(res.toByteArray()) : res.value<QImage>();
}

QString FreePictureName(const QTextDocument& doc) { return FreeName(doc, UsedNames(doc)); }

bool InsertImage(QTextCursor& cursor, const richtext::StoredPicture& picture, const QTextCharFormat& typing,
                 QString* refused)
{
    if (picture.IsNull())
        return false;
    QTextDocument* doc = cursor.document();
    if (!PicturesFit(*doc, picture.bytes.size(), refused))
        return false;
    QTextImageFormat f;
    f.merge(typing);
    f.setName(FreePictureName(*doc));
    richtext::AddPicture(*doc, f.name(), picture);
    cursor.insertImage(f);
    return true;
}

bool InsertDocument(QTextCursor& cursor, QTextDocument& piece, richtext::ReadCuts* cuts, QString* refused)
{
    // Pictures whose data cannot be read are dropped; reducing the piece to
    // the stored format then holds the others' data as stored bytes.
    std::vector<int> unreadable;
    {
        for (const auto& [pos, f] : PicturesOf(piece))
            if (PictureImage(piece, f.name()).isNull())
                unreadable.push_back(pos);
        QTextCursor c(&piece);
        c.beginEditBlock();
        for (auto it = unreadable.rbegin(); it != unreadable.rend(); ++it) {
            c.setPosition(*it);
            c.setPosition(*it + 1, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
        c.endEditBlock();
    }
    // Its tables nest inside those around the cursor.
    richtext::ReadCuts cut = richtext::KeepStoredFormat(piece, richtext::TablesAround(cursor));
    cut.picturesWithoutData = int(unreadable.size());
    if (cuts)
        *cuts = cut;
    if (piece.isEmpty())
        return false;

    QTextDocument* doc = cursor.document();
    qint64 storedBytes = 0;
    for (const auto& [pos, f] : PicturesOf(piece))
        storedBytes += richtext::StoredBytes(piece, f.name()).size();
    if (!PicturesFit(*doc, storedBytes, refused))
        return false;
    QSet<QString> used = UsedNames(*doc);
    QTextCursor c(&piece);
    c.beginEditBlock();
    for (const auto& [pos, old] : PicturesOf(piece)) {
        QTextImageFormat f = old;
        f.setName(FreeName(*doc, used));
        used.insert(f.name());
        richtext::CopyPicture(piece, old.name(), *doc, f.name());
        c.setPosition(pos);
        c.setPosition(pos + 1, QTextCursor::KeepAnchor);
        c.setCharFormat(f);
    }
    c.endEditBlock();
    EditStep step(cursor);
    cursor.insertFragment(QTextDocumentFragment(&piece));
    return true;
}

bool HasPicture(const QMimeData& mime)
{
    if (mime.hasImage())
        return true;
    for (const QString& format : mime.formats())
        if (format.startsWith(QLatin1String("image/")))
            return true;
    return false;
}

namespace {

// The image/* formats of mime in the order they are tried. A JPEG first:
// kept as its own bytes it is the smallest form of a photo, a fraction of
// the same pixels as PNG, and what the program offers as a JPEG is what it
// holds. Then PNG, kept as its bytes; then the others as offered, which are
// stored as PNG of their pixels.
QStringList PictureFormats(const QMimeData& mime)
{
    const auto rank = [](const QString& format) {
        if (format == QLatin1String("image/jpeg") || format == QLatin1String("image/jpg") ||
            format == QLatin1String("image/pjpeg"))
            return 0;
        return format == QLatin1String("image/png") ? 1 : 2;
    };
    QStringList formats;
    for (const QString& format : mime.formats())
        if (format.startsWith(QLatin1String("image/")))
            formats << format;
    std::stable_sort(formats.begin(), formats.end(),
                     [&](const QString& a, const QString& b) { return rank(a) < rank(b); });
    return formats;
}

}  // namespace

richtext::StoredPicture MimePicture(const QMimeData& mime, QString* reason)
{
    QString why;
    // Each form is fetched at most once, and only until one decodes: a
    // photo's PNG from another program is tens of megabytes.
    for (const QString& format : PictureFormats(mime)) {
        PictureFile picture(mime.data(format), format);
        if (richtext::StoredPicture stored = richtext::PictureFromFile(picture); !stored.IsNull())
            return stored;
        if (why.isEmpty())
            why = picture.Reason();
    }
    // Pixels only (a picture copied within a program of Qt's).
    if (mime.hasImage()) {
        const QImage offered = mime.imageData().value<QImage>();
        // Stored as 32-bit pixels: a picture beyond the bound is not had.
        if (!offered.isNull() && PictureFile::FitsWhole(offered.size(), &why))
            return richtext::PictureFromImage(offered);
    }
    if (reason)
        *reason = why;
    return {};
}

}  // namespace richtools
