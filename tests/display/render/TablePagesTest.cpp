// Tables on rich pages: every line a table shows in the editor lights on the
// LEDs, and pages break between table rows.
#include "display/render/NDispData.h"
#include "display/richtext/RichContent.h"

#include "tests/display/render/FrameView.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

#include <set>
#include <vector>

using display::NDispData;
using display::RenderItemSpec;
using display::RenderRegion;

namespace {

constexpr int kCellWidth = 20;
constexpr int kBorder = 1;

// A paragraph, then a table as the insert-table dialog makes it: solid red
// borders lying on one another (spacing minus the border), no padding,
// fixed cell widths. Cell (r, c) holds `lines` lines of "A".
QByteArray TablePage(int rows, int cols, int lines)
{
    QTextDocument doc;
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("DejaVu Sans")});
    f.setProperty(QTextFormat::FontPixelSize, 10);
    f.setForeground(QColor(255, 0, 0));
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Hi"), f);
    c.insertBlock();
    QTextTableFormat tf;
    tf.setBorder(kBorder);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tf.setBorderBrush(QColor(255, 0, 0));
    tf.setCellSpacing(-kBorder);
    tf.setCellPadding(0);
    tf.setColumnWidthConstraints(QList<QTextLength>(cols, QTextLength(QTextLength::FixedLength, kCellWidth)));
    QTextTable* table = c.insertTable(rows, cols, tf);
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << QStringLiteral("A");
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < cols; ++k)
            table->cellAt(r, k).firstCursorPosition().insertText(text.join(QChar::LineSeparator), f);
    return richtext::Write(doc);
}

// What the frames show of the table, read from the LED bits alone. The
// table's vertical borders stand at x = k * (cell width + border).
struct TableView {
    const FrameView& v;
    int cols;

    int BorderX(int k) const { return k * (kCellWidth + kBorder); }
    // Every vertical border lit in row y.
    bool InTable(int f, int y) const
    {
        for (int k = 0; k <= cols; ++k)
            if (!v.Lit(f, BorderX(k), y))
                return false;
        return true;
    }
    // A horizontal line across the whole table.
    bool Line(int f, int y) const
    {
        for (int x = 0; x <= BorderX(cols); ++x)
            if (!v.Lit(f, x, y))
                return false;
        return true;
    }
    std::vector<int> TableRows(int f) const
    {
        std::vector<int> ys;
        for (int y = 0; y < v.h; ++y)
            if (InTable(f, y))
                ys.push_back(y);
        return ys;
    }
    // Something lit inside the first cell of the band between two lines.
    bool CellLit(int f, int from, int to) const
    {
        for (int y = from + 1; y < to; ++y)
            for (int x = 1; x < BorderX(1); ++x)
                if (v.Lit(f, x, y))
                    return true;
        return false;
    }
};

struct Rendered {
    int frames = 0;
    QByteArray bytes;
};

Rendered RenderPage(const QByteArray& page, int height, int valign = 0)
{
    QTemporaryDir dir;
    const QString path = testsupport::WriteFile(dir, QStringLiteral("table.hf"), page);
    NDispData d;
    const RenderRegion region{0, 0, 64, height, 0, 0, false};
    Rendered out;
    out.frames = d.RenderItem(region, RenderItemSpec{path, 0, valign});
    out.bytes = d.OutStream().Bytes();
    return out;
}

}  // namespace

// Each page that shows part of the table shows it closed: its first and last
// table row are horizontal lines and the vertical borders run between them
// without a gap. Over all pages every row's content shows once and all
// rows + 1 lines show.
TEST(TablePages, EveryLineLightsAndPagesBreakBetweenRows)
{
    struct Case { const char* what; int rows, height, valign, pagesWithTable; };
    const Case cases[] = {
        {"whole table on one page", 2, 48, 0, 1},
        {"one row a page", 2, 16, 0, 2},
        {"one row a page, bottom aligned", 2, 16, 1, 2},
        {"two rows a page of three", 3, 30, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rendered r = RenderPage(TablePage(c.rows, 2, 1), c.height, c.valign);
        ASSERT_GT(r.frames, 0);
        const FrameView v{r.bytes, 64, c.height, false};
        ASSERT_EQ(v.Frames(), r.frames);
        const TableView t{v, 2};
        int pagesWithTable = 0, rowsShown = 0, lines = 0;
        for (int f = 0; f < r.frames; ++f) {
            const std::vector<int> ys = t.TableRows(f);
            if (ys.empty())
                continue;
            ++pagesWithTable;
            EXPECT_TRUE(t.Line(f, ys.front())) << "page " << f << " opens without its top line";
            EXPECT_TRUE(t.Line(f, ys.back())) << "page " << f << " ends without a line";
            EXPECT_EQ(ys.back() - ys.front() + 1, int(ys.size())) << "page " << f << " has a gap in its borders";
            int previous = -1;
            for (int y : ys) {
                if (!t.Line(f, y))
                    continue;
                ++lines;
                if (previous >= 0 && t.CellLit(f, previous, y))
                    ++rowsShown;
                previous = y;
            }
        }
        EXPECT_EQ(pagesWithTable, c.pagesWithTable);
        EXPECT_EQ(rowsShown, c.rows) << "each row once";
        // A line between rows on a page break shows on both pages.
        EXPECT_EQ(lines, c.rows + 1 + (c.pagesWithTable - 1));
    }
}

// A row taller than the page is cut over several pages: together they show
// every LED row of the table as one tall page does.
TEST(TablePages, RowTallerThanThePageIsCutNotDropped)
{
    const QByteArray page = TablePage(2, 2, 3);
    const Rendered tall = RenderPage(page, 128);
    ASSERT_EQ(tall.frames, 1);
    const FrameView whole{tall.bytes, 64, 128, false};
    const TableView wholeTable{whole, 2};
    const std::vector<int> ys = wholeTable.TableRows(0);
    ASSERT_FALSE(ys.empty());
    int lines = 0;
    for (int y : ys)
        lines += wholeTable.Line(0, y) ? 1 : 0;
    ASSERT_EQ(lines, 3);
    const int tableHeight = int(ys.size());
    ASSERT_GT(tableHeight / 2, 16) << "each row is taller than the page below";

    const Rendered cut = RenderPage(page, 16);
    const FrameView v{cut.bytes, 64, 16, false};
    const TableView t{v, 2};
    int shown = 0, linesShown = 0;
    for (int f = 0; f < cut.frames; ++f) {
        for (int y : t.TableRows(f)) {
            ++shown;
            linesShown += t.Line(f, y) ? 1 : 0;
        }
    }
    EXPECT_GE(shown, tableHeight) << "table rows were dropped";
    EXPECT_GE(linesShown, 3);
    EXPECT_LE(shown, tableHeight + 2 * cut.frames) << "rows shown twice";
}
