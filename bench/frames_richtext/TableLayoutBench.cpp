// What a table costs the editor: reading a content holding one table into an
// editor of a region's size and laying it out (what opening the region
// does), and laying it out again after one character typed into its first
// cell (what every key costs). The arguments are rows and columns; the cell
// budget of a content is set from these figures.
#include "display/richtext/RichContent.h"
#include "frames/richtext/PasteFit.h"
#include "frames/richtext/RichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <benchmark/benchmark.h>

namespace {

// A timetable: every cell holds a short text, as a sign's table does.
QByteArray TableContent(int rows, int cols)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.beginEditBlock();
    c.insertText(QStringLiteral("before"));
    QTextTable* table = c.insertTable(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < cols; ++col)
            table->cellAt(r, col).firstCursorPosition().insertText(QStringLiteral("%1:%2").arg(r % 24).arg(col * 5));
    c.endEditBlock();
    return richtext::Write(doc);
}

// A table of rows x cols nested `depth` tables deep, each outer table a 2 x 2
// one: nested tables are laid out again for every pass of the tables around
// them.
QByteArray NestedContent(int depth, int rows, int cols)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.beginEditBlock();
    for (int d = 1; d < depth; ++d) {
        QTextTable* outer = c.insertTable(2, 2);
        outer->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("level %1").arg(d));
        c = outer->cellAt(0, 0).firstCursorPosition();
    }
    QTextTable* table = c.insertTable(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < cols; ++col)
            table->cellAt(r, col).firstCursorPosition().insertText(QStringLiteral("%1:%2").arg(r % 24).arg(col * 5));
    c.endEditBlock();
    return richtext::Write(doc);
}

void LayOut(RichEdit& edit)
{
    benchmark::DoNotOptimize(edit.document()->documentLayout()->documentSize());
}

void BM_OpenTableInEditor(benchmark::State& state)
{
    const QByteArray content = TableContent(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        RichEdit edit;
        edit.resize(600, 300);
        if (!richtext::Read(content, *edit.document()) || edit.document()->rootFrame()->childFrames().isEmpty()) {
            state.SkipWithError("the table was not read");
            return;
        }
        LayOut(edit);
    }
    state.counters["cells"] = double(state.range(0) * state.range(1));
}

void BM_TypeIntoTable(benchmark::State& state)
{
    const QByteArray content = TableContent(int(state.range(0)), int(state.range(1)));
    RichEdit edit;
    edit.resize(600, 300);
    if (!richtext::Read(content, *edit.document()) || edit.document()->rootFrame()->childFrames().isEmpty()) {
        state.SkipWithError("the table was not read");
        return;
    }
    LayOut(edit);
    auto* table = qobject_cast<QTextTable*>(edit.document()->rootFrame()->childFrames().first());
    QTextCursor cursor = table->cellAt(0, 0).firstCursorPosition();
    for (auto _ : state) {
        cursor.insertText(QStringLiteral("x"));
        LayOut(edit);
    }
    state.counters["cells"] = double(state.range(0) * state.range(1));
}

// What a table pasted into a region too narrow for its words costs for what
// is said of it (the width that shows every word whole), beside the paste.
void BM_TableOversizeReport(benchmark::State& state)
{
    const QByteArray content = TableContent(int(state.range(0)), int(state.range(1)));
    QTextDocument piece;
    if (!richtext::Read(content, piece)) {
        state.SkipWithError("the table was not read");
        return;
    }
    richtools::FitTables(piece, 128);
    richtools::Texts texts;
    texts.lookup = [](const QString&) { return QStringLiteral("%1 %2 %3"); };
    for (auto _ : state)
        benchmark::DoNotOptimize(richtools::OversizeReports(piece, piece, QSize(128, 32), texts));
    state.counters["cells"] = double(state.range(0) * state.range(1));
}
BENCHMARK(BM_TableOversizeReport)->Args({4, 12})->Args({45, 45})->Unit(benchmark::kMillisecond);

void BM_OpenNestedTable(benchmark::State& state)
{
    const QByteArray content = NestedContent(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    for (auto _ : state) {
        RichEdit edit;
        edit.resize(600, 300);
        if (!richtext::Read(content, *edit.document()) || edit.document()->rootFrame()->childFrames().isEmpty()) {
            state.SkipWithError("the table was not read");
            return;
        }
        LayOut(edit);
    }
}
BENCHMARK(BM_OpenNestedTable)
    ->Args({4, 10, 10})
    ->Args({8, 10, 10})
    ->Args({12, 10, 10})
    ->Args({16, 10, 10})
    ->Args({16, 45, 45})
    ->Unit(benchmark::kMillisecond);

// Reading and writing alone, without an editor or layout: what every
// reader of a content pays (the LEDs, a preview, a save).
void BM_ReadTable(benchmark::State& state)
{
    const QByteArray content = TableContent(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        QTextDocument doc;
        benchmark::DoNotOptimize(richtext::Read(content, doc));
    }
}

void BM_WriteTable(benchmark::State& state)
{
    const QByteArray content = TableContent(int(state.range(0)), int(state.range(1)));
    QTextDocument doc;
    richtext::Read(content, doc);
    for (auto _ : state)
        benchmark::DoNotOptimize(richtext::Write(doc));
}

void TableSizes(benchmark::internal::Benchmark* b)
{
    for (auto [rows, cols] : {std::pair{20, 20}, {45, 45}, {300, 6}, {400, 6}, {1000, 6}, {4000, 1}, {2, 1000}, {100, 100}, {200, 100}})
        b->Args({rows, cols});
}
BENCHMARK(BM_OpenTableInEditor)->Apply(TableSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeIntoTable)->Apply(TableSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTable)->Apply(TableSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteTable)->Apply(TableSizes)->Unit(benchmark::kMillisecond);

}  // namespace
