/*
 * Converts a QTextDocument to and from an XML format whose root element is kRoot with a version
 * attribute, and offers helpers that normalise documents by passing them through that format.
 * Writer walks the root frame with an explicit stack and writes paragraphs as <p> holding runs
 * <r>, pictures <img> and escaped characters <c>, tables as <table> with <col> widths and <cell>
 * elements, and copies kept elements' stored XML back unchanged. Reader parses the same elements
 * with one QTextCursor that it moves into each cell and past each table. It bounds table depth
 * with TableFits and total cells with kMaxCells, and either skips an out-of-bound table or keeps
 * it as one object character. Any read failure clears the target document, and KeepStoredFormat
 * runs a document through Write and a Reader so that only what this format carries survives.
 */
#include "display/richtext/RichContent.h"

#include "display/richtext/Nesting.h"
#include "display/richtext/StoredPicture.h"

#include "document/Base64.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QVariant>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <optional>
#include <vector>

namespace richtext {

namespace {

// Root element name and format version: Reader::Run rejects any other root or any other version
// value, and IsRichContent recognises content by this root alone.
const QLatin1String kRoot("tavrel-rich");
const QLatin1String kVersion("1");

// ---- small value codecs ---------------------------------------------------

QString Num(double v) { return QString::number(v, 'g', 12); }

// Opaque colours are written as #rrggbb and all others as #aarrggbb, both forms that ColorAttr
// reads back through QColor::fromString.
QString ColorText(const QColor& c)
{
    return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb);
}

// Encodes a length as "f:" or "p:" followed by the raw value, so 50 percent becomes "p:50"; every
// other type, including the default variable one, becomes "v".
QString LengthText(const QTextLength& l)
{
    switch (l.type()) {
    case QTextLength::FixedLength: return QStringLiteral("f:") + Num(l.rawValue());
    case QTextLength::PercentageLength: return QStringLiteral("p:") + Num(l.rawValue());
    default: return QStringLiteral("v");
    }
}

// Inverse of LengthText: the two-character prefix is dropped before the number is parsed, so
// "p:50" gives a 50 percent length. The number is checked first, so a valid number behind an
// unknown prefix still fails.
bool ParseLength(const QString& s, QTextLength& out)
{
    if (s == QLatin1String("v")) {
        out = QTextLength();
        return true;
    }
    bool ok = false;
    const double v = s.mid(2).toDouble(&ok);
    if (!ok)
        return false;
    if (s.startsWith(QLatin1String("f:")))
        out = QTextLength(QTextLength::FixedLength, v);
    else if (s.startsWith(QLatin1String("p:")))
        out = QTextLength(QTextLength::PercentageLength, v);
    else
        return false;
    return true;
}

// Only the four plain horizontal alignments get names; a combination such as AlignLeft|AlignTop is
// written as its integer value, which ParseAlign accepts back.
QString AlignText(Qt::Alignment a)
{
    switch (int(a)) {
    case Qt::AlignLeft: return QStringLiteral("left");
    case Qt::AlignRight: return QStringLiteral("right");
    case Qt::AlignHCenter: return QStringLiteral("center");
    case Qt::AlignJustify: return QStringLiteral("justify");
    default: return QString::number(int(a));
    }
}

bool ParseAlign(const QString& s, Qt::Alignment& out)
{
    if (s == QLatin1String("left")) out = Qt::AlignLeft;
    else if (s == QLatin1String("right")) out = Qt::AlignRight;
    else if (s == QLatin1String("center")) out = Qt::AlignHCenter;
    else if (s == QLatin1String("justify")) out = Qt::AlignJustify;
    else {
        // Any integer is taken as alignment flags, matching what AlignText writes for
        // combinations; the bits are not checked against the known flags.
        bool ok = false;
        const int v = s.toInt(&ok);
        if (!ok)
            return false;
        out = Qt::Alignment(v);
    }
    return true;
}

// Characters XML 1.0 cannot carry (or would normalise) travel as <c v="hex"/>.
bool NeedsEscape(char16_t ch)
{
    // Escaped characters are the controls other than tab (line feed and carriage return included,
    // which XML would otherwise normalise), the two noncharacters 0xFFFE and 0xFFFF, and every
    // surrogate half. Because each half is escaped on its own, a supplementary character travels
    // as two <c> elements, and RunElement rejoins them.
    return (ch < 0x20 && ch != u'\t') || ch == 0xFFFE || ch == 0xFFFF || QChar::isSurrogate(ch);
}

// ---- writer -----------------------------------------------------------------

class Writer {
public:
    // out_ is declared before w_, so the buffer exists when the writer takes its address. The
    // buffer writes into the caller's array and is opened before any write, which lets Image
    // append raw bytes to the same device between writer calls.
    Writer(const QTextDocument& doc, QByteArray* out) : doc_(doc), out_(out), w_(&out_)
    {
        out_.open(QIODevice::WriteOnly);
    }

