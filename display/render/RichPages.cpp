#include "display/render/RichPages.h"

#include "display/render/NDispData.h"
#include "display/richtext/RichContent.h"
#include "display/richtext/SealedDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace display {

namespace {

std::unique_ptr<QTextDocument> LoadDocument(const QByteArray& content)
{
    // Pictures come from the content alone, never from a file of their name.
    auto doc = std::make_unique<richtext::SealedDocument>();
    if (content.isEmpty())
        return doc;
    QString error;
    if (!richtext::Read(content, *doc, &error))
        throw RenderError(QStringLiteral("Rich content cannot be read: %1").arg(error).toStdString());
    return doc;
}

}  // namespace

RichPages::RichPages(const QByteArray& content, int width) : doc_(LoadDocument(content))
{
    Prepare(width);
}

RichPages::RichPages(std::unique_ptr<QTextDocument> doc, int width) : doc_(std::move(doc))
{
    if (!doc_)
        doc_ = std::make_unique<richtext::SealedDocument>();
    Prepare(width);
}

RichPages::~RichPages() = default;

namespace {

using Interval = std::pair<double, double>;

struct Collected {
    std::vector<Interval> lines;
    std::vector<QTextTable*> tables;
    double widest = 0;
};

// The empty paragraph in front of a table and the one after it take no room
// of their own; their line boxes would overlap the table.
bool TakesNoRoom(const QTextBlock& block, const QTextFrame* previous, const QTextFrame* next)
{
    if (block.length() != 1)
        return false;
    if (qobject_cast<const QTextTable*>(next) && next->firstPosition() == block.position() + 1) {
        const QTextBlockFormat f = block.blockFormat();
        return !f.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth) &&
               !f.hasProperty(QTextFormat::BackgroundBrush);
    }
    return qobject_cast<const QTextTable*>(previous) && previous->lastPosition() == block.position() - 1;
}

void AddLines(const QAbstractTextDocumentLayout& layout, const QTextBlock& b, Collected& out)
{
    const QTextLayout* tl = b.layout();
    if (!tl)
        return;
    const QRectF blockRect = layout.blockBoundingRect(b);
    const QPointF origin = blockRect.topLeft() - tl->boundingRect().topLeft();
    for (int i = 0; i < tl->lineCount(); ++i) {
        const QTextLine line = tl->lineAt(i);
        out.lines.emplace_back(origin.y() + line.y(), origin.y() + line.y() + line.height());
        out.widest = std::max(out.widest, origin.x() + line.x() + line.naturalTextWidth());
    }
}

// Lines of the flow from `it` to `end`. Tables are listed, not entered, when
// `tables` is set; otherwise their cells' lines count as well.
void Collect(const QAbstractTextDocumentLayout& layout, QTextFrame::iterator it, const QTextFrame::iterator& end,
             bool tables, Collected& out)
{
    const QTextFrame* previous = nullptr;
    for (; it != end; ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            auto* table = qobject_cast<QTextTable*>(child);
            if (table && tables)
                out.tables.push_back(table);
            else
                Collect(layout, child->begin(), child->end(), tables, out);
            previous = child;
            continue;
        }
        const QTextBlock block = it.currentBlock();
        QTextFrame::iterator next = it;
        ++next;
        if (!TakesNoRoom(block, previous, next != end ? next.currentFrame() : nullptr))
            AddLines(layout, block, out);
        previous = nullptr;
    }
}

// Where a tall span may be cut: tops and bottoms of its lines that fall
// inside no other line.
std::vector<double> Breaks(std::vector<Interval> lines, double top, double bottom)
{
    std::vector<double> at;
    for (const auto& l : lines) {
        at.push_back(l.first);
        at.push_back(l.second);
    }
    std::vector<double> breaks;
    for (double y : at) {
        if (y <= top + 0.5 || y >= bottom - 0.5)
            continue;
        const bool inside = std::any_of(lines.begin(), lines.end(), [y](const Interval& l) {
            return l.first < y - 1e-6 && y + 1e-6 < l.second;
        });
        if (!inside)
            breaks.push_back(y);
    }
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    return breaks;
}

// The span of table rows from top to bottom holding `lines`: cut only
// between two of its lines, never between its padding and its text.
RichPages::Span RowSpan(const std::vector<Interval>& lines, double top, double bottom)
{
    RichPages::Span span{top, bottom, true, {}};
    if (lines.empty())
        return span;
    span.row = true;
    double firstBottom = bottom;
    double lastTop = top;
    span.textTop = bottom;
    span.textBottom = top;
    for (const Interval& l : lines) {
        firstBottom = std::min(firstBottom, l.second);
        lastTop = std::max(lastTop, l.first);
        span.textTop = std::min(span.textTop, l.first);
        span.textBottom = std::max(span.textBottom, l.second);
    }
    span.textTop = std::max(span.textTop, top);
    span.textBottom = std::min(span.textBottom, bottom);
    for (double b : Breaks(lines, top, bottom))
        if (b >= firstBottom - 1e-6 && b <= lastTop + 1e-6)
            span.breaks.push_back(b);
    return span;
}

