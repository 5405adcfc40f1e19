// Tables pasted from a spreadsheet or a word processor, through the real text
// region's editor, saved, opened again and rendered as the panel and the
// compiled image render them: the copied columns keep their widths.
#include "tests/support/FramesFixture.h"

#include "frames/richtext/HtmlColumns.h"
#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichPanel.h"
#include "frames/text/TNTextParams.h"

#include "display/render/NDispData.h"
#include "display/render/RichPages.h"
#include "display/richtext/RichContent.h"
#include "tests/display/render/FrameView.h"

#include <QClipboard>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <vector>

namespace {

// A spreadsheet's range as it puts it on the clipboard: the columns' widths
// only in <colgroup> (85, 64 and 64 pixels), numbers pressed to the right of
// their cells, no padding.
const QString kSheetRange = QStringLiteral(
    "<table cellspacing=\"0\" border=\"0\">"
    "<colgroup width=\"85\"></colgroup><colgroup span=\"2\" width=\"64\"></colgroup>"
    "<tr><td height=\"17\" align=\"right\" sdval=\"-4\" sdnum=\"1033;\">-4</td>"
    "<td align=\"right\" sdval=\"7\" sdnum=\"1033;\">7</td>"
    "<td align=\"right\" sdval=\"12\" sdnum=\"1033;\">12</td></tr>"
    "<tr><td height=\"17\" align=\"right\" sdval=\"1\" sdnum=\"1033;\">1</td>"
    "<td align=\"right\" sdval=\"8\" sdnum=\"1033;\">8</td>"
    "<td align=\"right\" sdval=\"99\" sdnum=\"1033;\">99</td></tr></table>");
const int kSheetColumns[] = {85, 64, 64};

// Runs of lit LED columns in a frame, as [first, last] pairs, left to right.
std::vector<std::pair<int, int>> LitRuns(const FrameView& v, int frame, int width)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < width; ++x) {
        if (v.ColumnDark(frame, x))
            continue;
        if (!runs.empty() && runs.back().second >= x - 4)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    return runs;
}

