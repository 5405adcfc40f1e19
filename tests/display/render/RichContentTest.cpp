#include "display/richtext/Nesting.h"
#include "display/richtext/RichContent.h"
#include "display/richtext/StoredPicture.h"
#include "tests/support/TimeBudget.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QElapsedTimer>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>

namespace {

QByteArray Png(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// A document using every stored feature: paragraph alignment, direction and
// line height; runs with font, size, weight, italic, underline, colours and
// letter spacing; characters XML cannot carry; an inline picture; a table with
// spans, column widths, cell alignment and colours, and a nested table.
void BuildRich(QTextDocument& doc)
{
    QTextCursor c(&doc);
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    centre.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    c.setBlockFormat(centre);
    QTextCharFormat big;
    big.setFontFamilies({QStringLiteral("Arial")});
    big.setProperty(QTextFormat::FontPixelSize, 16);
    big.setFontWeight(QFont::Bold);
    big.setForeground(QColor(255, 0, 0));
    c.insertText(QStringLiteral("Hello  "), big);
    QTextCharFormat odd = big;
    odd.setFontItalic(true);
    odd.setFontUnderline(true);
    odd.setBackground(QColor(0, 0, 255));
    odd.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    odd.setFontLetterSpacing(2);
    c.insertText(QString::fromUtf8("wörld \xE4\xB8\xAD\xE6\x96\x87") + QChar(0x2028) + QStringLiteral("a\tb") +
                     QChar(u'\r') + QChar(u'\x01') + QStringLiteral(" <&> \" "),
                 odd);
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic1")), Png(3, 2, Qt::green));
    QTextImageFormat img;
    img.setName(QStringLiteral("pic1"));
    img.setWidth(6);
    img.setHeight(4);
    c.insertImage(img);

    QTextBlockFormat rtl;
    rtl.setLayoutDirection(Qt::RightToLeft);
    rtl.setAlignment(Qt::AlignRight);
    QTextCharFormat emptyLine;
    emptyLine.setProperty(QTextFormat::FontPixelSize, 32);
    c.insertBlock(rtl, emptyLine);

    QTextTableFormat tf;
    tf.setBorder(1);
    tf.setBorderBrush(QColor(0, 255, 0));
    tf.setCellSpacing(0);
    tf.setCellPadding(1);
    tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 20),
                                  QTextLength(QTextLength::PercentageLength, 30), QTextLength()});
    QTextTable* t = c.insertTable(3, 3, tf);
    t->mergeCells(0, 0, 1, 2);
    t->mergeCells(1, 2, 2, 1);
    QTextTableCell cell = t->cellAt(0, 0);
    QTextTableCellFormat cf = cell.format().toTableCellFormat();
    cf.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    cf.setBackground(QColor(10, 20, 30));
    cell.setFormat(cf);
    QTextCursor cc = cell.firstCursorPosition();
    cc.insertText(QStringLiteral("spans two"), big);
    cc.insertBlock();
    cc.insertText(QStringLiteral("second line"));
    QTextCursor nested = t->cellAt(2, 0).firstCursorPosition();
    QTextTable* inner = nested.insertTable(1, 2);
    inner->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("inner"));
    t->cellAt(1, 2).firstCursorPosition().insertText(QStringLiteral("tall"));

    QTextCursor after = t->lastCursorPosition();
    after.movePosition(QTextCursor::NextBlock);
    after.insertText(QStringLiteral("after the table"), big);
}

}  // namespace

TEST(RichContent, SaveLoadSaveGivesIdenticalBytes)
{
    QTextDocument doc;
    BuildRich(doc);
    const QByteArray first = richtext::Write(doc);
    ASSERT_TRUE(richtext::IsRichContent(first));

    QTextDocument loaded;
    QString error;
    ASSERT_TRUE(richtext::Read(first, loaded, &error)) << error.toStdString();
    const QByteArray second = richtext::Write(loaded);
    qsizetype at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at])
        ++at;
    EXPECT_EQ(second, first) << "first difference at " << at << ":\n"
                             << first.mid(at - 80, 200).toStdString() << "\n---\n"
                             << second.mid(at - 80, 200).toStdString();

    // And once more from the re-read document.
    QTextDocument again;
    ASSERT_TRUE(richtext::Read(second, again));
    EXPECT_EQ(richtext::Write(again), first);
}

