// What nesting costs: laying out tables nested d deep (each level doubles
// it, which sets richtext::kMaxTableDepth), and bringing hostile HTML within
// the bounds before Qt's reader sees it (one pass, then a reader given
// kMaxMarkupDepth levels at most).
#include "display/richtext/Nesting.h"
#include "display/richtext/RichContent.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <benchmark/benchmark.h>

namespace {

// Tables nested `depth` deep, a line of text in each, built as an editor
// builds them (a read would leave out those beyond the bound).
void NestedTables(QTextDocument& doc, int depth)
{
    QTextCursor at(&doc);
    for (int d = 0; d < depth; ++d) {
        at = at.insertTable(1, 1)->cellAt(0, 0).firstCursorPosition();
        at.insertText(QStringLiteral("level"));
    }
}

// Laying tables nested d deep out at a region's width.
void BM_NestedTablesLayout(benchmark::State& state)
{
    QTextDocument doc;
    NestedTables(doc, int(state.range(0)));
    for (auto _ : state) {
        doc.setTextWidth(128 + (state.iterations() % 2));  // a new width lays it all out again
        benchmark::DoNotOptimize(doc.documentLayout()->documentSize());
    }
}
BENCHMARK(BM_NestedTablesLayout)->DenseRange(4, 16, 2)->Unit(benchmark::kMillisecond);

// 700 KB of <b> nested 100,000 deep: bounded, then read by Qt (a paste of
// it kept the window busy for minutes before).
void BM_HostileHtmlBoundedAndRead(benchmark::State& state)
{
    const int depth = int(state.range(0));
    const QString html =
        QStringLiteral("<b>").repeated(depth) + QStringLiteral("deep") + QStringLiteral("</b>").repeated(depth);
    for (auto _ : state) {
        const richtext::BoundedHtml bounded = richtext::BoundHtmlNesting(html);
        QTextDocument doc;
        doc.setHtml(bounded.html);
        benchmark::DoNotOptimize(doc.characterCount());
    }
}
BENCHMARK(BM_HostileHtmlBoundedAndRead)->Arg(20'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
