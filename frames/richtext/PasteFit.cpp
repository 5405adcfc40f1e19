#include "frames/richtext/PasteFit.h"

#include "frames/richtext/RichPictures.h"
#include "frames/richtext/TableWalk.h"

#include "display/render/RichPages.h"
#include "display/richtext/SealedDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QGlyphRun>
#include <QImage>
#include <QHash>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>

namespace richtools {

namespace {

// Pixels between a pasted cell's text and its edge, at the least.
constexpr qreal kMinCellPadding = 2;

struct Line {
    qreal width = 0;
    QColor color;
};

// The widest line any cell of table draws on any of its sides.
Line WidestCellLine(const QTextTable& table)
{
    Line widest;
    for (int r = 0; r < table.rows(); ++r) {
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            if (!cell.isValid() || cell.row() != r || cell.column() != c)
                continue;
            const QTextTableCellFormat f = cell.format().toTableCellFormat();
            const std::array<Line, 4> sides{{
                {f.topBorderStyle() == QTextFrameFormat::BorderStyle_None ? 0 : f.topBorder(), f.topBorderBrush().color()},
                {f.bottomBorderStyle() == QTextFrameFormat::BorderStyle_None ? 0 : f.bottomBorder(),
                 f.bottomBorderBrush().color()},
                {f.leftBorderStyle() == QTextFrameFormat::BorderStyle_None ? 0 : f.leftBorder(), f.leftBorderBrush().color()},
                {f.rightBorderStyle() == QTextFrameFormat::BorderStyle_None ? 0 : f.rightBorder(),
                 f.rightBorderBrush().color()},
            }};
            for (const Line& side : sides)
                if (side.width > widest.width)
                    widest = side;
        }
    }
    return widest;
}

// The width the table asks for in pixels: its own fixed width, else the sum
// of its fixed column widths.
qreal FixedWidth(const QTextTableFormat& f)
{
    if (f.width().type() == QTextLength::FixedLength)
        return f.width().rawValue();
    qreal sum = 0;
    for (const QTextLength& l : f.columnWidthConstraints())
        if (l.type() == QTextLength::FixedLength)
            sum += l.rawValue();
    return sum;
}

// Fixed column widths become shares of what relative columns leave; the
// table spans the width it is laid out at.
void MakeRelative(QTextTableFormat& f)
{
    QList<QTextLength> columns = f.columnWidthConstraints();
    qreal fixed = 0;
    qreal percent = 0;
    for (const QTextLength& l : columns) {
        if (l.type() == QTextLength::FixedLength)
            fixed += l.rawValue();
        else if (l.type() == QTextLength::PercentageLength)
            percent += l.rawValue();
    }
    const qreal share = std::max<qreal>(0, 100 - percent);
    for (QTextLength& l : columns)
        if (l.type() == QTextLength::FixedLength)
            l = fixed > 0 ? QTextLength(QTextLength::PercentageLength, l.rawValue() * share / fixed)
                          : QTextLength(QTextLength::VariableLength, 0);
    f.setColumnWidthConstraints(columns);
    f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
}

// The size a picture is drawn at: its own width and height where given,
// else its pixels'.
QSize DrawnSize(const QTextImageFormat& f, const QImage& image)
{
    const bool w = f.hasProperty(QTextFormat::ImageWidth) && f.width() > 0;
    const bool h = f.hasProperty(QTextFormat::ImageHeight) && f.height() > 0;
    if (w && h)
        return QSize(qRound(f.width()), qRound(f.height()));
    if (w && image.width() > 0)
        return QSize(qRound(f.width()), qRound(f.width() * image.height() / image.width()));
    if (h && image.height() > 0)
        return QSize(qRound(f.height() * image.width() / image.height()), qRound(f.height()));
    return image.size();
}

// True when no installed font draws `ch`: laid out alone, it gets the empty
// glyph, whatever font the layout falls back to. Letters, digits and marks
// of the common scripts are looked up once each, for the life of the
// program: the fonts installed stay as they are while it runs.
bool NoFontDraws(char32_t ch, const QFont& font)
{
    if (ch < 0x250 || QChar::category(ch) == QChar::Other_Control || QChar::category(ch) == QChar::Other_Format ||
        QChar::isSpace(ch))
        return false; // Latin, controls, joiners and spaces: drawn or not drawn at all
    static QHash<char32_t, bool> known;
    if (const auto found = known.constFind(ch); found != known.constEnd())
        return found.value();
    QTextLayout alone(QString::fromUcs4(&ch, 1), font);
    alone.beginLayout();
    alone.createLine();
    alone.endLayout();
    bool missing = false;
    for (const QGlyphRun& run : alone.glyphRuns())
        for (quint32 glyph : run.glyphIndexes())
            missing = missing || glyph == 0;
    known.insert(ch, missing);
    return missing;
}

// The width of the widest table of doc as laid out, in whole pixels.
int TablesWidth(QTextDocument& doc)
{
    qreal widest = 0;
    for (QTextFrame* child : doc.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(child))
            widest = std::max(widest, doc.documentLayout()->frameBoundingRect(table).width());
    return int(std::ceil(widest - 0.5));
}

// A word of a table's cell (at any depth) that doc, laid out at `width`,
// breaks over two lines where it offers no break; empty when none is.
QString BrokenTableWord(QTextDocument& doc, int width)
{
    doc.setTextWidth(width);
    (void)doc.documentLayout()->documentSize();
    QString found;
    ForEachTable(*doc.rootFrame(), [&found](QTextTable& table) {
        for (QTextFrame::iterator it = table.begin(); found.isEmpty() && !it.atEnd(); ++it) {
            const QTextBlock block = it.currentBlock();
            const QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
            if (!layout || layout->lineCount() < 2)
                continue;
            const QString text = block.text();
            QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
            for (int i = 1; i < layout->lineCount(); ++i) {
                const int at = layout->lineAt(i).textStart();
                breaks.setPosition(at);
                if (at <= 0 || at >= text.size() || breaks.isAtBoundary())
                    continue;
                // The word as written, between the spaces around it.
                qsizetype from = at;
                while (from > 0 && !text[from - 1].isSpace())
                    --from;
                qsizetype to = at;
                while (to < text.size() && !text[to].isSpace())
                    ++to;
                found = text.mid(from, to - from);
                break;
            }
        }
    });
    return found;
}

// A width, from `from` up, at which doc breaks no word of its tables, and
// little more than the least. Qt lays a table out breaking lines between
// words and, when that makes it wider than its room, again breaking them
// anywhere: laid out between words alone, the tables take the width their
// columns' widest words need, which is where to start. Rounding can leave a
// word broken there; the width then grows by an eighth at a time and is
// narrowed back by halving. Each try lays the whole of doc out. Widths
// beyond a few thousand pixels are not told apart.
int WidthForWholeWords(QTextDocument& doc, int from)
{
    constexpr int kWidest = 1 << 14;
    const QTextOption kept = doc.defaultTextOption();
    QTextOption betweenWords = kept;
    betweenWords.setWrapMode(QTextOption::WordWrap);
    doc.setDefaultTextOption(betweenWords);
    doc.setTextWidth(from);
    int whole = std::clamp(TablesWidth(doc), from + 1, kWidest);
    doc.setDefaultTextOption(kept);
    int broken = whole - 1;
    const int step = std::max(1, whole / 8);
    while (whole < kWidest && !BrokenTableWord(doc, whole).isEmpty()) {
        broken = whole;
        whole = std::min(kWidest, whole + step);
    }
    while (whole - broken > 1) {
        const int mid = broken + (whole - broken) / 2;
        (BrokenTableWord(doc, mid).isEmpty() ? whole : broken) = mid;
    }
    return whole;
}

}  // namespace