    void Run()
    {
        // Auto-formatting stays off so that no indentation whitespace is added between or inside
        // runs, where the reader would take it as text.
        w_.setAutoFormatting(false);
        w_.writeStartDocument();
        w_.writeStartElement(kRoot);
        w_.writeAttribute(QStringLiteral("version"), kVersion);
        FrameContent(doc_.rootFrame()->begin());
        w_.writeEndElement();
        w_.writeEndDocument();
    }

private:
    // A frame's content, its tables and their cells included. Iterative: an
    // editor's document may nest tables without bound (a table inserted
    // into a cell of a table, again and again), and the stack does not grow
    // with it.
    void FrameContent(QTextFrame::iterator start)
    {
        // The content of a frame or a cell being written, or a table whose
        // cells are.
        struct Level {
            QTextFrame::iterator it;
            QTextTable* table = nullptr;
            qint64 nextCell = 0;   // row * columns + column of the next cell to look at
            bool endsCell = false; // the content of a cell: its end closes the cell
        };
        std::vector<Level> open;
        open.push_back({start});
        // Each pass handles one step of the top level. A table level yields its next cell, or
        // closes the table when none is left; a content level yields its next block or child
        // frame. A nested frame that is not a table gets a level without endsCell, so its content
        // is written inline with no element of its own.
        while (!open.empty()) {
            Level& top = open.back();
            if (top.table) {
                // NextCell skips the grid positions a merged cell covers beyond its first, so each
                // cell is started exactly once.
                const QTextTableCell cell = NextCell(*top.table, top.nextCell);
                if (!cell.isValid()) {
                    w_.writeEndElement();
                    open.pop_back();
                    continue;
                }
                StartCell(cell);
                // The cell's content level carries endsCell, so reaching the end of that content
                // closes the <cell> element.
                open.push_back({cell.begin(), nullptr, 0, true});
                continue;
            }
            if (top.it.atEnd()) {
                if (top.endsCell)
                    w_.writeEndElement();
                open.pop_back();
                continue;
            }
            // The iterator is advanced before anything is pushed: a push may reallocate the vector
            // and leave `top` dangling, and the level later resumes from the saved position.
            const QTextFrame::iterator at = top.it;
            ++top.it;
            if (QTextFrame* child = at.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child)) {
                    StartTable(*table);
                    open.push_back({{}, table, 0, false});
                } else {
                    open.push_back({child->begin()});
                }
            } else {
                Block(at.currentBlock());
            }
        }
    }

    // Only properties the format sets explicitly are written, so defaults stay unset after a read.
    // Font families are joined by commas, which CharFormat splits again, and the letter spacing
    // type is written only together with the spacing itself.
    void CharAttributes(const QTextCharFormat& f)
    {
        const QStringList families = f.fontFamilies().toStringList();
        if (!families.isEmpty())
            w_.writeAttribute(QStringLiteral("font"), families.join(QLatin1Char(',')));
        if (f.hasProperty(QTextFormat::FontPixelSize))
            w_.writeAttribute(QStringLiteral("size"), QString::number(f.intProperty(QTextFormat::FontPixelSize)));
        if (f.hasProperty(QTextFormat::FontPointSize))
            w_.writeAttribute(QStringLiteral("pt"), Num(f.fontPointSize()));
        if (f.hasProperty(QTextFormat::FontWeight))
            w_.writeAttribute(QStringLiteral("weight"), QString::number(f.fontWeight()));
        if (f.hasProperty(QTextFormat::FontItalic))
            w_.writeAttribute(QStringLiteral("italic"), f.fontItalic() ? QStringLiteral("true") : QStringLiteral("false"));
        if (f.hasProperty(QTextFormat::TextUnderlineStyle))
            w_.writeAttribute(QStringLiteral("underline"), QString::number(int(f.underlineStyle())));
        if (f.hasProperty(QTextFormat::ForegroundBrush))
            w_.writeAttribute(QStringLiteral("color"), ColorText(f.foreground().color()));
        if (f.hasProperty(QTextFormat::BackgroundBrush))
            w_.writeAttribute(QStringLiteral("bg"), ColorText(f.background().color()));
        if (f.hasProperty(QTextFormat::FontLetterSpacing)) {
            w_.writeAttribute(QStringLiteral("spacing"), Num(f.fontLetterSpacing()));
            w_.writeAttribute(QStringLiteral("spacingtype"), QString::number(int(f.fontLetterSpacingType())));
        }
    }

    // Checks the same property set that CharAttributes writes; a paragraph gets a <pf> element
    // only when at least one of them is set.
    static bool HasCharAttributes(const QTextCharFormat& f)
    {
        for (int p : {int(QTextFormat::FontFamilies), int(QTextFormat::FontPixelSize), int(QTextFormat::FontPointSize),
                      int(QTextFormat::FontWeight), int(QTextFormat::FontItalic), int(QTextFormat::TextUnderlineStyle),
                      int(QTextFormat::ForegroundBrush), int(QTextFormat::BackgroundBrush),
                      int(QTextFormat::FontLetterSpacing)})
            if (f.hasProperty(p))
                return true;
        return false;
    }

    void Text(const QString& text)
    {
        // Most text holds nothing to escape: written in one piece.
        if (std::none_of(text.begin(), text.end(), [](QChar ch) { return NeedsEscape(ch.unicode()); })) {
            w_.writeCharacters(text);
            return;
        }
        // Plain characters gather until an escaped one, which flushes them and is written as <c>
        // holding its code in hex. For example, "a\nb" becomes the text a, then <c v="a"/>, then
        // the text b.
        QString plain;
        for (QChar ch : text) {
            if (NeedsEscape(ch.unicode())) {
                if (!plain.isEmpty())
                    w_.writeCharacters(plain);
                plain.clear();
                w_.writeEmptyElement(QStringLiteral("c"));
                w_.writeAttribute(QStringLiteral("v"), QString::number(ch.unicode(), 16));
            } else {
                plain.append(ch);
            }
        }
        if (!plain.isEmpty())
            w_.writeCharacters(plain);
    }

    void Image(const QTextImageFormat& f)
    {
        const QByteArray data = ImageData(f);
        if (data.isEmpty())
            return; // nothing to show: a picture whose data went missing
        w_.writeStartElement(QStringLiteral("img"));
        w_.writeAttribute(QStringLiteral("name"), f.name());
        if (f.hasProperty(QTextFormat::ImageWidth))
            w_.writeAttribute(QStringLiteral("width"), Num(f.width()));
        if (f.hasProperty(QTextFormat::ImageHeight))
            w_.writeAttribute(QStringLiteral("height"), Num(f.height()));
        CharAttributes(f);
        // Base64 needs no escaping: once the start tag is closed, the text
        // goes to the output as it is, the same bytes the writer would give
        // without converting megabytes of it to UTF-16 and back.
        w_.writeCharacters(QString());
        // The encoded bytes go straight into the buffer the writer shares; ImageElement decodes
        // them again with QByteArray::fromBase64.
        out_.write(Base64Kept(data));
        w_.writeEndElement();
    }

    // The bytes are looked up from the document by the image's name; an empty result makes Image
    // write nothing.
    QByteArray ImageData(const QTextImageFormat& f) const { return StoredBytes(doc_, f.name()); }

    // A paragraph's content split where it is written apart: runs of text,
    // and each picture and kept element at its object character. Other
    // characters of an object's format are text (TextFormatBeside): text
    // that took a picture's format where it was inserted draws no picture.
    struct Piece {
        enum Kind { Text, Picture, KeptElement } kind;
        QString text;
        QTextCharFormat format;
    };

    // A text fragment goes through whole, with its object properties stripped. An object fragment
    // is split at each object replacement character, and each such character becomes its own
    // Picture or KeptElement piece with the full format. For example, x, U+FFFC, y under an image
    // format gives text "x", a picture, and text "y".
    static void AddPieces(const QTextFragment& frag, std::vector<Piece>& out)
    {
        const QTextCharFormat cf = frag.charFormat();
        const Piece::Kind object = IsKeptElement(cf) ? Piece::KeptElement
                                   : cf.isImageFormat() ? Piece::Picture
                                                        : Piece::Text;
        const QTextCharFormat textFormat = TextFormatBeside(cf);
        if (object == Piece::Text) {
            out.push_back({Piece::Text, frag.text(), textFormat});
            return;
        }
        QString text;
        for (QChar ch : frag.text()) {
            if (ch != QChar::ObjectReplacementCharacter) {
                text += ch;
                continue;
            }
            if (!text.isEmpty())
                out.push_back({Piece::Text, text, textFormat});
            text.clear();
            out.push_back({object, QString(ch), cf});
        }
        if (!text.isEmpty())
            out.push_back({Piece::Text, text, textFormat});
    }

    void Block(const QTextBlock& block)
    {
        // A kept element stands between paragraphs, as the table it holds
        // did; text typed beside it goes into paragraphs of this block's
        // format before and after it.
        std::vector<Piece> all;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (const QTextFragment frag = it.fragment(); frag.isValid())
                AddPieces(frag, all);
        // Text before each kept element is written as one paragraph, and any trailing text as
        // another. A block with no kept element always gets one paragraph, even an empty one, so
        // blank lines survive. A block holding only a kept element writes no paragraph.
        std::vector<Piece> pieces;
        bool keptAny = false;
        for (Piece& piece : all) {
            if (piece.kind == Piece::KeptElement) {
                if (!pieces.empty())
                    Paragraph(block, pieces);
                pieces.clear();
                Kept(piece.format);
                keptAny = true;
                continue;
            }
            pieces.push_back(std::move(piece));
        }
        if (!pieces.empty() || !keptAny)
            Paragraph(block, pieces);
    }

    // The stored XML of a kept element, token by token as it was read.
    void Kept(const QTextCharFormat& f)
    {
        QXmlStreamReader kept(f.property(kKeptXml).toByteArray());
        kept.setNamespaceProcessing(false);
        // Start-of-document, end-of-document and invalid tokens are skipped so that the captured
        // element lands inline in this document; the stored bytes are those that CaptureElement
        // produced.
        while (!kept.atEnd()) {
            const auto token = kept.readNext();
            if (token == QXmlStreamReader::StartDocument || token == QXmlStreamReader::EndDocument ||
                token == QXmlStreamReader::Invalid)
                continue;
            w_.writeCurrentToken(kept);
        }
    }

    void Paragraph(const QTextBlock& block, const std::vector<Piece>& pieces)
    {
        const QTextBlockFormat bf = block.blockFormat();
        w_.writeStartElement(QStringLiteral("p"));
        if (bf.hasProperty(QTextFormat::BlockAlignment))
            w_.writeAttribute(QStringLiteral("align"), AlignText(bf.alignment()));
        // Direction is written as rtl, ltr or auto; the reader maps any value other than rtl and
        // ltr to auto.
        if (bf.hasProperty(QTextFormat::LayoutDirection))
            w_.writeAttribute(QStringLiteral("dir"), bf.layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl")
                                                   : bf.layoutDirection() == Qt::LeftToRight ? QStringLiteral("ltr")
                                                                                              : QStringLiteral("auto"));
        // Line height travels together with its type as an integer; on reading, the height is
        // bounded through LineHeightWithin.
        if (bf.hasProperty(QTextFormat::LineHeight)) {
            w_.writeAttribute(QStringLiteral("lineheight"), Num(bf.lineHeight()));
            w_.writeAttribute(QStringLiteral("linetype"), QString::number(bf.lineHeightType()));
        }
        // A block that opens a table cell or follows a table shares its
        // format with the frame marker (the cell's spans live there): only
        // free-standing blocks carry a format of their own.
        if (!block.charFormat().hasProperty(QTextFormat::ObjectIndex) && HasCharAttributes(block.charFormat())) {
            w_.writeEmptyElement(QStringLiteral("pf"));
            CharAttributes(block.charFormat());
        }
        // Neighbouring fragments of one format are written as one run.
        QString pending;
        QTextCharFormat pendingFormat;
        bool havePending = false;
        auto flush = [&] {
            if (!havePending)
                return;
            w_.writeStartElement(QStringLiteral("r"));
            CharAttributes(pendingFormat);
            Text(pending);
            w_.writeEndElement();
            pending.clear();
            havePending = false;
        };
        for (const Piece& piece : pieces) {
            if (piece.kind == Piece::Picture) {
                flush();
                Image(piece.format.toImageFormat());
                continue;
            }
            // Formats are compared whole, so only adjacent pieces with identical formats merge
            // into one <r>; a picture always ends the run before it.
            if (havePending && !(piece.format == pendingFormat))
                flush();
            pendingFormat = piece.format;
            havePending = true;
            pending += piece.text;
        }
        flush();
        w_.writeEndElement();
    }

    // Opens the table's element with its attributes and column widths; its
    // cells follow (FrameContent).
    void StartTable(const QTextTable& table)
    {
        // Only table properties that are set explicitly are written. This mirrors TableBody, which
        // clears Qt's default border before applying the file's values.
        const QTextTableFormat tf = table.format();
        w_.writeStartElement(QStringLiteral("table"));
        w_.writeAttribute(QStringLiteral("rows"), QString::number(table.rows()));
        w_.writeAttribute(QStringLiteral("cols"), QString::number(table.columns()));
        if (tf.hasProperty(QTextFormat::FrameBorder))
            w_.writeAttribute(QStringLiteral("border"), Num(tf.border()));
        if (tf.hasProperty(QTextFormat::FrameBorderStyle))
            w_.writeAttribute(QStringLiteral("borderstyle"), QString::number(int(tf.borderStyle())));
        if (tf.hasProperty(QTextFormat::FrameBorderBrush))
            w_.writeAttribute(QStringLiteral("bordercolor"), ColorText(tf.borderBrush().color()));
        if (tf.hasProperty(QTextFormat::TableCellSpacing))
            w_.writeAttribute(QStringLiteral("spacing"), Num(tf.cellSpacing()));
        if (tf.hasProperty(QTextFormat::TableCellPadding))
            w_.writeAttribute(QStringLiteral("padding"), Num(tf.cellPadding()));
        if (tf.hasProperty(QTextFormat::BlockAlignment))
            w_.writeAttribute(QStringLiteral("align"), AlignText(tf.alignment()));
        if (tf.hasProperty(QTextFormat::FrameWidth))
            w_.writeAttribute(QStringLiteral("width"), LengthText(tf.width()));
        if (tf.hasProperty(QTextFormat::BackgroundBrush))
            w_.writeAttribute(QStringLiteral("bg"), ColorText(tf.background().color()));
        if (tf.hasProperty(QTextFormat::TableBorderCollapse))
            w_.writeAttribute(QStringLiteral("collapse"), tf.borderCollapse() ? QStringLiteral("true") : QStringLiteral("false"));
        // One empty <col> is written per constraint, in column order; TableBody collects them back
        // into a list.
        if (tf.hasProperty(QTextFormat::TableColumnWidthConstraints)) {
            for (const QTextLength& l : tf.columnWidthConstraints()) {
                w_.writeEmptyElement(QStringLiteral("col"));
                w_.writeAttribute(QStringLiteral("width"), LengthText(l));
            }
        }
    }

    // The cell that starts at `next` (row * columns + column) or after it,
    // row by row; `next` moves past it. Invalid when no cell is left.
    static QTextTableCell NextCell(const QTextTable& table, qint64& next)
    {
        const int cols = table.columns();
        // The index is 64-bit, so rows times columns cannot overflow an int even for a very large
        // table.
        const qint64 cells = qint64(table.rows()) * cols;
        while (next < cells) {
            const int r = int(next / cols);
            const int c = int(next % cols);
            ++next;
            const QTextTableCell cell = table.cellAt(r, c);
            // A merged cell is returned only at its top-left position; every other position it
            // covers reports a different row or column. For example, a 2x2 span at (0,0) is
            // skipped at (0,1), (1,0) and (1,1).
            if (cell.isValid() && cell.row() == r && cell.column() == c)
                return cell;
        }
        return {};
    }

    // Opens the cell's element with its attributes; its content follows.
    void StartCell(const QTextTableCell& cell)
    {
        const QTextTableCellFormat cf = cell.format().toTableCellFormat();
        w_.writeStartElement(QStringLiteral("cell"));
        w_.writeAttribute(QStringLiteral("row"), QString::number(cell.row()));
        w_.writeAttribute(QStringLiteral("col"), QString::number(cell.column()));
        // Spans of 1 are left out; Cell reads a missing span attribute as 1.
        if (cell.rowSpan() != 1)
            w_.writeAttribute(QStringLiteral("rowspan"), QString::number(cell.rowSpan()));
        if (cell.columnSpan() != 1)
            w_.writeAttribute(QStringLiteral("colspan"), QString::number(cell.columnSpan()));
        if (cf.hasProperty(QTextFormat::TextVerticalAlignment))
            w_.writeAttribute(QStringLiteral("valign"), QString::number(int(cf.verticalAlignment())));
        if (cf.hasProperty(QTextFormat::BackgroundBrush))
            w_.writeAttribute(QStringLiteral("bg"), ColorText(cf.background().color()));
    }

    const QTextDocument& doc_;
    QBuffer out_;
    // Writes through out_, the same device that Image appends the raw picture bytes to.
    QXmlStreamWriter w_;
};

