// Cell operations on the table at a cursor: rows and columns inserted or
// deleted, cells merged, unmerged and split, cell vertical alignment, border
// colour and width. Each runs as one undo step.
#pragma once

class QTextCursor;
class QTextTable;

namespace tableops {

enum Tag {
    InsertTop = 1, InsertBottom, InsertLeft, InsertRight, DeleteRow, DeleteColumn, Combine,
    RevertRow, RevertColumn, RevertAll, SplitVertical, SplitHorizontal, ValignTop, ValignBottom,
    ValignMiddle, BorderRed, BorderGreen, BorderYellow, BorderWidth
};

// The cells a cursor covers in its table: the selected rectangle, or the
// cell at the caret with its spans.
struct CellRect {
    int row = 0, col = 0, rows = 1, cols = 1;
};
CellRect Selection(const QTextCursor& cursor, const QTextTable& table);

// Runs the operation of `tag` on the table at the cursor; `number` is the
// count of a split or the border width (a negative width counts as 0).
// Nothing happens outside a table. Deleting every row (or every column)
// deletes the table.
void Apply(QTextCursor& cursor, int tag, int number);

// Splits the cell at (row, col) into `parts` bands of rows (vertical) or of
// columns, adding rows or columns to the table when the cell spans fewer.
void SplitCell(QTextTable& table, int row, int col, int parts, bool vertical);

}  // namespace tableops