void FitTables(QTextDocument& piece, int width)
{
    ForEachTable(*piece.rootFrame(), [width](QTextTable& table) {
        QTextTableFormat f = table.format();
        bool changed = false;
        if (width > 0 && FixedWidth(f) > width) {
            MakeRelative(f);
            changed = true;
        }
        // The program showed its cells with room around their text (a
        // spreadsheet's cell margins); laid out without it, the text of
        // neighbouring cells runs together ("-4" beside "1234567.891" reads
        // "-41234567.891").
        if (f.cellPadding() < kMinCellPadding) {
            f.setCellPadding(kMinCellPadding);
            changed = true;
        }
        const Line line = WidestCellLine(table);
        if (f.border() <= 0 && line.width > 0) {
            const int border = std::max(1, qRound(line.width));
            f.setBorder(border);
            f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            f.setBorderBrush(line.color);
            // Neighbouring cell lines lie on one another.
            f.setCellSpacing(-border);
            changed = true;
        }
        if (changed)
            table.setFormat(f);
    });
}

void TrimCellEnds(QTextDocument& piece)
{
    ForEachTable(*piece.rootFrame(), [&piece](QTextTable& table) {
        for (int r = 0; r < table.rows(); ++r) {
            for (int c = 0; c < table.columns(); ++c) {
                const QTextTableCell cell = table.cellAt(r, c);
                if (!cell.isValid() || cell.row() != r || cell.column() != c)
                    continue;
                const QTextBlock last = piece.findBlock(cell.lastPosition());
                const QString text = last.text();
                qsizetype keep = text.size();
                while (keep > 0 && text.at(keep - 1) == QLatin1Char(' '))
                    --keep;
                if (keep == text.size())
                    continue;
                QTextCursor end(&piece);
                end.setPosition(last.position() + int(keep));
                end.setPosition(last.position() + int(text.size()), QTextCursor::KeepAnchor);
                end.removeSelectedText();
            }
        }
    });
}