// ---- reader -----------------------------------------------------------------

class Reader {
public:
    // `enclosingTables`: tables around where the document goes, which its
    // own tables nest in.
    Reader(const QByteArray& bytes, QTextDocument& doc, ReadBeyond beyond, int enclosingTables = 0)
        : r_(bytes), doc_(doc), cursor_(&doc), keep_(beyond == ReadBeyond::Keep), tableDepth_(enclosingTables)
    {
    }

    bool Run(QString* error)
    {
        // The first start element must be the root; readNextStartElement also returns false on
        // empty or malformed input, which fails here.
        if (!r_.readNextStartElement() || r_.name() != kRoot) {
            Fail(QStringLiteral("not a rich document"));
        } else if (r_.attributes().value(QLatin1String("version")) != kVersion) {
            Fail(QStringLiteral("unsupported version \"%1\"").arg(r_.attributes().value(QLatin1String("version"))));
        } else {
            // The cursor starts in the document's one empty block, which the first paragraph fills
            // instead of adding a block after it.
            freshBlock_ = true;
            // One edit: a cursor outside an edit block lays its paragraph
            // out again after every insertion, which made long paragraphs of
            // many runs cost the square of their length.
            cursor_.beginEditBlock();
            Content(kRoot);
            cursor_.endEditBlock();
        }
        // Errors from Fail and the parser's own errors both end here; the partly built document is
        // cleared, so no half-read content is left behind.
        if (!error_.isEmpty() || r_.hasError()) {
            if (error)
                *error = !error_.isEmpty() ? error_ : r_.errorString();
            doc_.clear();
            return false;
        }
        return true;
    }

private:
    // Keeps the first message, with its line number, for the caller, and raises the error on the
    // stream reader so that every loop testing hasError stops.
    void Fail(const QString& why)
    {
        if (error_.isEmpty())
            error_ = QStringLiteral("%1 (line %2)").arg(why).arg(r_.lineNumber());
        r_.raiseError(why);
    }

