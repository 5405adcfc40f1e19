// RichPages: one layout of a rich document at a fixed width, cut into pages
// of a given height and drawn page by page (or any band of it) without
// antialiasing. Laid out once; pagination and drawing reuse that layout.
//
// Pages break between lines: a page takes whole lines while they fit; a line
// taller than the page gets a page of its own. A table breaks between its
// rows only: a row's span runs from the line above it to the line below it,
// so the line between two rows shows at the foot of one page and at the top
// of the next. A row taller than the page is cut, between its lines where
// one fits, and continues on the next page; no page of it holds its padding
// and lines without text, and a line of it that fits a page is not cut.
// EndAt of a page is the height of its content.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QRectF>

#include <memory>
#include <vector>

class QPainter;
class QTextDocument;

namespace display {

class RichPages {
public:
    struct Page {
        double top = 0;      // top of the page's first line, document coordinates
        int endAt = 0;       // height of the content on the page
    };

    // Loads rich content (our rich format); throws RenderError when the bytes
    // are not in it. width <= 0 lays out without wrapping (each paragraph on
    // one line).
    RichPages(const QByteArray& content, int width);
    // Takes a document built elsewhere.
    RichPages(std::unique_ptr<QTextDocument> doc, int width);
    ~RichPages();
    RichPages(const RichPages&) = delete;
    RichPages& operator=(const RichPages&) = delete;

    // Pages of at most pageHeight each (at least one, possibly empty).
    std::vector<Page> Paginate(int pageHeight) const;
    // Height of all content; width of the widest line.
    int ContentHeight() const;
    int NaturalWidth() const;

    // Draws the part of the document from docTop to docTop + height with its
    // top-left at (left, top) of the painter, clipped to clip (painter
    // coordinates; an empty clip means the drawn band only).
    void Draw(QPainter& painter, double left, double top, double docTop, double height,
              const QRectF& clip = {}) const;
    // Draws page `page` (from 0) of Paginate(pageHeight) with top-left at (left, top).
    void DrawPage(QPainter& painter, double left, double top, const Page& page, const QRectF& clip = {}) const;

    QTextDocument& Document() { return *doc_; }

    // A vertical span that a page takes whole, or cuts where it must.
    struct Span {
        double top = 0;
        double bottom = 0;
        bool cuttable = false;         // table rows: cut when taller than a page
        std::vector<double> breaks;    // where a cut falls between lines
        // A table row's text, from its first line's top to its last line's
        // bottom (the rest is the row's padding and lines); unset elsewhere.
        bool row = false;
        double textTop = 0;
        double textBottom = 0;
    };

private:
    void Prepare(int width);

    std::unique_ptr<QTextDocument> doc_;
    // Spans of lines (merged where they overlap) and of table rows, in
    // document order; neighbouring table rows share the line between them.
    std::vector<Span> spans_;
    int naturalWidth_ = 0;
};

}  // namespace display