TEST(RichContent, LoadedDocumentKeepsContentAndFormats)
{
    QTextDocument doc;
    BuildRich(doc);
    QTextDocument loaded;
    ASSERT_TRUE(richtext::Read(richtext::Write(doc), loaded));

    EXPECT_EQ(loaded.toPlainText(), doc.toPlainText());
    const QTextBlock first = loaded.begin();
    EXPECT_EQ(first.blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(first.blockFormat().lineHeight(), 150);
    auto it = first.begin();
    const QTextCharFormat run = it.fragment().charFormat();
    EXPECT_EQ(run.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
    EXPECT_EQ(run.intProperty(QTextFormat::FontPixelSize), 16);
    EXPECT_EQ(run.fontWeight(), QFont::Bold);
    EXPECT_EQ(run.foreground().color(), QColor(255, 0, 0));
    ++it;
    const QTextCharFormat odd = it.fragment().charFormat();
    EXPECT_TRUE(odd.fontItalic());
    EXPECT_TRUE(odd.fontUnderline());
    EXPECT_EQ(odd.background().color(), QColor(0, 0, 255));
    EXPECT_EQ(odd.fontLetterSpacing(), 2);

    // The picture travels inside the document.
    const QImage img = loaded.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic1"))).value<QImage>();
    ASSERT_EQ(img.size(), QSize(3, 2));
    EXPECT_EQ(QColor(img.pixel(1, 1)), QColor(Qt::green));

    QTextTable* table = nullptr;
    for (auto f = loaded.rootFrame()->begin(); !f.atEnd(); ++f)
        if (auto* t = qobject_cast<QTextTable*>(f.currentFrame()))
            table = t;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(table->cellAt(0, 1).column(), 0) << "the first row's first two cells are one";
    EXPECT_EQ(table->cellAt(2, 2).row(), 1) << "the last column's lower cells are one";
    EXPECT_EQ(table->cellAt(0, 0).format().toTableCellFormat().verticalAlignment(), QTextCharFormat::AlignMiddle);
    EXPECT_EQ(table->format().columnWidthConstraints().value(1),
              QTextLength(QTextLength::PercentageLength, 30));
}

TEST(RichContent, RejectsForeignAndDamagedBytes)
{
    QTextDocument doc;
    BuildRich(doc);
    const QByteArray good = richtext::Write(doc);
    const QByteArray cases[] = {
        QByteArray("-8\x01\x02 binary page stream", 20),
        QByteArray("<?xml version=\"1.0\"?><html><p>x</p></html>"),
        QByteArray("<tavrel-rich version=\"9\"><p/></tavrel-rich>"),
        good.left(good.size() / 2),
        QByteArray("<tavrel-rich version=\"1\"><table rows=\"0\" cols=\"3\"/></tavrel-rich>"),
        QByteArray("<tavrel-rich version=\"1\"><table rows=\"2\" cols=\"2\"><cell row=\"1\" col=\"1\" colspan=\"2\"/></table></tavrel-rich>"),
        QByteArray("<tavrel-rich version=\"1\"><p><r color=\"not a colour\">x</r></p></tavrel-rich>"),
        QByteArray(),
    };
    for (const QByteArray& bytes : cases) {
        QTextDocument target;
        target.setPlainText(QStringLiteral("old"));
        QString error;
        EXPECT_FALSE(richtext::Read(bytes, target, &error)) << bytes.left(60).toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(target.isEmpty());
    }
    EXPECT_FALSE(richtext::IsRichContent(cases[0]));
    EXPECT_FALSE(richtext::IsRichContent(cases[1]));
}

// Tables beyond the bounds (nested too deeply, or more cells than all tables
// of a content may hold together) are left out and counted; the text around
// them opens, and reading stays quick whatever the file asks for.
TEST(RichContent, TablesBeyondTheBoundsAreLeftOutAndTheRestOpens)
{
    const auto table = [](int rows, int cols) {
        return QByteArray("<table rows=\"") + QByteArray::number(rows) + "\" cols=\"" + QByteArray::number(cols) +
               "\"><cell row=\"0\" col=\"0\"><p><r>in</r></p></cell></table>";
    };
    QByteArray deep;
    for (int i = 0; i < 40; ++i)
        deep += "<table rows=\"1\" cols=\"1\"><cell row=\"0\" col=\"0\"><p/>";
    for (int i = 0; i < 40; ++i)
        deep += "</cell></table><p/>";
    QByteArray manyLarge;
    for (int i = 0; i < 200; ++i)
        manyLarge += table(10000, 10);
    const struct Case {
        const char* name;
        QByteArray body;
        int deepTables;
        int bigTables;
        int tablesKept;
    } cases[] = {
        {"one table of 100 x 1000 cells", table(100, 1000), 0, 1, 0},
        {"200 tables of 10000 x 10 cells", manyLarge, 0, 200, 0},
        {"tables within the budget, the next one beyond",
         table(richtext::kMaxCells / 100, 50) + table(richtext::kMaxCells / 100, 50) + table(1, 1), 0, 1, 2},
        {"tables nested 40 deep", deep, 1, 0, richtext::kMaxTableDepth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = "<tavrel-rich version=\"1\"><p><r>before</r></p>" + c.body +
                                 "<p><r>after</r></p></tavrel-rich>";
        QTextDocument doc;
        QString error;
        richtext::ReadCuts cuts;
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(richtext::Read(bytes, doc, &error, &cuts)) << error.toStdString();
        EXPECT_LT(clock.elapsed(), testsupport::Budget(1000));
        EXPECT_EQ(cuts.deepTables, c.deepTables);
        EXPECT_EQ(cuts.bigTables, c.bigTables);
        EXPECT_TRUE(doc.toPlainText().startsWith(QStringLiteral("before")));
        EXPECT_TRUE(doc.toPlainText().endsWith(QStringLiteral("after")));
        std::function<int(const QTextFrame&)> tables = [&](const QTextFrame& f) {
            int n = qobject_cast<const QTextTable*>(&f) ? 1 : 0;
            for (const QTextFrame* child : f.childFrames())
                n += tables(*child);
            return n;
        };
        EXPECT_EQ(tables(*doc.rootFrame()), c.tablesKept);
    }
}

namespace {

// Text in every cell, as a timetable has.
void FillTable(QTextTable& table)
{
    for (int r = 0; r < table.rows(); ++r)
        for (int c = 0; c < table.columns(); ++c)
            table.cellAt(r, c).firstCursorPosition().insertText(QStringLiteral("%1:%2").arg(r).arg(c));
}

// "before", tables as `build` makes them at the cursor, "after".
QByteArray Around(const std::function<void(QTextCursor&)>& build)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat f;
    f.setForeground(QColor(0, 255, 0));
    c.insertText(QStringLiteral("before"), f);
    build(c);
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("after"), f);
    return richtext::Write(doc);
}

void NestedTables(QTextCursor& c, int depth)
{
    QTextCursor at = c;
    for (int d = 0; d < depth; ++d) {
        QTextTable* t = at.insertTable(1, 2);
        t->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("level %1").arg(d));
        at = t->cellAt(0, 0).firstCursorPosition();
    }
}

}  // namespace

