// How deep rich material may nest, whatever door it comes in by: our stored
// format (a region's content, a page file, our own clipboard), HTML pasted or
// dropped, content pasted or inserted into a table's cell. Qt's HTML reader
// costs the square of the depth it is given (100,000 nested <b> keep it busy
// for minutes) and laying out or walking nested tables recurses once a
// level, so nothing deeper than these bounds reaches either.
#pragma once

#include "display/richtext/RichContent.h"

#include <QString>
#include <QStringView>

class QTextCursor;

namespace richtext {

// Elements of HTML open at once. Office programs and web pages nest a few
// dozen; Qt reads 256 in about a millisecond.
inline constexpr int kMaxMarkupDepth = 256;

// Pictures one paste may bring: Qt's reader costs the square of the number
// of pictures in a paragraph (6,000 took four seconds); 1,000 take 50 ms.
inline constexpr int kMaxPastedPictures = 1000;

// The table rule: a table inside `enclosing` tables is read when it stands
// within kMaxTableDepth, and left out (with what it holds) otherwise.
constexpr bool TableFits(int enclosing) { return enclosing < kMaxTableDepth; }

// Tables around the cursor's position (0 outside any table).
int TablesAround(const QTextCursor& cursor);

// HTML brought within the bounds in one pass over its text, before any
// reader sees it.
struct BoundedHtml {
    QString html;
    int deepTables = 0;  // tables left out by TableFits, what they held with them
    int flattened = 0;   // elements beyond kMaxMarkupDepth whose tags were removed
    int pictures = 0;    // pictures beyond kMaxPastedPictures, left out
};

// Tables that would stand deeper than TableFits allows, counting `enclosing`
// tables around where the HTML goes, are left out with their content.
// Elements opened beyond kMaxMarkupDepth lose their tags: their text stays,
// in the format of the element around them. Everything else is passed on as
// it was. Pictures beyond the first kMaxPastedPictures are left out. The depth is counted as a browser builds its tree, closely enough:
// empty elements (br, img ...) open nothing, and a paragraph, list item or
// cell closes the one before it.
BoundedHtml BoundHtmlNesting(QStringView html, int enclosing = 0);

}  // namespace richtext