    // A missing attribute gives the fallback. A malformed one fails the read and returns whatever
    // toInt produced, which is discarded with the document once Run sees the error.
    int IntAttr(const QXmlStreamAttributes& a, QLatin1String name, int fallback)
    {
        if (!a.hasAttribute(name))
            return fallback;
        bool ok = false;
        const int v = a.value(name).toInt(&ok);
        if (!ok)
            Fail(QStringLiteral("bad number in %1").arg(name));
        return v;
    }

    double DoubleAttr(const QXmlStreamAttributes& a, QLatin1String name)
    {
        // There is no fallback: a missing attribute fails to parse as well, so every caller tests
        // hasAttribute first.
        bool ok = false;
        const double v = a.value(name).toDouble(&ok);
        if (!ok)
            Fail(QStringLiteral("bad number in %1").arg(name));
        return v;
    }

    QColor ColorAttr(const QXmlStreamAttributes& a, QLatin1String name)
    {
        // Accepts whatever QColor::fromString parses, including the #rrggbb and #aarrggbb forms
        // that ColorText writes.
        const QColor c = QColor::fromString(a.value(name));
        if (!c.isValid())
            Fail(QStringLiteral("bad colour in %1").arg(name));
        return c;
    }

    void CharFormat(const QXmlStreamAttributes& a, QTextCharFormat& f)
    {
        if (a.hasAttribute(QLatin1String("font")))
            f.setFontFamilies(a.value(QLatin1String("font")).toString().split(QLatin1Char(',')));
        // Pixel size is set as a raw property, the same way the writer reads it with intProperty.
        if (a.hasAttribute(QLatin1String("size")))
            f.setProperty(QTextFormat::FontPixelSize, IntAttr(a, QLatin1String("size"), 0));
        if (a.hasAttribute(QLatin1String("pt")))
            f.setFontPointSize(DoubleAttr(a, QLatin1String("pt")));
        if (a.hasAttribute(QLatin1String("weight")))
            f.setFontWeight(IntAttr(a, QLatin1String("weight"), 400));
        if (a.hasAttribute(QLatin1String("italic")))
            f.setFontItalic(a.value(QLatin1String("italic")) == QLatin1String("true"));
        if (a.hasAttribute(QLatin1String("underline")))
            f.setUnderlineStyle(QTextCharFormat::UnderlineStyle(IntAttr(a, QLatin1String("underline"), 0)));
        if (a.hasAttribute(QLatin1String("color")))
            f.setForeground(ColorAttr(a, QLatin1String("color")));
        if (a.hasAttribute(QLatin1String("bg")))
            f.setBackground(ColorAttr(a, QLatin1String("bg")));
        // Letter spacing is read only when spacing is present; a missing spacingtype falls back to
        // 0.
        if (a.hasAttribute(QLatin1String("spacing"))) {
            f.setFontLetterSpacingType(QFont::SpacingType(IntAttr(a, QLatin1String("spacingtype"), 0)));
            f.setFontLetterSpacing(DoubleAttr(a, QLatin1String("spacing")));
        }
    }