// Read for an editor (ReadBeyond::Keep), a table beyond the bounds stays in
// the document as stored: written back, the content is the bytes it was read
// from, and text typed beside it goes around it without losing it.
TEST(RichContent, TablesBeyondTheBoundsAreKeptAndWrittenBackInTheirPlace)
{
    const int overBudgetRows = richtext::kMaxCells / 100 + 1;
    const struct Case {
        const char* name;
        QByteArray bytes;
        int bigTables;
        int deepTables;
    } cases[] = {
        {"one table beyond the budget",
         Around([&](QTextCursor& c) { FillTable(*c.insertTable(overBudgetRows, 100)); }), 1, 0},
        {"a small table, one beyond the budget, another small one",
         Around([&](QTextCursor& c) {
             FillTable(*c.insertTable(2, 2));
             c.movePosition(QTextCursor::End);
             c.insertText(QStringLiteral("between"));
             FillTable(*c.insertTable(overBudgetRows, 100));
             c.movePosition(QTextCursor::End);
             FillTable(*c.insertTable(1, 1));
         }),
         1, 0},
        {"a table beyond the budget in a cell of one within it",
         Around([&](QTextCursor& c) {
             QTextTable* outer = c.insertTable(2, 2);
             QTextCursor in = outer->cellAt(1, 1).firstCursorPosition();
             in.insertText(QStringLiteral("in the cell"));
             FillTable(*in.insertTable(overBudgetRows, 100));
         }),
         1, 0},
        {"tables nested deeper than the bound",
         Around([&](QTextCursor& c) { NestedTables(c, richtext::kMaxTableDepth + 4); }), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        richtext::ReadCuts cuts;
        QString error;
        ASSERT_TRUE(richtext::Read(c.bytes, doc, &error, &cuts, richtext::ReadBeyond::Keep)) << error.toStdString();
        EXPECT_EQ(cuts.bigTables, c.bigTables);
        EXPECT_EQ(cuts.deepTables, c.deepTables);
        EXPECT_TRUE(cuts.kept);
        EXPECT_LE(richtext::CellCount(doc), richtext::kMaxCells);
        EXPECT_EQ(richtext::Write(doc), c.bytes);

        // One character typed at the end of every paragraph that holds a
        // kept element: the element stays where it was, the text beside it.
        QTextCursor typing(&doc);
        int typed = 0;
        for (int pos = doc.characterCount() - 1; pos >= 0; --pos) {
            if (doc.characterAt(pos) != QChar::ObjectReplacementCharacter)
                continue;
            typing.setPosition(pos + 1);
            typing.insertText(QStringLiteral("x"));
            ++typed;
        }
        ASSERT_GT(typed, 0);
        const QByteArray edited = richtext::Write(doc);
        QTextDocument again;
        ASSERT_TRUE(richtext::Read(edited, again, &error, &cuts, richtext::ReadBeyond::Keep)) << error.toStdString();
        EXPECT_EQ(cuts.bigTables + cuts.deepTables, c.bigTables + c.deepTables);
        EXPECT_EQ(again.toPlainText().count(QLatin1Char('x')), typed);
        EXPECT_EQ(richtext::Write(again), edited);

        // Read to be shown (the LEDs, a preview), the same table is left out.
        QTextDocument shown;
        ASSERT_TRUE(richtext::Read(c.bytes, shown, &error, &cuts));
        EXPECT_FALSE(cuts.kept);
        EXPECT_FALSE(shown.toPlainText().contains(QChar::ObjectReplacementCharacter));
    }
}

// Text typed just after a kept table takes its character format, hidden
// parts included; joined with the paragraph that follows, it is one run of
// text with it, and writing it is stable.
TEST(RichContent, TextTypedBesideAKeptTableJoinsTheTextAfterIt)
{
    const QByteArray bytes = "<tavrel-rich version=\"1\"><p><r>before</r></p><table rows=\"" +
                             QByteArray::number(richtext::kMaxCells + 1) +
                             "\" cols=\"1\"/><p><r>after</r></p></tavrel-rich>";
    QTextDocument doc;
    ASSERT_TRUE(richtext::Read(bytes, doc, nullptr, nullptr, richtext::ReadBeyond::Keep));
    QTextCursor c(doc.findBlockByNumber(1));
    c.movePosition(QTextCursor::EndOfBlock);
    c.insertText(QStringLiteral("x"));
    c.deleteChar(); // joins "after" to the kept table's paragraph
    const QByteArray written = richtext::Write(doc);
    EXPECT_TRUE(written.contains("<r>xafter</r>")) << written.constData();
    QTextDocument again;
    ASSERT_TRUE(richtext::Read(written, again, nullptr, nullptr, richtext::ReadBeyond::Keep));
    EXPECT_EQ(richtext::Write(again), written);
}

TEST(RichContent, PlainTextHelperMakesOneRunPerLine)
{
    const QByteArray bytes = richtext::FromPlainText(QStringLiteral("one\ntwo"), QStringLiteral("SimSun"), 12, 0x00FF00);
    QTextDocument doc;
    ASSERT_TRUE(richtext::Read(bytes, doc));
    EXPECT_EQ(doc.blockCount(), 2);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("one\ntwo"));
    const QTextCharFormat f = doc.lastBlock().begin().fragment().charFormat();
    EXPECT_EQ(f.foreground().color(), QColor(0, 255, 0));
    EXPECT_EQ(f.intProperty(QTextFormat::FontPixelSize), 12);
}

