// Every edit in a frame's editor stores the whole content again, and while a
// continuous horizontal move is set, merges it into one line first. These
// measure that per-edit work against the size of the content.
#include "display/richtext/RichContent.h"
#include "frames/richtext/RtfText.h"
#include "frames/richtext/SingleLine.h"

#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

// Fills the document with paragraphs that each hold two runs, red 12 pt text then the same in
// bold, so the stored content carries format changes in every paragraph.
void Fill(QTextDocument& doc, int paragraphs)
{
    QTextCursor c(&doc);
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    red.setFontPointSize(12);
    QTextCharFormat bold = red;
    bold.setFontWeight(QFont::Bold);
    for (int i = 0; i < paragraphs; ++i) {
        // A block is inserted only before the second paragraph onward, so 1 paragraph gives one
        // block and no empty first line.
        if (i)
            c.insertBlock();
        c.insertText(QStringLiteral("A line of text on the panel "), red);
        c.insertText(QStringLiteral("with a bold word"), bold);
    }
}

void BM_StoreAfterEdit(benchmark::State& state)
{
    QTextDocument doc;
    Fill(doc, int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(richtext::Write(doc));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StoreAfterEdit)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

void BM_MergeToSingleLine(benchmark::State& state)
{
    for (auto _ : state) {
        // MergeToSingleLine changes the document, so a fresh one is built each iteration with the
        // timer paused and only the merge is measured.
        state.PauseTiming();
        QTextDocument doc;
        Fill(doc, int(state.range(0)));
        // The cursor starts at position 0, so the 3 x 3 table goes in before the text, and the
        // merge must also get through a table.
        QTextCursor(&doc).insertTable(3, 3);
        state.ResumeTiming();
        richtools::MergeToSingleLine(doc);
        benchmark::DoNotOptimize(doc.blockCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MergeToSingleLine)->Arg(10)->Arg(100)->Arg(1000);

void BM_RtfPlainText(benchmark::State& state)
{
    QByteArray rtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0 ");
    for (int i = 0; i < state.range(0); ++i)
        rtf += "Some \\b bold\\b0  text with caf\\'e9 and \\u20320?\\par ";
    rtf += "}";
    for (auto _ : state)
        benchmark::DoNotOptimize(richtools::RtfPlainText(rtf));
    // The rate is in bytes of RTF input, so the 100 and 10,000 repeat runs can be compared per
    // byte.
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_RtfPlainText)->Arg(100)->Arg(10000);

}  // namespace