    // Reads <p> and <table> children until the end of the element `end`.
    void Content(QLatin1String end)
    {
        // The loop ends when the current element has no more child elements. Any child other than
        // <p> or <table> fails the read, and any error stops the loop at once.
        while (!r_.hasError() && r_.readNextStartElement()) {
            if (r_.name() == QLatin1String("p"))
                Paragraph();
            else if (r_.name() == QLatin1String("table"))
                Table();
            else
                Fail(QStringLiteral("unexpected element <%1> in <%2>").arg(r_.name(), end));
        }
    }

    void Paragraph()
    {
        const QXmlStreamAttributes a = r_.attributes();
        QTextBlockFormat bf;
        if (a.hasAttribute(QLatin1String("align"))) {
            Qt::Alignment al;
            if (!ParseAlign(a.value(QLatin1String("align")).toString(), al))
                Fail(QStringLiteral("bad alignment"));
            bf.setAlignment(al);
        }
        if (a.hasAttribute(QLatin1String("dir"))) {
            const auto d = a.value(QLatin1String("dir"));
            bf.setLayoutDirection(d == QLatin1String("rtl") ? Qt::RightToLeft
                                  : d == QLatin1String("ltr") ? Qt::LeftToRight : Qt::LayoutDirectionAuto);
        }
        if (a.hasAttribute(QLatin1String("lineheight"))) {
            const int type = IntAttr(a, QLatin1String("linetype"), 0);
            bf.setLineHeight(LineHeightWithin(DoubleAttr(a, QLatin1String("lineheight")), type), type);
        }
        // The block that opens a cell or follows a table keeps the frame
        // marker's format (see the writer).
        const bool ownFormat = !(freshBlock_ && afterFrame_);
        // The first paragraph of the document, of a cell, or after a table fills the block already
        // under the cursor; every later paragraph inserts a new block.
        if (freshBlock_) {
            cursor_.setBlockFormat(bf);
            // Only a block that owns its format is reset to an empty character format. The first
            // block of a cell keeps the frame marker's format, and its <pf> is ignored below.
            if (ownFormat)
                cursor_.setBlockCharFormat(QTextCharFormat());
            freshBlock_ = false;
        } else {
            cursor_.insertBlock(bf, QTextCharFormat());
        }
        // Any later paragraph in the same cell, or after the same table, owns its format.
        afterFrame_ = false;
        while (!r_.hasError() && r_.readNextStartElement()) {
            if (r_.name() == QLatin1String("pf")) {
                QTextCharFormat cf;
                CharFormat(r_.attributes(), cf);
                if (ownFormat)
                    cursor_.setBlockCharFormat(cf);
                r_.skipCurrentElement();
            } else if (r_.name() == QLatin1String("r")) {
                RunElement();
            } else if (r_.name() == QLatin1String("img")) {
                ImageElement();
            } else {
                Fail(QStringLiteral("unexpected element <%1> in <p>").arg(r_.name()));
            }
        }
    }

    void RunElement()
    {
        QTextCharFormat cf;
        CharFormat(r_.attributes(), cf);
        QString text;
        // Text and <c> escapes are gathered until the run's end element. A code above 0xFFFF
        // fails, since each escape carries a single UTF-16 unit.
        while (!r_.hasError()) {
            const auto token = r_.readNext();
            if (token == QXmlStreamReader::Characters) {
                text += r_.text();
            } else if (token == QXmlStreamReader::StartElement && r_.name() == QLatin1String("c")) {
                bool ok = false;
                const uint v = r_.attributes().value(QLatin1String("v")).toUInt(&ok, 16);
                if (!ok || v > 0xFFFF)
                    Fail(QStringLiteral("bad character"));
                text += QChar(char16_t(v));
                r_.skipCurrentElement();
            } else if (token == QXmlStreamReader::EndElement) {
                break;
            } else if (token == QXmlStreamReader::StartElement) {
                Fail(QStringLiteral("unexpected element <%1> in <r>").arg(r_.name()));
            }
        }
        // An empty run inserts nothing; otherwise the whole run goes in with one insertText call.
        if (!text.isEmpty())
            cursor_.insertText(text, cf);
    }