TEST(RichContent, DamagedCopiesNeverCrashAndWhatLoadsSavesReadably)
{
    // Seeded mutations of a full document: flipped bytes, cut and repeated
    // pieces. Whatever the reader accepts must write out as bytes it accepts
    // again, with the same text.
    QTextDocument doc;
    BuildRich(doc);
    const QByteArray good = richtext::Write(doc);
    std::uint32_t seed = 12345;
    auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return seed >> 8; };
    int accepted = 0;
    for (int i = 0; i < 400; ++i) {
        QByteArray bytes = good;
        const int edits = 1 + int(next() % 4);
        for (int e = 0; e < edits; ++e) {
            const qsizetype at = qsizetype(next() % std::uint32_t(bytes.size()));
            switch (next() % 3) {
            case 0: bytes[at] = char(next() & 0xFF); break;
            case 1: bytes.remove(at, qsizetype(next() % 40)); break;
            default: bytes.insert(at, bytes.mid(qsizetype(next() % std::uint32_t(bytes.size())), 30)); break;
            }
        }
        QTextDocument loaded;
        if (!richtext::Read(bytes, loaded))
            continue;
        ++accepted;
        const QByteArray written = richtext::Write(loaded);
        QTextDocument again;
        QString error;
        ASSERT_TRUE(richtext::Read(written, again, &error)) << error.toStdString() << "\n" << bytes.toStdString();
        EXPECT_EQ(again.toPlainText(), loaded.toPlainText());
        EXPECT_EQ(richtext::Write(again), written);
    }
    EXPECT_GT(accepted, 0);
}