QStringList OversizeReports(QTextDocument& piece, const QTextDocument& data, QSize region, const Texts& texts,
                            bool paged)
{
    QStringList out;
    if (region.isEmpty())
        return out;
    for (const auto& [pos, f] : PicturesOf(piece)) {
        const QImage image = PictureImage(data, f.name());
        if (image.isNull())
            continue;
        const QSize drawn = DrawnSize(f, image);
        const int pages = paged && drawn.height() > region.height() ? PicturePages(piece, data, pos, region) : 1;
        if (QString larger = PictureLargerReportIfLarger(drawn, region, texts, pages); !larger.isEmpty())
            out << larger;
    }
    // Laid out as the panel lays it out: at the region's width, no margin.
    const qreal oldWidth = piece.textWidth();
    const qreal oldMargin = piece.documentMargin();
    piece.setDocumentMargin(0);
    const QString broken = BrokenTableWord(piece, region.width());
    if (!broken.isEmpty()) {
        // The panel wraps a word that does not fit its cell at any letter
        // ("08:15" one digit a line): what to say is the width at which
        // none is.
        out << texts.GetParam(QStringLiteral("TableWordsBroken"))
                   .arg(WidthForWholeWords(piece, region.width()))
                   .arg(region.width())
                   .arg(broken);
    } else {
        piece.setTextWidth(region.width());
        const int needed = TablesWidth(piece);
        if (needed > region.width())
            out << texts.GetParam(QStringLiteral("TableWiderThanRegion")).arg(needed).arg(region.width());
    }
    piece.setTextWidth(oldWidth);
    piece.setDocumentMargin(oldMargin);
    return out;
}

QString UndrawableReport(QTextDocument& doc, int from, int to, const Texts& texts)
{
    qsizetype count = 0;
    QString sample;
    for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.charFormat().objectType() != QTextFormat::NoObject)
                continue; // pictures and kept elements draw no glyphs
            const int a = std::max(frag.position(), from);
            const int z = std::min(frag.position() + frag.length(), to);
            if (a >= z)
                continue;
            const QFont font = frag.charFormat().font();
            for (char32_t ch : QStringView(frag.text()).mid(a - frag.position(), z - a).toUcs4()) {
                if (NoFontDraws(ch, font)) {
                    ++count;
                    const QString one = QString::fromUcs4(&ch, 1);
                    if (sample.size() < 16 && !sample.contains(one))
                        sample += (sample.isEmpty() ? QString() : QStringLiteral(" ")) + one;
                }
            }
        }
    }
    if (count == 0)
        return {};
    return texts.GetParam(QStringLiteral("TextNoFontDraws")).arg(count).arg(sample);
}