    void ImageElement()
    {
        const QXmlStreamAttributes a = r_.attributes();
        QTextImageFormat f;
        CharFormat(a, f);
        f.setName(a.value(QLatin1String("name")).toString());
        if (a.hasAttribute(QLatin1String("width")))
            f.setWidth(DoubleAttr(a, QLatin1String("width")));
        if (a.hasAttribute(QLatin1String("height")))
            f.setHeight(DoubleAttr(a, QLatin1String("height")));
        // readElementText leaves the reader on the closing </img>. The encoded text is ASCII, so
        // toLatin1 keeps it byte for byte.
        const QByteArray data = QByteArray::fromBase64(r_.readElementText().toLatin1());
        if (data.isEmpty())
            return; // written by older versions for a picture that had lost its data
        // Decoded once here: the document draws the image, never the bytes.
        // Bytes that are no picture are left out: Qt's picture drawing, given
        // a resource it cannot decode, opens a file of the picture's name
        // instead, and a stored name may be any path (a FIFO that blocks, a
        // picture of someone else's).
        const StoredPicture picture = PictureFromStored(data);
        if (picture.image.isNull()) {
            qWarning("Rich content: picture \"%s\" left out (line %lld): "
                     "its stored data is not a picture that can be read",
                     qPrintable(f.name()), qlonglong(r_.lineNumber()));
            return;
        }
        // The decoded picture is registered under the image's name before the image format that
        // refers to it is inserted.
        AddPicture(doc_, f.name(), picture);
        cursor_.insertImage(f);
    }

    void Table()
    {
        // Tables nest through cells; a bound keeps a hostile file from
        // exhausting the stack. A table beyond it is left out, the rest read.
        if (!TableFits(tableDepth_)) {
            // The depth counts the tables around the document plus the tables open in this read.
            // For example, a top-level table of content going inside two tables is checked with 2.
            ++cuts_.deepTables;
            // Rows and columns are passed as 0 because a table cut for depth has not had its size
            // read.
            LeaveOut(0, 0);
            return;
        }
        // Raising the depth before the body and lowering it after means sibling tables are checked
        // at the same depth.
        ++tableDepth_;
        TableBody();
        --tableDepth_;
    }

    void TableBody()
    {
        const QXmlStreamAttributes a = r_.attributes();
        const int rows = IntAttr(a, QLatin1String("rows"), 0);
        const int cols = IntAttr(a, QLatin1String("cols"), 0);
        // A missing rows or cols attribute reads as 0 and fails here.
        if (rows < 1 || cols < 1) {
            Fail(QStringLiteral("bad table size"));
            return;
        }
        // Laying a table out costs more than in proportion to its cells:
        // all tables of a content share one budget.
        if (qint64(rows) * cols > kMaxCells - cellsUsed_) {
            ++cuts_.bigTables;
            if (qint64(rows) * cols > qint64(cuts_.largestRows) * cuts_.largestCols) {
                cuts_.largestRows = rows;
                cuts_.largestCols = cols;
            }
            LeaveOut(rows, cols);
            return;
        }
        // Only tables that are read count against the budget; tables nested inside them add their
        // own cells when they are read.
        cellsUsed_ += rows * cols;
        QTextTableFormat tf;
        // insertTable starts from a format carrying Qt's own defaults; keep
        // only what the file says.
        tf.clearProperty(QTextFormat::FrameBorder);
        if (a.hasAttribute(QLatin1String("border")))
            tf.setBorder(DoubleAttr(a, QLatin1String("border")));
        if (a.hasAttribute(QLatin1String("borderstyle")))
            tf.setBorderStyle(QTextFrameFormat::BorderStyle(IntAttr(a, QLatin1String("borderstyle"), 0)));
        if (a.hasAttribute(QLatin1String("bordercolor")))
            tf.setBorderBrush(ColorAttr(a, QLatin1String("bordercolor")));
        if (a.hasAttribute(QLatin1String("spacing")))
            tf.setCellSpacing(DoubleAttr(a, QLatin1String("spacing")));
        if (a.hasAttribute(QLatin1String("padding")))
            tf.setCellPadding(DoubleAttr(a, QLatin1String("padding")));
        if (a.hasAttribute(QLatin1String("align"))) {
            Qt::Alignment al;
            if (!ParseAlign(a.value(QLatin1String("align")).toString(), al))
                Fail(QStringLiteral("bad alignment"));
            tf.setAlignment(al);
        }
        if (a.hasAttribute(QLatin1String("width"))) {
            QTextLength l;
            if (!ParseLength(a.value(QLatin1String("width")).toString(), l))
                Fail(QStringLiteral("bad width"));
            tf.setWidth(l);
        }
        if (a.hasAttribute(QLatin1String("bg")))
            tf.setBackground(ColorAttr(a, QLatin1String("bg")));
        if (a.hasAttribute(QLatin1String("collapse")))
            tf.setBorderCollapse(a.value(QLatin1String("collapse")) == QLatin1String("true"));
        // An attribute error stops here, before anything is inserted into the document.
        if (r_.hasError())
            return;

        freshBlock_ = false;
        // Pending cell formats of an enclosing table are set aside while this table's cells are
        // read, and restored afterwards, so each table applies only its own cells' formats.
        std::vector<PendingCellFormat> outerFormats = std::move(cellFormats_);
        cellFormats_.clear();
        QTextTable* table = cursor_.insertTable(rows, cols, tf);
        // The format Qt actually gave the table is reused when column widths are set, so the
        // widths are added to it rather than replacing it with tf.
        QTextTableFormat exact = table->format();
        QList<QTextLength> widths;
        bool haveWidths = false;
        while (!r_.hasError() && r_.readNextStartElement()) {
            if (r_.name() == QLatin1String("col")) {
                QTextLength l;
                if (!ParseLength(r_.attributes().value(QLatin1String("width")).toString(), l))
                    Fail(QStringLiteral("bad column width"));
                widths.append(l);
                haveWidths = true;
                r_.skipCurrentElement();
            } else if (r_.name() == QLatin1String("cell")) {
                Cell(*table);
            } else {
                Fail(QStringLiteral("unexpected element <%1> in <table>").arg(r_.name()));
            }
        }
        if (haveWidths) {
            exact.setColumnWidthConstraints(widths);
            table->setFormat(exact);
        }
        // Cell formats go on once every merge is done: a merge rewrites the
        // formats of the cells it touches.
        for (const PendingCellFormat& p : cellFormats_) {
            QTextTableCell cell = table->cellAt(p.row, p.col);
            QTextTableCellFormat cf = cell.format().toTableCellFormat();
            if (p.valign)
                cf.setVerticalAlignment(*p.valign);
            if (p.background)
                cf.setBackground(*p.background);
            cell.setFormat(cf);
        }
        cellFormats_ = std::move(outerFormats);
        // Continue after the table, in the block that follows it.
        cursor_ = table->lastCursorPosition();
        cursor_.movePosition(QTextCursor::NextBlock);
        // The next paragraph fills the block after the table and keeps that block's format, as the
        // writer expects for blocks that follow a table.
        freshBlock_ = true;
        afterFrame_ = true;
    }