// A picture whose data is not in the document (a name nothing answers, an
// empty resource) is left out when written, and older content that holds
// such a picture reads without it; the text around it stays.
TEST(RichContent, PicturesWithoutDataAreNeitherWrittenNorRead)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("a"));
    QTextImageFormat missing;
    missing.setName(QStringLiteral("nowhere"));
    c.insertImage(missing);
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("empty")), QByteArray());
    QTextImageFormat empty;
    empty.setName(QStringLiteral("empty"));
    c.insertImage(empty);
    c.insertText(QStringLiteral("b"));
    const QByteArray bytes = richtext::Write(doc);
    EXPECT_FALSE(bytes.contains("<img")) << bytes.constData();
    QTextDocument back;
    ASSERT_TRUE(richtext::Read(bytes, back));
    EXPECT_EQ(back.toPlainText(), QStringLiteral("ab"));

    const QByteArray older = "<tavrel-rich version=\"1\"><p><r>a</r><img name=\"picture1\"></img><r>b</r></p></tavrel-rich>";
    ASSERT_TRUE(richtext::Read(older, back));
    EXPECT_EQ(back.toPlainText(), QStringLiteral("ab"));
}

// Text that took a picture's or a kept table's format where it was inserted
// (Qt gives text the format of the character before the caret) is written as
// text: the object is written once for each object character, never once per
// character of its format, and the text reads back in its place.
TEST(RichContent, TextInAnObjectsFormatIsWrittenAsText)
{
    const QByteArray keptTable = "<tavrel-rich version=\"1\"><table rows=\"" +
                                 QByteArray::number(richtext::kMaxCells + 1) + "\" cols=\"1\"/></tavrel-rich>";
    const struct Case {
        const char* name;
        // An object character of the format at the end of doc.
        std::function<QTextCharFormat(QTextDocument&)> object;
        const char* element;
        QString readBack;
    } cases[] = {
        {"picture",
         [](QTextDocument& doc) {
             doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("p1")), Png(4, 2, Qt::blue));
             QTextImageFormat f;
             f.setName(QStringLiteral("p1"));
             QTextCursor(&doc).insertImage(f);
             return QTextCharFormat(f);
         },
         "<img", QStringLiteral("a\uFFFCxyz\uFFFCb")},
        {"kept table",
         [&keptTable](QTextDocument& doc) {
             EXPECT_TRUE(richtext::Read(keptTable, doc, nullptr, nullptr, richtext::ReadBeyond::Keep));
             QTextCursor c(&doc);
             c.movePosition(QTextCursor::End);
             return c.charFormat();
         },
         "<table", QStringLiteral("a\n\uFFFC\nxyz\n\uFFFC\nb")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QTextDocument doc;
        const QTextCharFormat object = k.object(doc);
        QTextCursor c(&doc);
        c.movePosition(QTextCursor::End);
        c.insertText(QStringLiteral("xyz") + QChar::ObjectReplacementCharacter, object);
        c.insertText(QStringLiteral("b"), QTextCharFormat());
        c.movePosition(QTextCursor::Start);
        c.insertText(QStringLiteral("a"), QTextCharFormat());
        const QByteArray written = richtext::Write(doc);
        EXPECT_EQ(written.count(k.element), 2) << written.constData();
        QTextDocument back;
        ASSERT_TRUE(richtext::Read(written, back, nullptr, nullptr, richtext::ReadBeyond::Keep));
        EXPECT_EQ(back.toPlainText().toStdString(), k.readBack.toStdString());
        EXPECT_EQ(richtext::Write(back), written);
    }
}

