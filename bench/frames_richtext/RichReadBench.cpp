// Reading rich content with many runs in one paragraph: an RTF file inserted
// into an editor, a page file opened in one, and HTML pasted into one (what a
// copy from a web page looks like). Each should cost in proportion to its
// size; the argument is the number of runs.
#include "display/richtext/RichContent.h"
#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RtfText.h"

#include <QApplication>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

QByteArray AlternatingRtf(int runs)
{
    QByteArray rtf("{\\rtf1\\ansi ");
    for (int i = 0; i < runs; ++i)
        rtf += (i % 2 ? "\\b0 plain text " : "\\b bold text ");
    return rtf + "}";
}

QByteArray AlternatingPage(int runs)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.beginEditBlock();
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (int i = 0; i < runs; ++i)
        c.insertText(QStringLiteral("run of text %1 ").arg(i), i % 2 ? plain : bold);
    c.endEditBlock();
    return richtext::Write(doc);
}

QString AlternatingHtml(int pairs)
{
    QString html = QStringLiteral("<html><body><p>");
    for (int i = 0; i < pairs; ++i)
        html += QStringLiteral("<b>bold %1</b> <i>italic</i> ").arg(i);
    return html + QStringLiteral("</p></body></html>");
}

void BM_InsertRtfIntoEditor(benchmark::State& state)
{
    const QByteArray rtf = AlternatingRtf(int(state.range(0)));
    for (auto _ : state) {
        RichEdit edit;
        QTextCursor cursor = edit.textCursor();
        benchmark::DoNotOptimize(richtools::InsertRtf(cursor, rtf, QTextCharFormat()));
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_InsertRtfIntoEditor)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

void BM_OpenPageInEditor(benchmark::State& state)
{
    const QByteArray page = AlternatingPage(int(state.range(0)));
    for (auto _ : state) {
        RichEdit edit;
        benchmark::DoNotOptimize(richtext::Read(page, *edit.document()));
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_OpenPageInEditor)->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

// Includes closing the editor, which once cost seconds of its own.
void BM_PasteHtmlIntoEditor(benchmark::State& state)
{
    QMimeData mime;
    mime.setHtml(AlternatingHtml(int(state.range(0))));
    struct PastingEdit : RichEdit {
        void Paste(const QMimeData& m) { insertFromMimeData(&m); }
    };
    for (auto _ : state) {
        PastingEdit edit;
        edit.insertPlainText(QStringLiteral("x"));
        edit.Paste(mime);
        benchmark::DoNotOptimize(edit.document()->characterCount());
    }
    state.SetBytesProcessed(state.iterations() * mime.html().size() * 2);
}
BENCHMARK(BM_PasteHtmlIntoEditor)->Arg(1000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace
