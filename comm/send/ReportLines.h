// The send dialogs' report lines: one HTML line per result, in the report
// colour, for a label that keeps every line.
#pragma once

#include "comm/ReportColors.h"

#include <QString>

namespace sending {

// "#RRGGBB" of a report colour (stored 0x00BBGGRR), upper-case digits.
QString HtmlColour(TColor color);

// <font color = "#RRGGBB">text</font><br>
// The text is escaped, so that names typed by the user (a program's name in
// a build error, a file name) show as typed instead of being read as markup.
QString ReportLine(const QString& text, TColor color);

} // namespace sending