// A document whose tables nest thousands deep (an editor lets a table go into
// a cell of a table again and again) is written without a level of the stack
// per table: on a thread whose stack holds a few hundred levels at most, the
// whole document is written, and read back it opens within the bounds.
TEST(RichContent, TablesNestedThousandsDeepAreWrittenWithoutDeepRecursion)
{
    const int depth = 3000;
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("before"));
    NestedTables(c, depth);
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("after"));

    // The bytes come back through a future, which ThreadSanitizer sees as
    // the hand-over (it does not see QThread::wait).
    std::promise<QByteArray> written;
    std::future<QByteArray> result = written.get_future();
    std::unique_ptr<QThread> writer(QThread::create([&] { written.set_value(richtext::Write(doc)); }));
    writer->setStackSize(256 * 1024);
    writer->start();
    ASSERT_TRUE(writer->wait(QDeadlineTimer(testsupport::Budget(60000))));
    const QByteArray bytes = result.get();
    EXPECT_EQ(bytes.count("<table "), depth);
    EXPECT_EQ(bytes.count("</table>"), depth);

    QTextDocument back;
    richtext::ReadCuts cuts;
    QString error;
    ASSERT_TRUE(richtext::Read(bytes, back, &error, &cuts)) << error.toStdString();
    EXPECT_EQ(cuts.deepTables, 1);
    const QString text = back.toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("before")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("after")));
    EXPECT_TRUE(text.contains(QStringLiteral("level %1").arg(richtext::kMaxTableDepth - 1)));
    EXPECT_FALSE(text.contains(QStringLiteral("level %1").arg(richtext::kMaxTableDepth)));
}

