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

// Gives every run of text between from and to that names a colour the
// colour its LEDs show. Returns how many of those characters (spaces and
// pictures aside) light no LED.
qsizetype ShowAsLeds(QTextDocument& doc, int from, int to, const display::LedRule& rule);

// Says that `characters` characters that came in light no LED.
QString DarkTextReport(qsizetype characters, const Texts& texts);

}  // namespace richtools
