// RichContent: the one storage format of rich documents (region content and
// ".hf" page files). UTF-8 XML under a versioned magic root, pictures
// embedded, lossless: Write(Read(Write(doc))) gives the same bytes as
// Write(doc).
//
// <tavrel-rich version="1">
//   <p align=".." dir=".." lineheight=".." ...><r font=".." size=".." ...>text</r>
//      <img name=".." width=".." height="..">base64</img></p>
//   <table rows=".." cols=".." ...><col width=".."/>
//      <cell row=".." col=".." rowspan=".." colspan=".." valign=".." bg=".."><p>..</p></cell></table>
// </tavrel-rich>
#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QTextFormat>

class QImage;
class QTextDocument;

namespace richtext {

// True when bytes start (after an optional XML declaration) with our root.
bool IsRichContent(const QByteArray& bytes);

// Bounds of what one read builds, so that no content costs more than a
// moment to open and lay out: tables nest at most kMaxTableDepth deep and
// hold at most kMaxCells cells together. Qt lays a table out twice for each
// table around it, so each level of nesting doubles the cost: 8 levels lay
// out in a few milliseconds, 16 took a second a layout (bench
// bench_display_render, NestingBench.cpp).
inline constexpr int kMaxTableDepth = 8;
// Reading a table and laying it out in an editor costs about 5 us a cell
// (bench frames_table_layout_bench: 45 x 45 in 11 ms, 200 x 100 in about
// 110 ms), so the budget sits where opening a region starts to be felt as a
// pause. The fuzz targets, sanitized and unoptimised, run some twenty times
// slower: they keep a tenth of the budget so that one input stays within
// their time per input; the rules are the same.
#ifdef TAVREL_FUZZ_TARGET
inline constexpr int kMaxCells = 2000;
#else
inline constexpr int kMaxCells = 20000;
#endif

// Line height, one rule wherever a paragraph comes from (region content, a
// page file, a paste, whose line-height style reaches the document through
// the same read): a proportional height at most kMaxLineSpacing percent (the
// most the line spacing box offers), a height in pixels at most
// kMaxLinePixels, nothing below 0. Every frame of a moving text draws each
// line at its height, so a height of ten million made gigabytes of frames.
inline constexpr int kMaxLineSpacing = 500;
inline constexpr int kMaxLinePixels = 1024;
double LineHeightWithin(double height, int type);

// Cells of all tables of doc, nested ones included: what counts against
// kMaxCells. Kept elements (below) do not count: they are not laid out.
int CellCount(const QTextDocument& doc);

// What a read left out to stay within its bounds; the rest was read.
struct ReadCuts {
    int deepTables = 0;   // tables nested deeper than kMaxTableDepth
    int deepMarkup = 0;   // HTML elements beyond kMaxMarkupDepth (Nesting.h), text kept
    int manyPictures = 0; // pictures of a paste beyond kMaxPastedPictures (Nesting.h)
    int bigTables = 0;    // tables beyond the cell budget
    int largestRows = 0;  // the largest of those, for the message
    int largestCols = 0;
    // What was left out is kept in the document as stored (ReadBeyond::Keep).
    bool kept = false;
    // Pictures whose data the content does not carry (named by a file or web
    // address, or damaged); counted where content is inserted, not by Read.
    int picturesWithoutData = 0;
    bool Any() const { return deepTables > 0 || deepMarkup > 0 || manyPictures > 0 || bigTables > 0 || picturesWithoutData > 0; }
};

// What a read does with a table beyond its bounds. Drop leaves it out. Keep
// puts a kept element in its place: one object character (IsKeptElement)
// that holds the table's stored XML, is not laid out as a table, and is
// written back as it was stored, where it stood. Editors keep; whatever
// only shows content (the LEDs, a preview) or takes material in drops.
enum class ReadBeyond { Drop, Keep };

// The object type of a kept element's character format, and the properties
// that carry its stored XML and, for a table, its size.
inline constexpr int kKeptObject = QTextFormat::UserObject + 0x7e1;
inline constexpr int kKeptXml = QTextFormat::UserProperty + 0x7e1;
inline constexpr int kKeptRows = QTextFormat::UserProperty + 0x7e2;
inline constexpr int kKeptCols = QTextFormat::UserProperty + 0x7e3;
bool IsKeptElement(const QTextFormat& format);

// The format text takes beside an object character of `format` (a picture,
// a kept element): its font, size and colour, without what makes a
// character stand for the object. Only the object character itself draws a
// picture or holds a kept element; text typed, pasted or dropped beside one
// is text.
QTextCharFormat TextFormatBeside(const QTextCharFormat& format);

// A link or anchor of `format` as plain text: a link (an address) loses the
// colour and underline that mark it as one, so that it takes the format
// around it; a named anchor (a place to go to, as a word processor puts
// before every heading) has no such look and keeps its colour.
QTextCharFormat LinkAsText(const QTextCharFormat& format);

// Replaces doc's content with the stored document. Returns false (doc left
// empty) when the bytes are not in our format or are damaged; error explains.
// Tables beyond the bounds above are counted in cuts and left out or kept
// as `beyond` says.
bool Read(const QByteArray& bytes, QTextDocument& doc, QString* error = nullptr, ReadCuts* cuts = nullptr,
          ReadBeyond beyond = ReadBeyond::Drop);

// Serialises doc. The same document always gives the same bytes. A picture
// whose data cannot be had is left out: no picture is stored without data.
// A picture or kept element is written for its object character alone;
// other characters of its format are written as text (TextFormatBeside).
// A kept element is written as its stored XML; text beside it in its
// paragraph goes into paragraphs of that paragraph's format around it.
QByteArray Write(const QTextDocument& doc);

// image encoded as PNG, the form a picture held as an image is stored in;
// empty when it cannot be encoded.
QByteArray PngBytes(const QImage& image);

// The colour of text that sets none: the panel lights it so, and the editors
// show it so.
inline QColor DefaultTextColor() { return QColor(255, 0, 0); }

// Reduces doc to what the format keeps, as writing and reading it back would:
// list items become plain paragraphs with their marker ("1.", a bullet) in
// front of the text; links become their text, without the colour and
// underline that marked them; strike-out, raised and lowered text, indents
// and every other property the format does not hold are dropped, the text
// stays. Pictures without data are removed. Returns what had to be left out
// (see Read). The document is to go inside `enclosingTables` tables: its
// own tables count from there against kMaxTableDepth.
ReadCuts KeepStoredFormat(QTextDocument& doc, int enclosingTables = 0);

// A document holding plain text in one run (font family, pixel size, colour
// 0xRRGGBB), one paragraph per line; for new regions and tests.
QByteArray FromPlainText(const QString& text, const QString& family, int pixelSize, unsigned rgb);

}  // namespace richtext