// HTML is brought within the nesting bounds before a reader sees it. What an
// office program or a web page gives (paragraphs, items and cells left open,
// empty elements, scripts, comments, quoted '>') passes unchanged, however
// long; markup nested deeper than the bound loses its tags and keeps its
// text; tables nested deeper are left out as the stored format leaves them.
TEST(RichContent, HtmlIsBoundedInNestingAndOrdinaryHtmlPassesUnchanged)
{
    const auto repeat = [](const char* piece, int n) { return QString::fromLatin1(piece).repeated(n); };
    const int many = 5 * richtext::kMaxMarkupDepth;
    const int markup = richtext::kMaxMarkupDepth;
    const int tables = richtext::kMaxTableDepth;
    const struct Case {
        const char* name;
        QString html;
        int enclosing;
        int flattened;
        int deepTables;
    } cases[] = {
        {"paragraphs left open", repeat("<p>text", many), 0, 0, 0},
        {"list items left open", QStringLiteral("<ul>") + repeat("<li>item", many) + QStringLiteral("</ul>"), 0, 0, 0},
        {"cells and rows left open",
         QStringLiteral("<table>") + repeat("<tr><td>a<td>b<th>c", many) + QStringLiteral("</table>"), 0, 0, 0},
        {"empty elements",
         repeat("<br><hr><meta charset=utf-8><b/>", many) +
             repeat("<img src=\"data:,\">", richtext::kMaxPastedPictures),
         0, 0, 0},
        {"closed spans", repeat("<span style=\"color:red\"><b>x</b></span>", many), 0, 0, 0},
        {"markup inside a script, a style sheet and a comment",
         QStringLiteral("<script>") + repeat("<b>", many) + QStringLiteral("</script><style>") + repeat("<i>", many) +
             QStringLiteral("</style><!--") + repeat("<u>", many) + QStringLiteral("-->text"),
         0, 0, 0},
        {"'>' in quoted attributes", repeat("<b title=\"a>b\" class='c>d'>x</b>", many), 0, 0, 0},
        {"stray end tags", repeat("</b></div>x", many), 0, 0, 0},
        {"bold nested at the bound", repeat("<b>", markup) + QStringLiteral("x") + repeat("</b>", markup), 0, 0, 0},
        {"bold nested beyond the bound", repeat("<b>", many) + QStringLiteral("x") + repeat("</b>", many), 0,
         many - markup, 0},
        {"bold left open", repeat("<b>x", many), 0, many - markup, 0},
        {"divs nested beyond the bound", repeat("<div>", many) + QStringLiteral("x") + repeat("</div>", many), 0,
         many - markup, 0},
        // Beyond the bound each pair loses both its tags.
        {"paragraph and div nested in turn", repeat("<p><div>", many) + QStringLiteral("x"), 0,
         2 * (many - markup), 0},
        {"tables at the bound",
         repeat("<table><tr><td>", tables) + QStringLiteral("x") + repeat("</td></tr></table>", tables), 0, 0, 0},
        {"tables beyond the bound",
         repeat("<table><tr><td>", 1000) + QStringLiteral("x") + repeat("</td></tr></table>", 1000), 0, 0, 1},
        {"tables beyond the bound, left open", repeat("<table><tr><td>x", 1000), 0, 0, 1},
        {"a table where the cursor stands in as many tables as may be", QStringLiteral("<table><tr><td>x</table>"),
         tables, 0, 1},
        {"two tables beyond the bound side by side",
         repeat("<table><tr><td>", tables) + repeat("<table><tr><td>in</td></tr></table>", 2), 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        const richtext::BoundedHtml bounded = richtext::BoundHtmlNesting(c.html, c.enclosing);
        EXPECT_LT(clock.elapsed(), testsupport::Budget(500));
        EXPECT_EQ(bounded.flattened, c.flattened);
        EXPECT_EQ(bounded.deepTables, c.deepTables);
        if (c.flattened == 0 && c.deepTables == 0) {
            EXPECT_EQ(bounded.html, c.html);
        }
        if (c.html.contains(QLatin1Char('x')) && c.deepTables == 0) {
            EXPECT_TRUE(bounded.html.contains(QLatin1Char('x')));
        }
        // What Qt's reader is given opens quickly.
        QTextDocument doc;
        clock.start();
        doc.setHtml(bounded.html);
        EXPECT_LT(clock.elapsed(), testsupport::Budget(1000));
    }
}

// A picture's base64 is taken past the XML reader where it stands plainly
// in a paragraph; every content reads as the XML reader alone reads it:
// pictures in tables, texts that look like pictures in comments and CDATA,
// a '>' in a name, base64 in lines, entities, and a picture's text that
// reads like the stand-in the lifting leaves.
TEST(RichContent, PicturesReadTheSameWhereverAndHoweverTheyStand)
{
    QImage noise(64, 64, QImage::Format_RGB32);
    std::uint32_t seed = 7;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    QByteArray png;
    {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        noise.save(&buf, "PNG");
    }
    const QByteArray base64 = png.toBase64();
    ASSERT_GT(base64.size(), 8 * 1024) << "large enough to be taken past the reader";
    QByteArray lines;
    for (qsizetype at = 0; at < base64.size(); at += 76)
        lines += base64.mid(at, 76) + '\n';
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><tavrel-rich version=\"1\">";
    const QByteArray tail = "</tavrel-rich>";
    const QByteArray picture = "<p><img name=\"ph\">" + base64 + "</img></p>";
    const QChar object(QChar::ObjectReplacementCharacter);
    struct Case {
        const char* what;
        QByteArray body;
        QString text;      // the document's plain text
        QStringList names; // its pictures, in order, each holding `png`
    };
    const std::vector<Case> cases{
        {"in a paragraph", picture, QString(object), {QStringLiteral("ph")}},
        {"twice", picture + picture, QString(object) + QChar::ParagraphSeparator + object,
         {QStringLiteral("ph"), QStringLiteral("ph")}},
        {"in a table cell",
         "<p><r>x</r></p><table rows=\"1\" cols=\"1\"><cell row=\"0\" col=\"0\"><p><img name=\"ph\">" + base64 +
             "</img></p></cell></table><p><r>y</r></p>",
         QStringLiteral("x") + QChar::ParagraphSeparator + object + QChar::ParagraphSeparator + QStringLiteral("y"),
         {QStringLiteral("ph")}},
        {"beside a picture in CDATA", "<p><r><![CDATA[<img name=\"x\">@0</img>]]></r></p>" + picture,
         QStringLiteral("<img name=\"x\">@0</img>") + QChar::ParagraphSeparator + object, {QStringLiteral("ph")}},
        {"after a picture in a comment", "<!-- <p><img name=\"c\">@0</img></p> -->" + picture, QString(object),
         {QStringLiteral("ph")}},
        {"named with a '>'", "<p><img name=\"a>b\">" + base64 + "</img></p>", QString(object), {QStringLiteral("a>b")}},
        {"in lines", "<p><img name=\"ph\">" + lines + "</img></p>", QString(object), {QStringLiteral("ph")}},
        {"with an entity",
         "<p><img name=\"ph\">" + base64.left(400) + "&#" + QByteArray::number(int(base64[400])) + ";" +
             base64.mid(401) + "</img></p>",
         QString(object), {QStringLiteral("ph")}},
        {"beside a picture reading like a stand-in", picture + "<p><r>z</r><img name=\"s\">@0</img></p>",
         QString(object) + QChar::ParagraphSeparator + QStringLiteral("z"), {QStringLiteral("ph")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTextDocument doc;
        QString error;
        ASSERT_TRUE(richtext::Read(head + c.body + tail, doc, &error)) << error.toStdString();
        EXPECT_EQ(doc.toPlainText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')),
                  QString(c.text).replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
        QStringList names;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (const QTextCharFormat f = it.fragment().charFormat(); f.isImageFormat())
                    names << f.toImageFormat().name();
        // Tables' cells are blocks of their own frame, walked the same way.
        EXPECT_EQ(names, c.names);
        for (const QString& name : c.names)
            EXPECT_EQ(richtext::StoredBytes(doc, name), png) << name.toStdString();
    }
}