// Spans of a table's rows, rows joined where a cell spans them. Row tops are
// found by hit testing down the first column: the layout keeps them to
// itself, and the cells' text moves with their vertical alignment. `widest`
// takes in the widest line of the cells.
void AddTable(const QAbstractTextDocumentLayout& layout, QTextTable& table, std::vector<RichPages::Span>& spans,
              double& widest)
{
    const int rows = table.rows();
    const int cols = table.columns();
    if (rows <= 0 || cols <= 0)
        return;
    const QTextTableFormat format = table.format();
    const double border = std::max(0.0, format.border());
    const double spacing = format.cellSpacing();
    const QRectF box = layout.frameBoundingRect(&table);
    const double x = layout.blockBoundingRect(table.cellAt(0, 0).firstCursorPosition().block()).left() + 0.5;

    constexpr double kUnset = -1e300;
    std::vector<double> rowTop(std::size_t(rows), kUnset);
    double first = kUnset, last = kUnset;
    // The box the layout reports is offset by the first cell's position.
    const int from = int(std::floor(box.top() - box.height())) - 2;
    const int to = int(std::ceil(box.bottom())) + 2;
    for (int y = from; y <= to; ++y) {
        const int pos = layout.hitTest(QPointF(x, y + 0.5), Qt::FuzzyHit);
        if (pos < table.firstPosition() || pos > table.lastPosition())
            continue;
        const QTextTableCell cell = table.cellAt(pos);
        if (!cell.isValid())
            continue;
        if (first == kUnset)
            first = y;
        last = y + 1;
        double& top = rowTop[std::size_t(cell.row())];
        if (top == kUnset)
            top = y;
    }

    auto cellLines = [&](int r0, int r1) {
        Collected c;
        for (int r = r0; r <= r1; ++r)
            for (int k = 0; k < cols; ++k) {
                const QTextTableCell cell = table.cellAt(r, k);
                if (cell.row() == r && cell.column() == k)
                    Collect(layout, cell.begin(), cell.end(), false, c);
            }
        widest = std::max(widest, c.widest);
        return c.lines;
    };

    if (first == kUnset) {
        // Nothing hit: the table is one span, cut between its lines.
        std::vector<Interval> lines = cellLines(0, rows - 1);
        spans.push_back({box.top(), box.bottom(), true, Breaks(lines, box.top(), box.bottom())});
        return;
    }

    // A page may break above row k unless a cell runs across.
    std::vector<bool> breakable(std::size_t(rows), true);
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < cols; ++k) {
            const QTextTableCell cell = table.cellAt(r, k);
            if (cell.row() == r && cell.column() == k)
                for (int s = r + 1; s < r + cell.rowSpan() && s < rows; ++s)
                    breakable[std::size_t(s)] = false;
        }
    int a = 0;
    for (int k = 1; k <= rows; ++k) {
        if (k < rows && (!breakable[std::size_t(k)] || rowTop[std::size_t(k)] == kUnset))
            continue;
        // Rows a .. k - 1: from the line above the first to the line below
        // the last (a cell's border lies just outside its row top).
        double top = a == 0 ? first : rowTop[std::size_t(a)] - border;
        double bottom = k == rows ? last : rowTop[std::size_t(k)] - border - spacing;
        top = std::max(top, first);
        bottom = std::min(std::max(bottom, top + 1), last);
        spans.push_back(RowSpan(cellLines(a, k - 1), top, bottom));
        a = k;
    }
}

}  // namespace

