// Text that comes into an editor takes the colours the panel's LEDs will
// show: a run in a colour the LEDs cannot make (web blue, navy, orange) gets
// the colour-box entry that lights the same LEDs.
#pragma once

#include "frames/richtext/RichColors.h"

#include "display/render/LedColor.h"

#include <QColor>

class QTextDocument;

namespace richtools {

// The colour shown for text that lights `led` under `rule`: the colour-box
// entry of that colour when it lights the same LEDs, else the pure colour;
// `original` when neither does.
QColor ShownColour(display::LedColor led, const display::LedRule& rule, const QColor& original);

// The background colour of the innermost table cell around `pos` of doc
// that has one; invalid when none has.
QColor CellBackground(const QTextDocument& doc, int pos);

// The colour that text without a colour of its own takes in a table cell of
// background `cell`, where text is typed in `typing`: the program it came
// from drew such text dark on a light cell and light on a dark one. On the
// LEDs that is `typing` unless it lights the LEDs the cell lights, which
// would hide it: then no LED on a lit cell, and red, which every screen
// lights, on a cell that lights none.
QColor LegibleOnCell(const QColor& typing, const QColor& cell, const display::LedRule& rule);

// Gives every run of text between from and to that names a colour the
// colour its LEDs show. Returns how many of those characters (spaces and
// pictures aside) light no LED, on a cell that lights none either (text of
// no LED on a lit cell shows as the cell's dark letters).
qsizetype ShowAsLeds(QTextDocument& doc, int from, int to, const display::LedRule& rule);

// Says that `characters` characters that came in light no LED.
QString DarkTextReport(qsizetype characters, const Texts& texts);

}  // namespace richtools