    // The table at the reader is beyond the bounds: skipped, or kept in its
    // place as one object character holding its XML (see ReadBeyond). It
    // stands where a paragraph would, so it takes the fresh block or a new
    // one; what follows it starts a paragraph of its own.
    void LeaveOut(int rows, int cols)
    {
        if (!keep_) {
            // In drop mode the element is consumed together with everything it holds.
            r_.skipCurrentElement();
            return;
        }
        cuts_.kept = true;
        QTextCharFormat f;
        f.setObjectType(kKeptObject);
        f.setProperty(kKeptXml, CaptureElement());
        // Rows and columns are 0 for a table cut for depth, and the table's real size for one cut
        // by the cell budget.
        f.setProperty(kKeptRows, rows);
        f.setProperty(kKeptCols, cols);
        // A malformed element inside the captured table leaves nothing inserted.
        if (r_.hasError())
            return;
        if (freshBlock_)
            freshBlock_ = false;
        else
            cursor_.insertBlock(QTextBlockFormat(), QTextCharFormat());
        afterFrame_ = false;
        cursor_.insertText(QString(QChar::ObjectReplacementCharacter), f);
    }

    // The element at the reader, copied token by token until its end; the
    // reader is left on its end element. Iterative: the nesting it holds
    // costs no stack.
    QByteArray CaptureElement()
    {
        QByteArray xml;
        QXmlStreamWriter w(&xml);
        w.setAutoFormatting(false);
        int depth = 0;
        // Reading starts on the table's start element, so depth becomes 1 on the first pass;
        // tokens are written until depth returns to 0 at the matching end element. For example,
        // <table><cell/></table> passes through depths 1, 2, 1, 0.
        while (!r_.hasError()) {
            if (r_.isStartElement())
                ++depth;
            else if (r_.isEndElement())
                --depth;
            w.writeCurrentToken(r_);
            if (depth == 0)
                break;
            r_.readNext();
        }
        return xml;
    }

    void Cell(QTextTable& table)
    {
        const QXmlStreamAttributes a = r_.attributes();
        const int row = IntAttr(a, QLatin1String("row"), -1);
        const int col = IntAttr(a, QLatin1String("col"), -1);
        const int rowSpan = IntAttr(a, QLatin1String("rowspan"), 1);
        const int colSpan = IntAttr(a, QLatin1String("colspan"), 1);
        // The whole span must lie inside the table. For example, in a 3x3 table a cell at row 2
        // with rowspan 2 fails, because 2 + 2 > 3.
        if (row < 0 || col < 0 || row >= table.rows() || col >= table.columns() || rowSpan < 1 || colSpan < 1 ||
            row + rowSpan > table.rows() || col + colSpan > table.columns()) {
            Fail(QStringLiteral("bad cell position"));
            return;
        }
        // The cells are merged before the content is read, so the content goes into the merged
        // cell.
        if (rowSpan > 1 || colSpan > 1)
            table.mergeCells(row, col, rowSpan, colSpan);
        QTextTableCell cell = table.cellAt(row, col);
        PendingCellFormat pending{row, col, {}, {}};
        if (a.hasAttribute(QLatin1String("valign")))
            pending.valign = QTextCharFormat::VerticalAlignment(IntAttr(a, QLatin1String("valign"), 0));
        if (a.hasAttribute(QLatin1String("bg")))
            pending.background = ColorAttr(a, QLatin1String("bg"));
        // Only cells that set valign or bg are queued for TableBody.
        if (pending.valign || pending.background)
            cellFormats_.push_back(pending);
        // The table's own cursor is saved and restored around the cell. Afterwards no paragraph is
        // pending, because what follows inside <table> is another <cell> or <col>.
        const QTextCursor outer = cursor_;
        cursor_ = cell.firstCursorPosition();
        freshBlock_ = true;
        afterFrame_ = true;
        Content(QLatin1String("cell"));
        cursor_ = outer;
        freshBlock_ = false;
        afterFrame_ = false;
    }

    // A cell's position and the format values it asked for, applied by TableBody once all merges
    // are done.
    struct PendingCellFormat {
        int row;
        int col;
        std::optional<QTextCharFormat::VerticalAlignment> valign;
        std::optional<QColor> background;
    };

    QXmlStreamReader r_;
    QTextDocument& doc_;
    // Pending formats of the table being read; TableBody swaps them out while nested tables are
    // read.
    std::vector<PendingCellFormat> cellFormats_;
    QTextCursor cursor_;
    // True while the cursor's block is empty and waiting for the next paragraph, rather than a new
    // block being needed.
    bool freshBlock_ = true;
    bool afterFrame_ = false;  // the fresh block opens a cell or follows a table
    bool keep_ = false;
    // Tables open around the current point, starting from the enclosing count given to the
    // constructor.
    int tableDepth_ = 0;
    // Cells of every table read so far, checked against kMaxCells.
    int cellsUsed_ = 0;
    // What was cut during the read; Cuts returns it after a successful Run.
    ReadCuts cuts_;
    QString error_;

public:
    const ReadCuts& Cuts() const { return cuts_; }
};

}  // namespace

// Single-height values pass unchanged; other types are capped, proportional heights at
// kMaxLineSpacing and every other type at kMaxLinePixels.
double LineHeightWithin(double height, int type)
{
    if (!(height > 0))
        return 0;  // NaN as well
    if (type == QTextBlockFormat::SingleHeight)
        return height;  // not used for single lines
    return std::min(height, double(type == QTextBlockFormat::ProportionalHeight ? kMaxLineSpacing : kMaxLinePixels));
}

// Sums rows times columns over every table at any frame depth, using an explicit stack instead of
// recursion; a merged cell counts every grid position it covers.
int CellCount(const QTextDocument& doc)
{
    int cells = 0;
    std::vector<const QTextFrame*> frames{doc.rootFrame()};
    while (!frames.empty()) {
        const QTextFrame* f = frames.back();
        frames.pop_back();
        if (const auto* table = qobject_cast<const QTextTable*>(f))
            cells += table->rows() * table->columns();
        for (const QTextFrame* child : f->childFrames())
            frames.push_back(child);
    }
    return cells;
}

