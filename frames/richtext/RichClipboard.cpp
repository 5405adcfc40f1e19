#include "RichClipboard.h"

#include "RichPictures.h"

#include "richtext/RichContent.h"

#include <QImage>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QUrl>

#include <memory>

namespace richtools {

namespace {

// The selection as a document of its own that holds its pictures' data.
std::unique_ptr<QTextDocument> SelectionDocument(const QTextCursor& cursor)
{
    auto piece = std::make_unique<QTextDocument>();
    QTextCursor(piece.get()).insertFragment(cursor.selection());
    const QTextDocument& from = *cursor.document();
    for (const auto& [pos, f] : PicturesOf(*piece)) {
        const QUrl name(f.name());
        piece->addResource(QTextDocument::ImageResource, name, from.resource(QTextDocument::ImageResource, name));
    }
    return piece;
}

// HTML of a stored document whose pictures are data URLs, so that another
// program receives their pixels.
QString HtmlWithEmbeddedPictures(QTextDocument& doc)
{
    QTextCursor c(&doc);
    for (const auto& [pos, old] : PicturesOf(doc)) {
        QTextImageFormat f = old;
        f.setName(QStringLiteral("data:image/png;base64,") +
                  QString::fromLatin1(richtext::PngBytes(PictureImage(doc, old.name())).toBase64()));
        c.setPosition(pos);
        c.setPosition(pos + 1, QTextCursor::KeepAnchor);
        c.setCharFormat(f);
    }
    return doc.toHtml();
}

// A lone picture as an image, else a null image.
QImage LonePicture(const QTextDocument& doc)
{
    if (doc.blockCount() != 1 || doc.characterCount() != 2)
        return {};
    QImage image;
    for (const auto& [pos, f] : PicturesOf(doc))
        image = PictureImage(doc, f.name());
    return image;
}

// Lays the piece's formats over `base`: what the piece leaves unset is
// typed as at the caret.
void LayOver(QTextDocument& piece, const QTextCharFormat& base)
{
    QTextCursor c(&piece);
    for (QTextBlock b = piece.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            QTextCharFormat f = base;
            f.merge(frag.charFormat());
            c.setPosition(frag.position());
            c.setPosition(frag.position() + frag.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(f);
        }
        QTextCharFormat bf = base;
        bf.merge(b.charFormat());
        c.setPosition(b.position());
        c.setBlockCharFormat(bf);
    }
}

bool HasTextOrPicture(const QTextDocument& doc)
{
    return !doc.toPlainText().trimmed().isEmpty();
}

// The data of a data URL ("data:[type][;base64],payload"); empty for any
// other name.
QByteArray DataUrlPayload(const QString& name)
{
    if (!name.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return {};
    const qsizetype comma = name.indexOf(QLatin1Char(','));
    if (comma < 0)
        return {};
    const QString meta = name.mid(5, comma - 5);
    const QByteArray payload = name.mid(comma + 1).toLatin1();
    return meta.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive) ? QByteArray::fromBase64(payload)
                                                                        : QByteArray::fromPercentEncoding(payload);
}

// Gives every picture of HTML from another program its data: embedded
// pictures bring it along; pictures that name a file or a web address get
// none (nothing is fetched) and are dropped when the piece is inserted.
void ResolveHtmlPictures(QTextDocument& piece)
{
    for (const auto& [pos, f] : PicturesOf(piece))
        piece.addResource(QTextDocument::ImageResource, QUrl(f.name()), DataUrlPayload(f.name()));
}

// The selection on the clipboard. The rich forms are made when asked for:
// a selection also goes to the system's selection clipboard on every
// change, where it is rarely read.
class SelectionMime : public QMimeData {
public:
    SelectionMime(std::unique_ptr<QTextDocument> piece, const QString& text) : piece_(std::move(piece))
    {
        setText(text);
        lone_ = !LonePicture(*piece_).isNull();
    }

    QStringList formats() const override
    {
        QStringList out = QMimeData::formats();
        out << QString::fromLatin1(kRichMimeType) << QStringLiteral("text/html");
        if (lone_)
            out << QStringLiteral("application/x-qt-image");
        return out;
    }
    bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        if (mimeType == QLatin1String(kRichMimeType))
            return Rich();
        if (mimeType == QLatin1String("text/html")) {
            QTextDocument copy;
            richtext::Read(Rich(), copy);
            return HtmlWithEmbeddedPictures(copy);
        }
        if (mimeType == QLatin1String("application/x-qt-image") && lone_)
            return LonePicture(*piece_);
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    const QByteArray& Rich() const
    {
        if (rich_.isEmpty())
            rich_ = richtext::Write(*piece_);
        return rich_;
    }

    std::unique_ptr<QTextDocument> piece_;
    mutable QByteArray rich_;
    bool lone_ = false;
};

}  // namespace

QMimeData* MimeFromSelection(const QTextCursor& cursor)
{
    if (!cursor.hasSelection())
        return nullptr;
    return new SelectionMime(SelectionDocument(cursor),
                             cursor.selection().toPlainText().remove(QChar::ObjectReplacementCharacter));
}

bool CanInsertRich(const QMimeData& mime)
{
    return mime.hasFormat(QString::fromLatin1(kRichMimeType)) || mime.hasHtml() || HasPicture(mime);
}

bool InsertRich(QTextEdit& edit, const QMimeData& mime, QString* refusal)
{
    QTextCursor cursor = edit.textCursor();
    const QTextCharFormat typing = TypingFormat(edit);
    QTextDocument piece;
    bool have = false;
    if (mime.hasFormat(QString::fromLatin1(kRichMimeType))) {
        have = richtext::Read(mime.data(QString::fromLatin1(kRichMimeType)), piece);
    }
    if (!have && mime.hasHtml()) {
        // Nothing the HTML names (pictures, style sheets) is read from files
        // or fetched: only what it embeds comes in.
        piece.setResourceProvider([](const QUrl&) { return QVariant(QByteArray()); });
        piece.setHtml(mime.html());
        ResolveHtmlPictures(piece);
        LayOver(piece, typing);
        have = HasTextOrPicture(piece);
    }
    bool done = false;
    cursor.beginEditBlock();
    if (have) {
        done = InsertDocument(cursor, piece);
    }
    if (!done && HasPicture(mime)) {
        done = InsertImage(cursor, MimePicture(mime, refusal), typing);
    }
    cursor.endEditBlock();
    if (done)
        edit.setTextCursor(cursor);
    return done;
}

}  // namespace richtools
