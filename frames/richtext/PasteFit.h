// Fitting content that comes from another program to the region it goes
// into. A table made for a printed page keeps the page's widths; on a panel a
// few hundred pixels wide the LEDs would show only its left part. Its lines
// are drawn by its cells, which the stored format does not keep. What still
// does not fit is named, so that the user knows what the panel will cut.
#pragma once

#include "frames/richtext/RichColors.h"
#include "display/richtext/StoredPicture.h"

#include <QSize>
#include <QStringList>

class QTextDocument;

namespace richtools {

// Tables of piece (nested ones too) wider than `width` pixels take relative
// widths instead: the columns keep their proportions and the table spans the
// width. A width of 0 or less leaves the widths as they are. A table without
// lines of its own whose cells draw lines gets them as the table's lines, as
// the table dialog draws them. Cells without padding get a little, so that
// the text of neighbouring cells stays apart.
void FitTables(QTextDocument& piece, int width);

// Spaces at the end of each table cell of piece (nested ones too) are
// removed: an office program writes its markup's line breaks and indent
// between a cell's last paragraph and the cell's end, which Qt's reader
// keeps as a space the program never showed, and a centred cell's text
// would sit half a space to the left. Spaces inside the text are kept.
void TrimCellEnds(QTextDocument& piece);

// What of piece the region cannot show whole, one line each: pictures larger
// than the region (a region that is `paged` shows one taller than itself in
// the pages its layout gives; see PicturePages); tables whose words the panel breaks over lines (it wraps
// a word too wide for its cell at any letter), with a width that shows every
// word whole; else tables wider than the region. `data` holds the pictures' data (the
// piece itself, or the document it was inserted into). Empty when region is
// empty.
QStringList OversizeReports(QTextDocument& piece, const QTextDocument& data, QSize region, const Texts& texts,
                            bool paged = false);

// The pages of a region of `region`'s size that show the picture at `pos`
// of doc, laid out and paged as a text region lays out and pages its content
// (what follows a tall picture on a line of its own makes the panel page
// through the picture; alone, or with text beside it, it is one page cut at
// its foot). `data` holds the pictures' data.
int PicturePages(const QTextDocument& doc, const QTextDocument& data, int pos, QSize region);

// That characters of doc from `from` to `to` can be drawn by no installed
// font (their layout holds the empty glyph; the panel's renderer finds the
// same fonts): how many, with a few of them. Empty when every one is drawn.
QString UndrawableReport(QTextDocument& doc, int from, int to, const Texts& texts);

// That a picture drawn at `picture` pixels is larger than the region, and
// what the panel shows of it: shown on `pages` pages (more than one), it is
// paged through, else cut to the region.
QString PictureLargerReport(QSize picture, QSize region, const Texts& texts, int pages = 1);
// The same when it is larger, else empty (and empty when the region is not
// known): what a picture pasted or inserted alone is told with.
QString PictureLargerReportIfLarger(QSize picture, QSize region, const Texts& texts, int pages = 1);
// What is said of a picture pasted, dropped or inserted alone: that it is
// larger than the region, and that only the first frame of an animation was
// kept. Empty when there is nothing to say. `at` is the picture's place in
// the document it went into; a `paged` region pages through it as
// PicturePages counts.
QString InsertedPictureReport(const richtext::StoredPicture& picture, QSize region, const Texts& texts,
                              const QTextDocument& doc, int at, bool paged);

}  // namespace richtools