// A word processor's timetable of 12 columns, a time in each cell.
QString Timetable()
{
    QString html = QStringLiteral("<table width=\"100%\" cellpadding=\"4\" cellspacing=\"0\">");
    for (int c = 0; c < 12; ++c)
        html += QStringLiteral("<col width=\"21*\"/>");
    for (int r = 0; r < 3; ++r) {
        html += QStringLiteral("<tr valign=\"top\">");
        for (int c = 0; c < 12; ++c)
            html += QStringLiteral("<td width=\"8%\" style=\"border: 1px solid #000000; padding: 0.04in\"><p>%1:%2</p></td>")
                        .arg(6 + c, 2, 10, QLatin1Char('0'))
                        .arg(15 * r, 2, 10, QLatin1Char('0'));
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

// Cells of the stored content, laid out as the panel lays it out at
// `width`, whose time is broken over lines.
int BrokenTimes(const QByteArray& content, int width)
{
    display::RichPages pages(content, width);
    int broken = 0;
    for (QTextBlock b = pages.Document().begin(); b.isValid(); b = b.next())
        if (b.text().contains(QLatin1Char(':')) && b.layout() && b.layout()->lineCount() > 1)
            ++broken;
    return broken;
}

class PastedTables : public framestest::ClipboardFramesTest {
protected:
    RichEdit* RegionEditor() { return FrameOf<TNTextParams>(RegionText)->richPanel->rve; }
    static void Paste(QWidget* editor, const QString& html)
    {
        auto* mime = new QMimeData;
        mime->setHtml(html);
        QGuiApplication::clipboard()->setMimeData(mime);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    }
    // The screen saved, closed and opened again.
    NFile* Reopened(NFile* screen)
    {
        const QString path = screen->document->dir + screen->document->fileName;
        control->CloseFile(control->IndexOfFile(screen));
        return control->OpenFile(path);
    }
};

}  // namespace

// The columns of a spreadsheet's range keep the widths it showed them at:
// each right-aligned number ends at its column's right edge, where the
// copied widths put it, on the rendered LEDs of the project saved and opened
// again. A range wider than the region is fitted to it, the columns in their
// proportions. Laid out by their content alone, the columns were as narrow
// as their numbers.
TEST_F(PastedTables, ColumnsOfASpreadsheetKeepTheirCopiedWidths)
{
    for (const int width : {256, 128}) {
        SCOPED_TRACE(width);
        NFile* screen = NewScreen(std::uint32_t(width), 32);
        NRegion* region = NewRegion(screen, RegionText);
        ASSERT_EQ(int(region->document->RegionW), width);
        Paste(RegionEditor(), kSheetRange);
        Pump();
        // What the user does next: a word after the table.
        QTest::keyClick(RegionEditor(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(RegionEditor(), QStringLiteral("x"));
        Pump();

        NFile* again = Reopened(screen);
        ASSERT_NE(again, nullptr);
        NkqRegion& stored = *again->programs.at(0)->regions.at(0)->document;
        display::NDispData render;
        const display::RenderRegion rect{0, 0, width, 32, 0, 0, false};
        ASSERT_GT(render.RenderText(stored.content, &rect), 0);
        const QByteArray frames = render.OutStream().Bytes();
        const FrameView v{frames, width, 32, false};
        const std::vector<std::pair<int, int>> runs = LitRuns(v, 0, width);
        ASSERT_EQ(runs.size(), 3u) << "the three columns' numbers, apart";

        // The copied widths, scaled to the region when the table is wider.
        const double copied = kSheetColumns[0] + kSheetColumns[1] + kSheetColumns[2];
        const double scale = std::min(1.0, width / copied);
        double edge = 0;
        for (int c = 0; c < 3; ++c) {
            edge += kSheetColumns[c] * scale;
            EXPECT_LE(runs[std::size_t(c)].second, edge) << "column " << c;
            EXPECT_GE(runs[std::size_t(c)].second, edge - 7) << "column " << c;
        }
        control->CloseFile(control->IndexOfFile(again));
    }
}

// The widths read from what office programs and web pages write: a column
// group's width stands for each of its columns unless they give their own;
// pixels, percentages, shares ("3*") and the units of a style; nested tables
// each get their own; markup in comments and scripts is no column.
TEST(DeclaredColumns, WidthsAreReadAsTheProgramsWriteThem)
{
    const auto px = [](double v) { return QTextLength(QTextLength::FixedLength, v); };
    const auto pc = [](double v) { return QTextLength(QTextLength::PercentageLength, v); };
    const QTextLength none;
    const struct Case {
        const char* what;
        const char* html;
        std::vector<richtools::ColumnWidths> widths;
    } cases[] = {
        {"spreadsheet groups", "<table><colgroup width=\"85\"></colgroup><colgroup span=\"2\" width=\"64\"></colgroup>"
                               "<tr><td>a</td></tr></table>",
         {{px(85), px(64), px(64)}}},
        {"columns in a group, unquoted, and the group's width for one without",
         "<TABLE><COLGROUP width=50><COL width=40><COL span=2></COLGROUP><tr><td>a</td></tr></TABLE>",
         {{px(40), px(50), px(50)}}},
        {"columns without a group, self-closed", "<table><col width=\"105\"/><col/><tr><td>a</td></tr></table>",
         {{px(105), none}}},
        {"percentages and shares", "<table><col width=\"20%\"><col width=\"3*\"><col width=\"1*\"><tr></tr></table>",
         {{pc(20), pc(60), pc(20)}}},
        {"style units before the attribute",
         "<table><col width=\"64\" style=\"width:48pt\"><col style=\"mso-x: 1; width: 2.54cm\"><tr></tr></table>",
         {{px(64), px(96)}}},
        {"nested tables in order", "<table><col width=\"30\"><tr><td><table><col width=\"10\"><tr><td>i</td></tr>"
                                   "</table></td></tr></table><table><tr><td>b</td></tr></table>",
         {{px(30)}, {px(10)}, {}}},
        {"comments, scripts and quoted markup",
         "<!-- <table><col width=\"1\"> --><script>var t = '<table><col width=2>';</script>"
         "<table title=\"<col width=3>\"><col width=\"7\"><tr><td>a</td></tr></table>",
         {{px(7)}}},
        {"nonsense", "<table><col width=\"wide\"><col width=\"-5\"><tr></tr></table>", {{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<richtools::ColumnWidths> read = richtools::DeclaredColumnWidths(QString::fromUtf8(c.html));
        ASSERT_EQ(read.size(), c.widths.size());
        for (std::size_t t = 0; t < read.size(); ++t) {
            ASSERT_EQ(read[t].size(), c.widths[t].size()) << "table " << t;
            for (qsizetype k = 0; k < read[t].size(); ++k) {
                EXPECT_EQ(read[t][k].type(), c.widths[t][k].type()) << "table " << t << " column " << k;
                EXPECT_NEAR(read[t][k].rawValue(), c.widths[t][k].rawValue(), 0.01) << "table " << t << " column " << k;
            }
        }
    }
}

// A timetable of 12 columns pasted into a region too narrow for it: the panel
// wraps each time a digit or two a line. What is said names the width at
// which every time shows whole, and the times as what is broken; laid out at
// that width the stored content breaks none, at a tenth less it breaks some.
TEST_F(PastedTables, ANarrowTimetableSaysTheWidthThatShowsEveryTimeWhole)
{
    NRegion* region = NewRegion(NewScreen(128, 32), RegionText);
    ASSERT_EQ(region->document->RegionW, 128u);
    messages.clear();
    Paste(RegionEditor(), Timetable());
    Pump();
    const QByteArray stored = region->document->content.Bytes();
    ASSERT_GT(BrokenTimes(stored, 128), 0) << "the fixture breaks times in the region";

    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    const QRegularExpressionMatch named = QRegularExpression(QStringLiteral(R"((\d+) pixels across)")).match(messages[0]);
    ASSERT_TRUE(named.hasMatch()) << messages[0].toStdString();
    const int needed = named.captured(1).toInt();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("\"06:00\""))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("the region is 128 pixels wide"))) << messages[0].toStdString();
    EXPECT_EQ(BrokenTimes(stored, needed), 0) << "at the width named, " << needed;
    EXPECT_GT(BrokenTimes(stored, needed * 9 / 10), 0) << "not far more than needed";

    // The same paste into a region as wide as named: no word is broken.
    NRegion* wide = NewRegion(NewScreen(std::uint32_t((needed + 7) / 8 * 8), 32), RegionText);
    ASSERT_NE(wide, nullptr);
    messages.clear();
    Paste(RegionEditor(), Timetable());
    Pump();
    EXPECT_EQ(BrokenTimes(wide->document->content.Bytes(), int(wide->document->RegionW)), 0);
    for (const QString& m : messages)
        EXPECT_FALSE(m.contains(QStringLiteral("broken"))) << m.toStdString();
}

// A spreadsheet's column of times pasted into a region lower than a row with
// its padding: each page shows one row's time whole, and no page holds only
// the padding of a row cut at the page before (a dark page on the LEDs), in
// the project saved and opened again. Cut at every line and page foot, each
// row made three pages, two of them dark.
TEST_F(PastedTables, RowsTallerThanThePageLeaveNoSliversOnTheNextPage)
{
    QString range = QStringLiteral("<table cellspacing=\"0\" border=\"0\"><colgroup width=\"60\"></colgroup>");
    const QStringList times{QStringLiteral("08:15"), QStringLiteral("09:40"), QStringLiteral("11:05"),
                            QStringLiteral("12:30")};
    for (const QString& time : times)
        range += QStringLiteral("<tr><td height=\"17\" align=\"right\">%1</td></tr>").arg(time);
    range += QStringLiteral("</table>");
    const int height = 16;
    NFile* screen = NewScreen(64, std::uint32_t(height));
    NRegion* region = NewRegion(screen, RegionText);
    Paste(RegionEditor(), range);
    Pump();
    NFile* again = Reopened(screen);
    ASSERT_NE(again, nullptr);
    NkqRegion& stored = *again->programs.at(0)->regions.at(0)->document;

    // The fixture's rows are taller than the page.
    display::RichPages laid(stored.content.Bytes(), 64);
    ASSERT_GT(laid.ContentHeight(), int(times.size()) * height);

    display::NDispData render;
    const display::RenderRegion rect{0, 0, 64, height, 0, 0, false};
    const int frames = render.RenderText(stored.content, &rect);
    const QByteArray bytes = render.OutStream().Bytes();
    const FrameView v{bytes, 64, height, false};
    EXPECT_EQ(frames, int(times.size()));
    for (int f = 0; f < frames; ++f) {
        EXPECT_FALSE(v.FrameDark(f)) << "page " << f << " shows only a row's padding";
        // The time stands clear of the page's edges: not cut by them.
        EXPECT_GT(v.FirstLitRow(f), 0) << "page " << f;
        EXPECT_LT(v.LastLitRow(f), height - 1) << "page " << f;
    }
    control->CloseFile(control->IndexOfFile(again));
}
