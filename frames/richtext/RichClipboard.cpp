#include "RichClipboard.h"

#include "RichPictures.h"
#include "RichReports.h"

#include "richtext/RichContent.h"
#include "richtext/SealedDocument.h"

#include <QImage>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace richtools {

namespace {

// The selection as a document of its own that holds its pictures' data.
std::unique_ptr<QTextDocument> SelectionDocument(const QTextCursor& cursor)
{
    auto piece = std::make_unique<richtext::SealedDocument>();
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
    c.beginEditBlock();
    for (const auto& [pos, old] : PicturesOf(doc)) {
        QTextImageFormat f = old;
        f.setName(QStringLiteral("data:image/png;base64,") +
                  QString::fromLatin1(richtext::PngBytes(PictureImage(doc, old.name())).toBase64()));
        c.setPosition(pos);
        c.setPosition(pos + 1, QTextCursor::KeepAnchor);
        c.setCharFormat(f);
    }
    c.endEditBlock();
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
    // One edit: outside an edit block every move of the cursor lays its
    // paragraph out again.
    c.beginEditBlock();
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
    c.endEditBlock();
}

bool HasTextOrPicture(const QTextDocument& doc)
{
    return !doc.toPlainText().trimmed().isEmpty();
}

// Gives every picture of HTML from another program its data: embedded
// pictures bring it along; pictures that name a file or a web address get
// none (nothing is fetched) and are dropped when the piece is inserted.
// Returns how many are dropped, so that the user can be told.
int ResolveHtmlPictures(QTextDocument& piece)
{
    int named = 0;
    for (const auto& [pos, f] : PicturesOf(piece)) {
        const QByteArray data = richtext::DataUrlPayload(f.name());
        if (data.isEmpty())
            ++named;
        piece.addResource(QTextDocument::ImageResource, QUrl(f.name()), data);
    }
    return named;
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
            richtext::SealedDocument copy;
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

qsizetype PasteRoom(const QTextEdit& edit)
{
    const QTextCursor cursor = edit.textCursor();
    const qsizetype kept = edit.document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
    return std::max<qsizetype>(0, kMaxContentCharacters - kept);
}

PasteOutcome InsertRich(QTextEdit& edit, const QMimeData& mime, const Texts& texts)
{
    PasteOutcome out;
    const qsizetype room = PasteRoom(edit);
    // Source beyond this is refused before it is parsed: reading it would
    // cost more than a moment, and what it holds could not fit.
    const qsizetype sourceLimit = 16 * kMaxContentCharacters;
    const auto refuse = [&](qsizetype offered) {
        out.report = PasteTooLargeReport(offered, room, texts);
        return out;
    };
    const auto offeredText = [&](qsizetype source) { return mime.hasText() ? mime.text().size() : source; };

    QTextCursor cursor = edit.textCursor();
    const QTextCharFormat typing = TypingFormat(edit);
    // Nothing the content names (pictures, style sheets) is read from files
    // or fetched: only what it embeds comes in.
    richtext::SealedDocument piece;
    bool have = false;
    int namedPictures = 0;
    const QString richType = QString::fromLatin1(kRichMimeType);
    if (mime.hasFormat(richType)) {
        const QByteArray bytes = mime.data(richType);
        if (bytes.size() > sourceLimit)
            return refuse(offeredText(bytes.size()));
        have = richtext::Read(bytes, piece);
    }
    if (!have && mime.hasHtml()) {
        const QString html = mime.html();
        if (html.size() > sourceLimit)
            return refuse(offeredText(html.size()));
        piece.setHtml(html);
        namedPictures = ResolveHtmlPictures(piece);
        LayOver(piece, typing);
        have = HasTextOrPicture(piece);
    }
    if (have && piece.characterCount() - 1 > room)
        return refuse(piece.characterCount() - 1);
    richtext::ReadCuts cuts;
    cursor.beginEditBlock();
    if (have) {
        out.inserted = InsertDocument(cursor, piece, &cuts);
    }
    if (!out.inserted && HasPicture(mime)) {
        QString why;
        out.inserted = InsertImage(cursor, MimePicture(mime, &why), typing);
        // The kind offered cannot be used; why, when the picture itself was
        // refused (too large, damaged).
        if (!out.inserted)
            out.report = why.isEmpty() ? PasteUnusableReport(mime.formats(), texts)
                                       : PasteUnusableReport(mime.formats(), texts) + QStringLiteral("\n") + why;
    }
    cursor.endEditBlock();
    if (out.inserted) {
        edit.setTextCursor(cursor);
        out.report = CutReport(cuts, 0, texts);
        if (namedPictures > 0) {
            // One and many read differently in most of the languages.
            const QString left =
                texts.GetParam(namedPictures == 1 ? QStringLiteral("HtmlPictureLeftOut") : QStringLiteral("HtmlPicturesLeftOut"))
                    .arg(namedPictures);
            out.report = out.report.isEmpty() ? left : out.report + QLatin1Char('\n') + left;
        }
    }
    return out;
}

}  // namespace richtools
