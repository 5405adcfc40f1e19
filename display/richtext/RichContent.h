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

class QImage;
class QTextDocument;

namespace richtext {

// True when bytes start (after an optional XML declaration) with our root.
bool IsRichContent(const QByteArray& bytes);

// Bounds of what one read builds, so that no content costs more than a
// moment to open and lay out: tables nest at most kMaxTableDepth deep and
// hold at most kMaxCells cells together.
inline constexpr int kMaxTableDepth = 16;
inline constexpr int kMaxCells = 2000;

// Cells of all tables of doc, nested ones included: what counts against
// kMaxCells.
int CellCount(const QTextDocument& doc);

// What a read left out to stay within its bounds; the rest was read.
struct ReadCuts {
    int deepTables = 0;   // tables nested deeper than kMaxTableDepth
    int bigTables = 0;    // tables beyond the cell budget
    int largestRows = 0;  // the largest of those, for the message
    int largestCols = 0;
    // Pictures whose data the content does not carry (named by a file or web
    // address, or damaged); counted where content is inserted, not by Read.
    int picturesWithoutData = 0;
    bool Any() const { return deepTables > 0 || bigTables > 0 || picturesWithoutData > 0; }
};

// Replaces doc's content with the stored document. Returns false (doc left
// empty) when the bytes are not in our format or are damaged; error explains.
// Tables beyond the bounds above are left out and counted in cuts.
bool Read(const QByteArray& bytes, QTextDocument& doc, QString* error = nullptr, ReadCuts* cuts = nullptr);

// Serialises doc. The same document always gives the same bytes. A picture
// whose data cannot be had is left out: no picture is stored without data.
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
// (see Read).
ReadCuts KeepStoredFormat(QTextDocument& doc);

// A document holding plain text in one run (font family, pixel size, colour
// 0xRRGGBB), one paragraph per line; for new regions and tests.
QByteArray FromPlainText(const QString& text, const QString& family, int pixelSize, unsigned rgb);

}  // namespace richtext