void RichPages::Prepare(int width)
{
    QTextDocument& doc = *doc_;
    doc.setDocumentMargin(0);
    QFont base = doc.defaultFont();
    base.setStyleStrategy(QFont::NoAntialias);
    doc.setDefaultFont(base);
    // LED text has hard edges: every run is drawn without antialiasing.
    {
        QTextCursor all(&doc);
        all.select(QTextCursor::Document);
        QTextCharFormat aliased;
        aliased.setFontStyleStrategy(QFont::NoAntialias);
        all.mergeCharFormat(aliased);
    }
    if (width > 0) {
        doc.setTextWidth(width);
    } else {
        QTextOption opt = doc.defaultTextOption();
        opt.setWrapMode(QTextOption::NoWrap);
        doc.setDefaultTextOption(opt);
        doc.setTextWidth(-1);
    }

    // Each paragraph keeps its shaped glyphs: without this every draw shapes
    // the whole paragraph again, so drawing a long text page by page (or a
    // long line tile by tile) would cost its length once per page.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (QTextLayout* tl = b.layout())
            tl->setCacheEnabled(true);
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    (void)layout->documentSize();  // completes the layout
    Collected flow;
    QTextFrame* root = doc.rootFrame();
    Collect(*layout, root->begin(), root->end(), true, flow);
    double widest = flow.widest;
    spans_.clear();
    std::sort(flow.lines.begin(), flow.lines.end());
    for (const auto& l : flow.lines) {
        if (!spans_.empty() && l.first < spans_.back().bottom - 1e-6) {
            // Lines set closer than their height (or a line box rounded up by
            // a pixel) overlap; a page may still end where the next one
            // begins, so no line is left below a page's foot.
            Span& span = spans_.back();
            span.bottom = std::max(span.bottom, l.second);
            if (l.first > span.top + 0.5) {
                span.cuttable = true;
                span.breaks.push_back(l.first);
            }
        } else {
            spans_.push_back({l.first, l.second, false, {}});
        }
    }
    for (QTextTable* table : flow.tables)
        AddTable(*layout, *table, spans_, widest);
    std::stable_sort(spans_.begin(), spans_.end(),
                     [](const Span& a, const Span& b) { return a.top < b.top; });
    widest = std::max(widest, width > 0 ? 0.0 : doc.idealWidth());
    naturalWidth_ = int(std::ceil(widest - 1e-6));
}

std::vector<RichPages::Page> RichPages::Paginate(int pageHeight) const
{
    std::vector<Page> pages;
    const int height = std::max(1, pageHeight);
    const double limit = height + 1e-6;
    auto add = [&](double start, double end) { pages.push_back({start, int(std::ceil(end - start - 1e-6))}); };
    std::size_t i = 0;
    double from = spans_.empty() ? 0 : spans_.front().top;
    while (i < spans_.size()) {
        const Span& span = spans_[i];
        const double start = std::max(from, span.top);
        if (span.bottom - start <= limit) {
            double end = span.bottom;
            ++i;
            while (i < spans_.size() && spans_[i].bottom - start <= limit) {
                end = std::max(end, spans_[i].bottom);
                ++i;
            }
            add(start, end);
            if (i < spans_.size())
                from = spans_[i].top;
            continue;
        }
        if (!span.cuttable) {
            add(start, span.bottom);
            if (++i < spans_.size())
                from = spans_[i].top;
            continue;
        }
        // A row taller than what is left of the page: cut it at the lowest
        // break between its lines that fits.
        double cut = -1;
        for (double b : span.breaks)
            if (b > start + 0.5 && b - start <= limit)
                cut = b;
        if (cut >= 0) {
            add(start, cut);
            from = cut;
            continue;
        }
        if (span.row) {
            // No break fits: the text up to the next break (or the row's
            // last) is shown whole when it fits a page, with as much of the
            // row around it as the page takes; what is left of the row
            // below its text has no page of its own.
            const double text = std::max(start, span.textTop);
            double end = span.textBottom;
            for (double b : span.breaks)
                if (b > start + 0.5) {
                    end = b;
                    break;
                }
            if (end - text <= limit) {
                const bool last = end >= span.textBottom - 1e-6;
                const double foot = last ? std::max(end, std::min(span.bottom, text + height)) : end;
                add(std::max(start, foot - height), foot);
                if (last) {
                    if (++i < spans_.size())
                        from = spans_[i].top;
                } else {
                    from = end;
                }
                continue;
            }
        }
        // Text taller than the page: cut at its foot.
        add(start, start + height);
        from = start + height;
    }
    if (pages.empty())
        pages.push_back({0, 0});
    return pages;
}

int RichPages::ContentHeight() const
{
    double bottom = 0;
    for (const Span& s : spans_)
        bottom = std::max(bottom, s.bottom);
    return int(std::ceil(bottom - 1e-6));
}

int RichPages::NaturalWidth() const { return naturalWidth_; }

void RichPages::Draw(QPainter& painter, double left, double top, double docTop, double height,
                     const QRectF& clip) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    // Only the band docTop .. docTop + height shows, so a line of the next
    // page never peeks in.
    const double big = 1e9;
    QRectF visible(-big, top, 2 * big, height);
    if (!clip.isEmpty())
        visible = visible.intersected(clip);
    painter.setClipRect(visible, Qt::IntersectClip);
    painter.translate(left, top - docTop);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = visible.translated(-left, docTop - top);
    ctx.palette.setColor(QPalette::Text, richtext::DefaultTextColor());
    doc_->documentLayout()->draw(&painter, ctx);
    painter.restore();
}

void RichPages::DrawPage(QPainter& painter, double left, double top, const Page& page, const QRectF& clip) const
{
    Draw(painter, left, top, page.top, page.endAt, clip);
}

}  // namespace display
