/*
 * Carries out the page editor's table commands on the table at a text cursor. Apply reads the
 * selected cell rectangle through Selection and runs one command inside a single edit block, so
 * the command undoes in one step. Before adding rows, columns or split parts, it checks through
 * HasRoomFor that the document stays within richtext::kMaxCells. SplitCell serves both split
 * directions: it adds rows or columns when needed, breaks the area into single cells and merges
 * them back into even bands.
 */
#include "frames/pageeditor/TableOps.h"

#include "display/richtext/RichContent.h"

#include <QBrush>
#include <QColor>
#include <QTextCursor>
#include <QTextTable>

#include <algorithm>
#include <set>
#include <utility>

namespace tableops {

namespace {

// Splits with more parts than this are refused: they would only build a
// table nobody can edit.
constexpr int kMaxParts = 100;

// Removes every row, 0 through rows()-1, which takes the whole table out of the document.
void RemoveTable(QTextTable& table) { table.removeRows(0, table.rows()); }

// Top-left corners of the distinct cells inside the rectangle.
std::set<std::pair<int, int>> CellsIn(const QTextTable& table, const CellRect& r)
{
    std::set<std::pair<int, int>> cells;
    // Positions past the table's edge are skipped; cellAt on a merged cell gives its top-left, so
    // a 2x2 merged cell inside the rectangle is listed once.
    for (int i = r.row; i < r.row + r.rows && i < table.rows(); ++i)
        for (int j = r.col; j < r.col + r.cols && j < table.columns(); ++j) {
            const QTextTableCell cell = table.cellAt(i, j);
            if (cell.isValid())
                cells.insert({cell.row(), cell.column()});
        }
    return cells;
}

// The brush goes on the table format, so the colour applies to the whole table, not just the
// selected cells.
void SetBorderColor(QTextTable& table, QRgb rgb)
{
    QTextTableFormat f = table.format();
    f.setBorderBrush(QBrush(QColor(rgb)));
    table.setFormat(f);
}

}  // namespace

CellRect Selection(const QTextCursor& cursor, const QTextTable& table)
{
    CellRect r;
    // With several cells selected, the rectangle is the selection's; otherwise it is the caret's
    // cell with its spans, so a merged cell counts as its whole area.
    if (cursor.hasComplexSelection()) {
        cursor.selectedTableCells(&r.row, &r.rows, &r.col, &r.cols);
        return r;
    }
    const QTextTableCell cell = table.cellAt(cursor);
    if (cell.isValid())
        r = {cell.row(), cell.column(), cell.rowSpan(), cell.columnSpan()};
    return r;
}

// True when `cells` more cells keep the table's content within the cell
// budget that all its tables share (beyond it a table would not open again).
bool HasRoomFor(const QTextTable& table, qint64 cells)
{
    return richtext::CellCount(*table.document()) + cells <= richtext::kMaxCells;
}

void SplitCell(QTextTable& table, int row, int col, int parts, bool vertical)
{
    const QTextTableCell cell = table.cellAt(row, col);
    if (!cell.isValid() || parts < 1 || parts > kMaxParts)
        return;
    const int have = vertical ? cell.rowSpan() : cell.columnSpan();
    // Counts the cells needed, since each new row spans all columns: splitting a one-row cell into
    // 3 parts in a 4-column table needs (3-1)*4 = 8 more.
    if (parts > have && !HasRoomFor(table, qint64(parts - have) * (vertical ? table.columns() : table.rows())))
        return;
    // From here on, row and col are the merged cell's top-left, whatever position inside it was
    // given.
    row = cell.row();
    col = cell.column();
    const int rowSpan = cell.rowSpan();
    const int colSpan = cell.columnSpan();
    const int span = vertical ? rowSpan : colSpan;
    if (parts > span) {
        // Make room: new rows (columns) after the cell; every other cell that
        // ends where the cell ends grows over them.
        const int extra = parts - span;
        const int end = (vertical ? row + rowSpan : col + colSpan) - 1;
        std::set<std::pair<int, int>> neighbours;
        const int across = vertical ? table.columns() : table.rows();
        for (int k = 0; k < across; ++k) {
            const QTextTableCell n = vertical ? table.cellAt(end, k) : table.cellAt(k, end);
            const bool inside = vertical ? (k >= col && k < col + colSpan) : (k >= row && k < row + rowSpan);
            if (!n.isValid() || inside)
                continue;
            // Only neighbours ending exactly on the cell's last row (column) are stretched; each
            // is recorded once by its top-left.
            const int nEnd = vertical ? n.row() + n.rowSpan() - 1 : n.column() + n.columnSpan() - 1;
            if (nEnd == end)
                neighbours.insert({n.row(), n.column()});
        }
        if (vertical)
            table.insertRows(end + 1, extra);
        else
            table.insertColumns(end + 1, extra);
        // After the insert, each remembered neighbour is merged over the extra rows (columns) from
        // its top-left.
        for (const auto& [r, c] : neighbours) {
            const QTextTableCell n = table.cellAt(r, c);
            if (vertical)
                table.mergeCells(r, c, n.rowSpan() + extra, n.columnSpan());
            else
                table.mergeCells(r, c, n.rowSpan(), n.columnSpan() + extra);
        }
    }
    const int total = std::max(span, parts);
    const int rows = vertical ? total : rowSpan;
    const int cols = vertical ? colSpan : total;
    // Into single cells, then into `parts` bands as even as they come.
    table.splitCell(row, col, 1, 1);
    for (int i = row; i < row + rows; ++i)
        for (int j = col; j < col + cols; ++j)
            if (table.cellAt(i, j).rowSpan() > 1 || table.cellAt(i, j).columnSpan() > 1)
                table.splitCell(i, j, 1, 1);
    int start = 0;
    for (int p = 0; p < parts; ++p) {
        // Band lengths differ by at most one: total 5 in 3 parts gives 2, 2 and 1.
        const int len = total / parts + (p < total % parts ? 1 : 0);
        if (vertical)
            table.mergeCells(row + start, col, len, cols);
        else
            table.mergeCells(row, col + start, rows, len);
        start += len;
    }
}

void Apply(QTextCursor& cursor, int tag, int number)
{
    QTextTable* table = cursor.currentTable();
    if (!table)
        return;
    const CellRect sel = Selection(cursor, *table);
    // One edit block, so each command is a single undo step.
    cursor.beginEditBlock();
    switch (tag) {
    // A new row adds one cell per column, so the room check counts columns; a new column counts
    // rows.
    case InsertTop:
        if (HasRoomFor(*table, table->columns()))
            table->insertRows(sel.row, 1);
        break;
    case InsertBottom:
        if (HasRoomFor(*table, table->columns()))
            table->insertRows(sel.row + sel.rows, 1);
        break;
    case InsertLeft:
        if (HasRoomFor(*table, table->rows()))
            table->insertColumns(sel.col, 1);
        break;
    case InsertRight:
        if (HasRoomFor(*table, table->rows()))
            table->insertColumns(sel.col + sel.cols, 1);
        break;
    case DeleteRow:
        // A delete that covers every row removes the table rather than leaving it with no rows;
        // columns are handled the same way below.
        if (sel.rows >= table->rows())
            RemoveTable(*table);
        else
            table->removeRows(sel.row, sel.rows);
        break;
    case DeleteColumn:
        if (sel.cols >= table->columns())
            RemoveTable(*table);
        else
            table->removeColumns(sel.col, sel.cols);
        break;
    case Combine:
        // A single cell is not merged with itself.
        if (sel.rows * sel.cols > 1)
            table->mergeCells(sel.row, sel.col, sel.rows, sel.cols);
        break;
    case RevertRow:
    case RevertColumn:
    case RevertAll:
        // Each distinct merged cell in the selection is handled once, by its top-left.
        for (const auto& [r, c] : CellsIn(*table, sel)) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (tag == RevertRow) // one row each, the columns stay merged
                table->splitCell(r, c, 1, cell.columnSpan());
            else if (tag == RevertColumn)
                table->splitCell(r, c, cell.rowSpan(), 1);
            else
                table->splitCell(r, c, 1, 1);
        }
        break;
    case SplitVertical:
    case SplitHorizontal:
        // Counts below 1, such as the 0 from text that is not a number, do nothing.
        if (number >= 1)
            SplitCell(*table, sel.row, sel.col, number, tag == SplitVertical);
        break;
    case ValignTop:
    case ValignBottom:
    case ValignMiddle: {
        const QTextCharFormat::VerticalAlignment v = tag == ValignTop      ? QTextCharFormat::AlignTop
                                                     : tag == ValignBottom ? QTextCharFormat::AlignBottom
                                                                           : QTextCharFormat::AlignMiddle;
        // The alignment goes into each distinct cell's character format.
        for (const auto& [r, c] : CellsIn(*table, sel)) {
            QTextTableCell cell = table->cellAt(r, c);
            QTextCharFormat f = cell.format();
            f.setVerticalAlignment(v);
            cell.setFormat(f);
        }
        break;
    }
    case BorderRed: SetBorderColor(*table, qRgb(255, 0, 0)); break;
    case BorderGreen: SetBorderColor(*table, qRgb(0, 128, 0)); break;
    case BorderYellow: SetBorderColor(*table, qRgb(255, 153, 0)); break;
    case BorderWidth: {
        // Negative widths become 0.
        const int w = std::max(number, 0);
        QTextTableFormat f = table->format();
        f.setBorder(w);
        // Neighbouring cell borders lie on one another.
        f.setCellSpacing(-w);
        table->setFormat(f);
        break;
    }
    // Unknown tags only open and close an empty edit block.
    default:
        break;
    }
    cursor.endEditBlock();
}

}  // namespace tableops
