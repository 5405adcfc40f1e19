#include "frames/richtext/RichClipboard.h"

#include "frames/richtext/EditStep.h"
#include "frames/richtext/HtmlColumns.h"
#include "frames/richtext/LedTextColours.h"
#include "frames/richtext/PasteFit.h"
#include "frames/richtext/PictureRoom.h"
#include "frames/richtext/RichPictures.h"
#include "frames/richtext/RichReports.h"
#include "frames/richtext/RtfText.h"

#include "display/richtext/Nesting.h"
#include "display/richtext/RichContent.h"
#include "display/richtext/SealedDocument.h"
#include "display/richtext/StoredPicture.h"

#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace richtools {

namespace {

// The selection as a document of its own that holds its pictures' data.
std::unique_ptr<QTextDocument> SelectionDocument(const QTextCursor& cursor)
{
    auto piece = std::make_unique<richtext::SealedDocument>();
    QTextCursor(piece.get()).insertFragment(cursor.selection());
    const QTextDocument& from = *cursor.document();
    for (const auto& [pos, f] : PicturesOf(*piece))
        richtext::CopyPicture(from, f.name(), *piece, f.name());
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
// typed as at the caret, but for text of no colour of its own in a coloured
// cell, which takes a colour the LEDs (under `rule`) show on that cell. The
// runs and paragraphs are collected before any is changed: a changed run
// that comes to match its neighbour is joined with it, which ends the run a
// walk would be standing on.
void LayOver(QTextDocument& piece, const QTextCharFormat& base, const display::LedRule& rule)
{
    // The format of text at `pos` that leaves its colour unset.
    const auto uncoloured = [&](int pos) {
        QTextCharFormat f = base;
        const QColor cell = CellBackground(piece, pos);
        if (cell.isValid() && base.hasProperty(QTextFormat::ForegroundBrush))
            f.setForeground(LegibleOnCell(base.foreground().color(), cell, rule));
        return f;
    };
    struct Run {
        int position;
        int length;
        QTextCharFormat format;
    };
    std::vector<Run> runs;
    std::vector<std::pair<int, QTextCharFormat>> paragraphs;
    for (QTextBlock b = piece.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // A link is laid over as its text, so that it takes the format
            // typed around it where its look named a colour.
            const QTextCharFormat own = richtext::LinkAsText(frag.charFormat());
            QTextCharFormat f = own.hasProperty(QTextFormat::ForegroundBrush) ? base : uncoloured(frag.position());
            f.merge(own);
            runs.push_back({frag.position(), frag.length(), f});
        }
        QTextCharFormat bf = b.charFormat().hasProperty(QTextFormat::ForegroundBrush) ? base : uncoloured(b.position());
        bf.merge(b.charFormat());
        paragraphs.emplace_back(b.position(), bf);
    }
    QTextCursor c(&piece);
    // One edit: outside an edit block every move of the cursor lays its
    // paragraph out again.
    c.beginEditBlock();
    for (const Run& run : runs) {
        c.setPosition(run.position);
        c.setPosition(run.position + run.length, QTextCursor::KeepAnchor);
        c.setCharFormat(run.format);
    }
    for (const auto& [position, format] : paragraphs) {
        c.setPosition(position);
        c.setBlockCharFormat(format);
    }
    c.endEditBlock();
}

// Empty paragraphs the insertion made (where a table was left out, after a
// table) take the format text is typed in, so that the caret left in one
// types in a font and a colour, as it would before the paste.
void TypeOnInEmptyParagraphs(QTextDocument& doc, int from, int to, const QTextCharFormat& typing)
{
    std::vector<QTextBlock> empty;
    for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() <= to; b = b.next())
        if (b.length() == 1 && !b.charFormat().hasProperty(QTextFormat::FontFamilies))
            empty.push_back(b);
    QTextCursor c(&doc);
    for (const QTextBlock& b : empty) {
        QTextCharFormat f = typing;
        f.merge(b.charFormat());
        c.setPosition(b.position());
        c.setBlockCharFormat(f);
    }
}