int PicturePages(const QTextDocument& doc, const QTextDocument& data, int pos, QSize region)
{
    if (region.isEmpty())
        return 1;
    // A copy that opens no file a picture's name may point at; the pictures
    // come from `data` as they are held there.
    auto copy = std::make_unique<richtext::SealedDocument>();
    copy->setDefaultFont(doc.defaultFont());
    copy->setDefaultTextOption(doc.defaultTextOption());
    copy->rootFrame()->setFrameFormat(doc.rootFrame()->frameFormat());
    for (const auto& [at, f] : PicturesOf(doc)) {
        const QUrl name(f.name());
        if (const QVariant picture = data.resource(QTextDocument::ImageResource, name); picture.isValid())
            copy->addResource(QTextDocument::ImageResource, name, picture);
    }
    QTextCursor(copy.get()).insertFragment(QTextDocumentFragment(&doc));
    display::RichPages pages(std::move(copy), region.width());
    const QTextDocument& laid = pages.Document();
    const QTextBlock block = laid.findBlock(pos);
    const QTextLayout* layout = block.layout();
    if (!block.isValid() || !layout)
        return 1;
    const QTextLine line = layout->lineForTextPosition(pos - block.position());
    if (!line.isValid())
        return 1;
    const double top = laid.documentLayout()->blockBoundingRect(block).top() + line.y();
    const double bottom = top + line.height();
    // A page shows at most the region's height of what it holds.
    int count = 0;
    for (const display::RichPages::Page& page : pages.Paginate(region.height()))
        if (page.top < bottom - 0.5 && page.top + std::min(page.endAt, region.height()) > top + 0.5)
            ++count;
    return std::max(count, 1);
}

QString PictureLargerReport(QSize picture, QSize region, const Texts& texts, int pages)
{
    // What the panel does with it: a picture only wider than the region is
    // cut at its right; one only taller is a page of its own, cut at its
    // foot, and the content pages on after it; one the region pages through
    // shows on its pages, cut at its right when it is wider too.
    const bool wider = picture.width() > region.width();
    const bool taller = picture.height() > region.height();
    if (taller && pages > 1) {
        const QString key = wider ? QStringLiteral("PictureLargerPagedThrough") : QStringLiteral("PictureTallerPagedThrough");
        return texts.GetParam(key)
            .arg(picture.width())
            .arg(picture.height())
            .arg(region.width())
            .arg(region.height())
            .arg(pages);
    }
    const QString key = wider && !taller   ? QStringLiteral("PictureWiderThanRegion")
                        : taller && !wider ? QStringLiteral("PictureTallerThanRegion")
                                           : QStringLiteral("PictureLargerThanRegion");
    return texts.GetParam(key).arg(picture.width()).arg(picture.height()).arg(region.width()).arg(region.height());
}

QString PictureLargerReportIfLarger(QSize picture, QSize region, const Texts& texts, int pages)
{
    if (region.isEmpty() || (picture.width() <= region.width() && picture.height() <= region.height()))
        return {};
    return PictureLargerReport(picture, region, texts, pages);
}

QString InsertedPictureReport(const richtext::StoredPicture& picture, QSize region, const Texts& texts,
                              const QTextDocument& doc, int at, bool paged)
{
    const int pages = paged && !region.isEmpty() && picture.image.height() > region.height()
                          ? PicturePages(doc, doc, at, region)
                          : 1;
    QStringList said{PictureLargerReportIfLarger(picture.image.size(), region, texts, pages)};
    // A page of text draws its pictures still: the first frame is stored.
    if (picture.frames > 1)
        said << texts.GetParam(QStringLiteral("AnimationFirstFrameOnly")).arg(picture.frames);
    said.removeAll(QString());
    return said.join(QLatin1Char('\n'));
}

}  // namespace richtools
