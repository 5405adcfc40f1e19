// Column widths that HTML declares with <col> and <colgroup>: a spreadsheet
// puts its columns' widths there (and nowhere else), a word processor its
// table's. Qt's HTML reader passes over both elements, so a table pasted
// from such a program would be laid out by its content alone.
#pragma once

#include <QList>
#include <QStringView>
#include <QTextLength>

#include <vector>

class QTextDocument;

namespace richtools {

using ColumnWidths = QList<QTextLength>;

// One entry per table of `html`, in the order the tables open (nested ones
// too): the widths its <col> and <colgroup> elements give, a column each, in
// pixels or a share of the table (a relative width "3*" becomes its share of
// what percentages leave). A column declared without a width, and a table
// that declares none, get no entry of their own (an empty list). One pass
// over the text.
std::vector<ColumnWidths> DeclaredColumnWidths(QStringView html);

// Gives the tables of doc, in the order they open, the widths declared for
// them; columns declared without a width keep what the reader gave them.
// When doc holds another number of tables than `declared`, the tables cannot
// be told apart and nothing changes.
void KeepColumnWidths(QTextDocument& doc, const std::vector<ColumnWidths>& declared);

}  // namespace richtools