// A background declared transparent draws nothing, but Qt's reader lays the
// background of a cell's paragraph over the cell's own colour: a word
// processor, which writes "background: transparent" for its paragraphs (in
// their style attributes, and in the style sheet of the page it copies: "td p
// { background: transparent }"), would lose the colours of its cells. Those
// declarations are left out of style attributes and style elements; nothing
// else changes.
QString WithoutTransparentBackgrounds(const QString& html)
{
    static const QRegularExpression style(QStringLiteral(R"(\bstyle\s*=\s*("[^"]*"|'[^']*'))"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression transparent(
        QStringLiteral(R"(background(-color)?\s*:\s*transparent\s*(;|(?=["'}])))"),
        QRegularExpression::CaseInsensitiveOption);
    if (!html.contains(QLatin1String("transparent"), Qt::CaseInsensitive))
        return html;
    // Style elements first: each runs to its end tag, found by one forward
    // search (a style element left open ends the search, so that the cost
    // stays linear in the HTML).
    QString sheets;
    sheets.reserve(html.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = html.indexOf(QLatin1String("<style"), from, Qt::CaseInsensitive);
        const qsizetype close =
            open < 0 ? -1 : html.indexOf(QLatin1String("</style"), open, Qt::CaseInsensitive);
        if (close < 0)
            break;
        sheets += QStringView(html).mid(from, open - from);
        sheets += html.mid(open, close - open).remove(transparent);
        from = close;
    }
    sheets += QStringView(html).mid(from);

    QString out;
    out.reserve(sheets.size());
    from = 0;
    for (auto it = style.globalMatch(sheets); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(sheets).mid(from, m.capturedStart() - from);
        out += m.captured().remove(transparent);
        from = m.capturedEnd();
    }
    out += QStringView(sheets).mid(from);
    return out;
}

// RTF the clipboard offers (a word processor offers it beside HTML and plain
// text); empty when there is none.
QByteArray RtfOf(const QMimeData& mime)
{
    for (const char* type : {"text/rtf", "application/rtf", "text/richtext"}) {
        const QString name = QString::fromLatin1(type);
        if (!mime.hasFormat(name))
            continue;
        if (QByteArray bytes = mime.data(name); IsRtf(bytes))
            return bytes;
    }
    return {};
}

bool HasTextOrPicture(const QTextDocument& doc)
{
    return !doc.toPlainText().trimmed().isEmpty();
}

// Gives every picture of HTML from another program its data: embedded
// pictures bring it along; pictures that name a file or a web address get
// none (nothing is fetched) and are dropped when the piece is inserted.
void ResolveHtmlPictures(QTextDocument& piece)
{
    for (const auto& [pos, f] : PicturesOf(piece))
        piece.addResource(QTextDocument::ImageResource, QUrl(f.name()), richtext::DataUrlPayload(f.name()));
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
    return mime.hasFormat(QString::fromLatin1(kRichMimeType)) || mime.hasHtml() || HasPicture(mime) ||
           mime.hasFormat(QStringLiteral("text/rtf")) || mime.hasFormat(QStringLiteral("application/rtf")) ||
           mime.hasFormat(QStringLiteral("text/richtext"));
}

qsizetype PasteRoom(const QTextEdit& edit)
{
    const QTextCursor cursor = edit.textCursor();
    const qsizetype kept = edit.document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
    return std::max<qsizetype>(0, kMaxContentCharacters - kept);
}

PasteOutcome InsertRich(QTextEdit& edit, const QMimeData& mime, const Texts& texts, QSize region,
                        const std::optional<display::LedRule>& leds, bool paged)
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
    // HTML nested beyond what a content holds is brought within it before
    // Qt's reader sees it (see Nesting.h).
    richtext::BoundedHtml bounded;
    bool have = false;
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
        bounded = richtext::BoundHtmlNesting(html, richtext::TablesAround(cursor));
        piece.setHtml(WithoutTransparentBackgrounds(bounded.html));
        // The copied columns' widths, which Qt's reader passes over; a
        // table wider than the region is fitted to it below.
        KeepColumnWidths(piece, DeclaredColumnWidths(bounded.html));
        TrimCellEnds(piece);
        ResolveHtmlPictures(piece);
        LayOver(piece, typing, leds.value_or(display::LedRule{}));
        FitTables(piece, region.width());
        have = HasTextOrPicture(piece);
    }
    QByteArray rtf;
    if (!have) {
        rtf = RtfOf(mime);
        if (rtf.size() > sourceLimit)
            return refuse(offeredText(rtf.size()));
        const QString offered = RtfPlainText(rtf);
        if (offered.size() > room)
            return refuse(offered.size());
        // The file the content is saved in must open again.
        if (!TextFits(*cursor.document(), offered, &out.report))
            return out;
    }
    if (have && piece.characterCount() - 1 > room)
        return refuse(piece.characterCount() - 1);
    if (have && !TextFits(*cursor.document(), piece.toPlainText(), &out.report))
        return out;
    richtext::ReadCuts cuts;
    // Pictures that the file the content is saved in cannot take.
    QString refused;
    RtfCuts rtfCuts;
    QStringList oversize;
    const int start = cursor.selectionStart();
    {
        EditStep step(cursor);
        if (have) {
            out.inserted = InsertDocument(cursor, piece, &cuts, &refused);
            cuts.deepTables += bounded.deepTables;
            cuts.deepMarkup += bounded.flattened;
            cuts.manyPictures += bounded.pictures;
            if (out.inserted)
                oversize = OversizeReports(piece, *cursor.document(), region, texts, paged);
        } else if (!rtf.isEmpty()) {
            out.inserted = InsertRtf(cursor, rtf, typing, &rtfCuts);
        }
        if (!out.inserted && refused.isEmpty() && HasPicture(mime)) {
            QString why;
            const richtext::StoredPicture picture = MimePicture(mime, &why);
            out.inserted = InsertImage(cursor, picture, typing, &refused);
            // The HTML beside it (a browser's "Copy Image") named this picture
            // by its address: it came in from its pixels, nothing was left out.
            if (out.inserted)
                cuts.picturesWithoutData = 0;
            if (out.inserted)
                oversize << InsertedPictureReport(picture, region, texts, *cursor.document(), cursor.position() - 1,
                                                  paged);
            // The kind offered cannot be used; why, when the picture itself was
            // refused (too large, damaged).
            if (!out.inserted && refused.isEmpty())
                out.report = PasteUnusableReport(mime.formats(), texts, why);
        }
        if (out.inserted)
            TypeOnInEmptyParagraphs(*cursor.document(), start, cursor.position(), typing);
    }
    // In the same undo step; after the edit is ended, as the document knows
    // the tables it inserted (and their cells' colours) only then.
    qsizetype dark = 0;
    if (out.inserted && leds) {
        cursor.joinPreviousEditBlock();
        dark = ShowAsLeds(*cursor.document(), start, cursor.position(), *leds);
        cursor.endEditBlock();
    }
    if (!refused.isEmpty())
        out.report = refused;
    if (out.inserted) {
        edit.setTextCursor(cursor);
        oversize.prepend(RtfCutReport(rtfCuts, texts));
        oversize.prepend(CutReport(cuts, 0, texts));
        if (dark > 0)
            oversize << DarkTextReport(dark, texts);
        oversize << UndrawableReport(*cursor.document(), start, cursor.position(), texts);
        oversize.removeAll(QString());
        out.report = oversize.join(QLatin1Char('\n'));
    } else if (out.report.isEmpty() && cuts.picturesWithoutData > 0) {
        // All it held was pictures it names without carrying them.
        out.report = CutReport(cuts, 0, texts);
    }
    return out;
}

}  // namespace richtools