bool IsRichContent(const QByteArray& bytes)
{
    // Only the first 512 bytes are examined, and the first start element decides, so a declaration
    // or comments before the root are allowed; a root tag that is not complete within those bytes
    // is not recognised.
    QXmlStreamReader r(bytes.left(512));
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement)
            return r.name() == kRoot;
        if (t == QXmlStreamReader::Invalid)
            return false;
    }
    return false;
}

bool IsKeptElement(const QTextFormat& format)
{
    // Both the object type and the stored XML are required, so a format with the type but no XML
    // is treated as an ordinary object character.
    return format.objectType() == kKeptObject && format.hasProperty(kKeptXml);
}

QTextCharFormat TextFormatBeside(const QTextCharFormat& format)
{
    // Removes object, image and kept-element properties, as well as vertical alignment, leaving
    // only the text formatting; the writer uses it for text that shares a picture's format.
    QTextCharFormat f = format;
    for (int p : {int(QTextFormat::ObjectType), int(QTextFormat::ObjectIndex), int(QTextFormat::ImageName),
                  int(QTextFormat::ImageWidth), int(QTextFormat::ImageHeight), int(QTextFormat::ImageQuality),
                  int(QTextFormat::ImageAltText), int(QTextFormat::ImageTitle),
                  int(QTextFormat::TextVerticalAlignment), kKeptXml, kKeptRows, kKeptCols})
        f.clearProperty(p);
    return f;
}

QTextCharFormat LinkAsText(const QTextCharFormat& format)
{
    QTextCharFormat f = format;
    // Anchor properties always go. Colour and underline are cleared as well only when there was an
    // href, so an anchor with only a name keeps its colour and underline.
    const bool link = !f.anchorHref().isEmpty();
    for (int p : {int(QTextFormat::IsAnchor), int(QTextFormat::AnchorHref), int(QTextFormat::AnchorName)})
        f.clearProperty(p);
    if (link)
        for (int p : {int(QTextFormat::ForegroundBrush), int(QTextFormat::TextUnderlineStyle),
                      int(QTextFormat::FontUnderline)})
            f.clearProperty(p);
    return f;
}

bool Read(const QByteArray& bytes, QTextDocument& doc, QString* error, ReadCuts* cuts, ReadBeyond beyond)
{
    // The document is cleared first. Cuts are reported only on success and reset to an empty
    // ReadCuts otherwise.
    doc.clear();
    Reader reader(bytes, doc, beyond);
    const bool ok = reader.Run(error);
    if (cuts)
        *cuts = ok ? reader.Cuts() : ReadCuts{};
    return ok;
}

QByteArray PngBytes(const QImage& image)
{
    QByteArray png;
    // A null image gives an empty array; the buffer writes straight into png.
    if (image.isNull())
        return png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    return png;
}

QByteArray Write(const QTextDocument& doc)
{
    QByteArray out;
    // A fresh Writer per call; its buffer and stream writer live only for this call.
    Writer(doc, &out).Run();
    return out;
}

ReadCuts KeepStoredFormat(QTextDocument& doc, int enclosingTables)
{
    // List markers become text, so that the items stay told apart. The
    // markers are taken first: taking an item out of its list renumbers the
    // items after it.
    std::vector<std::pair<QTextBlock, QString>> items;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (QTextList* list = b.textList()) {
            const QTextListFormat::Style style = list->format().style();
            const bool bullet = style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle ||
                                style == QTextListFormat::ListSquare;
            // Bullet styles become a bullet character; other styles take Qt's item text, such as
            // "3." for the third decimal item, followed by a space.
            const QString marker = bullet ? QString(QChar(0x2022)) : list->itemText(b);
            items.emplace_back(b, marker + QLatin1Char(' '));
        }
    }
    QTextCursor c(&doc);
    c.beginEditBlock();
    // A link becomes its text (LinkAsText).
    struct Link {
        int position;
        int length;
        QTextCharFormat format;
    };
    std::vector<Link> links;
    // Link fragments are collected first and reformatted afterwards, so changing formats does not
    // disturb the fragment iteration.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            if (!f.isAnchor() && !f.hasProperty(QTextFormat::AnchorHref))
                continue;
            links.push_back({frag.position(), frag.length(), LinkAsText(f)});
        }
    }
    for (const Link& link : links) {
        c.setPosition(link.position);
        c.setPosition(link.position + link.length, QTextCursor::KeepAnchor);
        c.setCharFormat(link.format);
    }
    for (const auto& [b, marker] : items) {
        // The marker takes the format of the item's first fragment, or the block's character
        // format when the item is empty, without its object type, so it looks like the item's
        // text.
        QTextCharFormat f = b.charFormat();
        if (b.begin() != b.end())
            f = b.begin().fragment().charFormat();
        f.clearProperty(QTextFormat::ObjectType);
        b.textList()->remove(b);
        c.setPosition(b.position());
        c.insertText(marker, f);
    }
    c.endEditBlock();
    // The edited document is written and read back in drop mode, so the result holds only what
    // this format carries and no kept elements; enclosingTables lets tables be cut where the
    // content will be inserted.
    const QByteArray bytes = Write(doc);
    doc.clear();
    Reader reader(bytes, doc, ReadBeyond::Drop, enclosingTables);
    // A failed read leaves the document cleared and reports an empty ReadCuts.
    return reader.Run(nullptr) ? reader.Cuts() : ReadCuts{};
}

QByteArray FromPlainText(const QString& text, const QString& family, int pixelSize, unsigned rgb)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat cf;
    cf.setFontFamilies({family});
    cf.setProperty(QTextFormat::FontPixelSize, pixelSize);
    cf.setForeground(QColor::fromRgb(rgb));
    // Each line becomes one paragraph, so "a\n\nb" gives three paragraphs, the middle one empty.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // The format is set on each block as well as on its text, so empty lines keep the family,
        // size and colour too.
        if (i > 0)
            cursor.insertBlock(QTextBlockFormat(), cf);
        else
            cursor.setBlockCharFormat(cf);
        cursor.insertText(lines[i], cf);
    }
    return Write(doc);
}

}  // namespace richtext
