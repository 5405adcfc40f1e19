// Joining texts of both writing directions. A file extension or name put
// after a Persian word takes the direction of the text around it for its
// neutral characters: ".kqs" after a Persian word shows as "kqs.". Marks
// around such a run keep its characters in their written order; in a left to
// right text they change nothing.
#pragma once

#include <QString>

class QAbstractItemView;

namespace ui {

// `run` (an extension, a file name, a number with signs) kept left to right.
QString LeftToRightRun(const QString& run);

// `text`, a space and `run` kept left to right.
QString JoinLeftToRight(const QString& text, const QString& run);

// `run`, which ends the text it is put at the end of, kept left to right: an
// isolate opened before it and, closed by the text's end, with no character
// after it (for texts Qt reads back, such as a file dialog's filter).
QString LeftToRightToEnd(const QString& run);

// A name (of a file, screen, program or region) shown in a text or a window
// of either direction, isolated so that it reads the same in every
// interface: in the direction of its first letter ("Scr <b> صفحه" left to
// right, "برنامه 0" right to left). A file name's extension (".kq3": a dot
// and up to five ASCII letters and digits, one a letter) follows the rest
// of the name left to right, at its right end, as in a path: "صفحه-1.kq3"
// shows the Persian name with its number at the left, then ".kq3", where
// the name alone would read "kq3.1-صفحه".
QString IsolatedName(const QString& name);

// Addresses, MAC addresses, ports and paths read left to right in every
// interface: in a right-to-left window "60-00-F5-BD-3E-C1" would read
// "F5-BD-3E-C1-60-00" and "/dev/ttyS0" "dev/ttyS0/".
// The texts of `column` of `view` are painted as LeftToRightRun; the items
// keep their texts unmarked.
void ShowColumnLeftToRight(QAbstractItemView& view, int column);
// The texts of `column` of `view` are file or screen names, painted as
// IsolatedName.
void ShowColumnAsNames(QAbstractItemView& view, int column);

}  // namespace ui
