// The rich-text tools on a live editor: what the tools show at the caret,
// what their conversions do to the selection, importing files, and the
// single-line merge.
#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichTextTools.h"
#include "frames/richtext/RtfText.h"
#include "frames/richtext/SingleLine.h"

#include "display/richtext/RichContent.h"
#include "tests/support/FramesFixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using framestest::ImportAndWait;

// Fixture that builds a parent widget, an editor parented to it, and the tools bound to both. Each
// test makes a fresh one, so cases never share editor state.
struct Tools {
    explicit Tools(RichTextTools::Member member = RichTextTools::Member::PageEditor)
        : bar(std::make_unique<QWidget>()), edit(new RichEdit(bar.get())),
          tools(std::make_unique<RichTextTools>(member, edit, bar.get()))
    {
    }
    // Declared first, so it exists when the initialisers hand bar.get() to the editor and tools.
    // It is destroyed last, after the tools, and as the Qt parent it deletes the editor with it.
    std::unique_ptr<QWidget> bar;
    // Not owned here; the parent widget in bar deletes it.
    RichEdit* edit;
    // Destroyed before bar, so the tools never outlive the editor they were given.
    std::unique_ptr<RichTextTools> tools;

    void SelectAll()
    {
        // textCursor() hands back a copy, so the selection only takes effect once it is set back
        // on the editor.
        QTextCursor c = edit->textCursor();
        c.select(QTextCursor::Document);
        edit->setTextCursor(c);
    }
    QTextCharFormat FormatAt(int pos) const
    {
        // A bare document cursor reads formats without moving the editor's caret or selection.
        QTextCursor c(edit->document());
        c.setPosition(pos);
        // charFormat() is the format of the character before pos. So in "abcd", FormatAt(1) reads
        // 'a' and FormatAt(3) reads 'c'.
        return c.charFormat();
    }
    void Choose(QComboBox* combo, int index)
    {
        // setCurrentIndex alone does not emit activated, which Qt raises only for user picks. The
        // signal is emitted by hand so the tools react as if the user chose the entry.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
};

// Inserts text with a format at the end of the document.
void Append(QTextDocument& doc, const QString& text, const QTextCharFormat& f = {})
{
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    c.insertText(text, f);
}

// Only the point size is set; every other property is left unset, so it comes from the editor.
QTextCharFormat Sized(double points)
{
    QTextCharFormat f;
    f.setFontPointSize(points);
    return f;
}

}  // namespace

// Each member has its own list of sizes. A caret size missing from that list leaves the size box
// with no current index rather than a wrong entry. For example, 100 is missing for PageEditor, and
// 105 for TextFrame.
TEST(RichTools, CaretSizeIsShownOnlyWhenTheMemberListsIt)
{
    struct Case {
        RichTextTools::Member member;
        double size;
        QString shown; // empty: nothing selected
    } cases[] = {
        {RichTextTools::Member::PageEditor, 12, QStringLiteral("12")},
        {RichTextTools::Member::PageEditor, 100, QString()},
        {RichTextTools::Member::TempFrame, 100, QStringLiteral("100")},
        {RichTextTools::Member::TextFrame, 100, QStringLiteral("100")},
        {RichTextTools::Member::TextFrame, 105, QString()},
        {RichTextTools::Member::CountDownFrame, 199, QStringLiteral("199")},
    };
    for (const Case& c : cases) {
        Tools t(c.member);
        // The whole text is one run in the case's size.
        Append(*t.edit->document(), QStringLiteral("abc"), Sized(c.size));
        QTextCursor cur = t.edit->textCursor();
        // Position 2 lies between 'b' and 'c', inside the single run, so the caret format is the
        // case's size.
        cur.setPosition(2);
        t.edit->setTextCursor(cur);
        t.tools->ShowTextStyle();
        // An index of -1 means nothing is selected; it is mapped to an empty string so it compares
        // with `shown`.
        EXPECT_EQ(t.tools->EditSize->currentIndex() >= 0 ? t.tools->EditSize->currentText() : QString(), c.shown)
            << c.size;
    }
}

// New content, text typed into it and plain text pasted into it set no size
// of their own and are laid out in the editor's: the size box shows that
// size instead of staying empty.
TEST(RichTools, SizeBoxShowsTheEditorsSizeForTextThatSetsNone)
{
    struct Case {
        const char* name;
        std::function<void(RichEdit&)> run;
    } cases[] = {
        {"new content", [](RichEdit&) {}},
        {"typed", [](RichEdit& e) { QTest::keyClicks(&e, QStringLiteral("abc")); }},
        {"plain text pasted",
         [](RichEdit& e) {
             // The paste goes through the real clipboard and Ctrl+V, so it takes the editor's own
             // paste path.
             QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
             QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
             // Clearing afterwards keeps the text from leaking into later cases or tests.
             QGuiApplication::clipboard()->clear();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tools t(RichTextTools::Member::TextFrame);
        // The font is set before the tools are reset, and each case's action runs only after both.
        t.edit->setFont(QFont(QStringLiteral("Arial"), 16));
        t.tools->Reset();
        c.run(*t.edit);
        // This guards the premise that the text has no point size of its own, so a shown 16 can
        // only come from the editor's font.
        ASSERT_FALSE(t.FormatAt(0).hasProperty(QTextFormat::FontPointSize));
        EXPECT_EQ(t.tools->EditSize->currentText(), QStringLiteral("16"));
    }
}

TEST(RichTools, BoldTwiceGivesBackTheOriginalFormatAndBytes)
{
    Tools t;
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    Append(*t.edit->document(), QStringLiteral("hello"), red);
    // The serialised bytes are compared rather than the weight alone. That catches any property
    // the first click leaves behind, even one that reads as non-bold.
    const QByteArray before = richtext::Write(*t.edit->document());
    t.SelectAll();
    t.tools->EditBold->click();
    EXPECT_EQ(t.FormatAt(2).fontWeight(), QFont::Bold);
    EXPECT_TRUE(t.tools->EditBold->isChecked());
    t.tools->EditBold->click();
    // After the second click the weight is no longer bold, and the checks below require the bytes
    // to match the original.
    EXPECT_NE(t.FormatAt(2).fontWeight(), QFont::Bold);
    EXPECT_EQ(richtext::Write(*t.edit->document()), before);
}

TEST(RichTools, ConversionsChangeOnlyTheirPropertyAcrossMixedRuns)
{
    // There are two runs: "ab" is 20 points and italic, "cd" is 30 points. Each tool is applied
    // across both runs at once.
    Tools t;
    QTextCharFormat big = Sized(20);
    big.setFontItalic(true);
    Append(*t.edit->document(), QStringLiteral("ab"), big);
    Append(*t.edit->document(), QStringLiteral("cd"), Sized(30));
    t.SelectAll();

    t.Choose(t.tools->EditColor, 1); // Green
    // findText gives the index of the entry "12". A missing entry yields -1, and the size would
    // then not reach 12.
    t.Choose(t.tools->EditSize, t.tools->EditSize->findText(QStringLiteral("12")));
    t.tools->EditUnderline->click();
    t.Choose(t.tools->charSpacingList, t.tools->charSpacingList->findText(QStringLiteral("3")));

    // Position 1 reads 'a' from the first run, and position 3 reads 'c' from the second.
    for (int pos : {1, 3}) {
        const QTextCharFormat f = t.FormatAt(pos);
        EXPECT_EQ(f.foreground().color(), QColor(0, 128, 0)) << pos;
        EXPECT_EQ(f.fontPointSize(), 12) << pos;
        EXPECT_TRUE(f.fontUnderline()) << pos;
        EXPECT_EQ(f.fontLetterSpacingType(), QFont::AbsoluteSpacing) << pos;
        EXPECT_EQ(f.fontLetterSpacing(), 3) << pos;
    }
    // Untouched properties stay per run.
    EXPECT_TRUE(t.FormatAt(1).fontItalic());
    EXPECT_FALSE(t.FormatAt(3).fontItalic());
    // All of it is one undo step per tool: four undos restore the sizes.
    for (int i = 0; i < 4; ++i)
        t.edit->undo();
    // Undo runs in reverse: spacing, underline, size, colour. If any tool split its change into
    // one step per run, four undos would stop short, for instance on spacing and underline alone,
    // and the sizes would still read 12.
    EXPECT_EQ(t.FormatAt(1).fontPointSize(), 20);
    EXPECT_EQ(t.FormatAt(3).fontPointSize(), 30);
}

TEST(RichTools, ColourEntriesCarryTheProgramColours)
{
    // The TextFrame member has four colour entries and a background box.
    Tools text(RichTextTools::Member::TextFrame);
    ASSERT_EQ(text.tools->EditColor->count(), 4);
    const QColor expected[] = {QColor(255, 0, 0), QColor(0, 128, 0), QColor(255, 153, 0), QColor(0, 0, 0)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(text.tools->EditColor->itemData(i).value<QColor>(), expected[i]) << i;
    // Before any pick, the text colour is the first entry and the background is the last.
    EXPECT_EQ(text.tools->EditColor->currentIndex(), 0);      // Red
    EXPECT_EQ(text.tools->BackColor->currentIndex(), 3);      // Black
    Tools temp(RichTextTools::Member::TempFrame);
    EXPECT_EQ(temp.tools->EditColor->count(), 3);
    // TempFrame has one colour fewer and no background box at all; the pointer is null.
    EXPECT_EQ(temp.tools->BackColor, nullptr);

    // The background pick also applies the text colour shown.
    Append(*text.edit->document(), QStringLiteral("x"));
    text.SelectAll();
    // Only the shown index changes here; nothing is applied yet, since no activation is sent.
    text.tools->EditColor->setCurrentIndex(2);
    // The background pick applies green behind the text and also applies the orange text colour
    // the colour box is showing.
    text.Choose(text.tools->BackColor, 1);
    // Position 1 reads the single character 'x'.
    EXPECT_EQ(text.FormatAt(1).background().color(), QColor(0, 128, 0));
    EXPECT_EQ(text.FormatAt(1).foreground().color(), QColor(255, 153, 0));
}

TEST(RichTools, AlignmentAndLineSpacingGoToTheParagraph)
{
    Tools t;
    // The newline splits the text into two blocks. "one" takes positions 0–2, the block break is
    // position 3, and "two" starts at 4.
    Append(*t.edit->document(), QStringLiteral("one\ntwo"));
    QTextCursor c = t.edit->textCursor();
    // Position 5 lies between 't' and 'w' of the second block.
    c.setPosition(5); // in "two"
    t.edit->setTextCursor(c);
    t.tools->EditAlignRight->click();
    t.Choose(t.tools->lineSpacingList, t.tools->lineSpacingList->findText(QStringLiteral("150")));
    const QTextBlock two = t.edit->document()->begin().next();
    EXPECT_TRUE(two.blockFormat().alignment() & Qt::AlignRight);
    EXPECT_EQ(two.blockFormat().lineHeight(), 150);
    // ProportionalHeight makes 150 a percentage of normal line height.
    EXPECT_EQ(two.blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    // The first block has no alignment property at all: the change stayed in the caret's
    // paragraph.
    EXPECT_FALSE(t.edit->document()->begin().blockFormat().hasProperty(QTextFormat::BlockAlignment));

    // Moving the caret shows the paragraph's settings.
    c.setPosition(1);
    t.edit->setTextCursor(c);
    EXPECT_TRUE(t.tools->EditAlignLeft->isChecked());
    c.setPosition(6);
    t.edit->setTextCursor(c);
    EXPECT_TRUE(t.tools->EditAlignRight->isChecked());
    EXPECT_EQ(t.tools->lineSpacingList->currentText(), QStringLiteral("150"));
}

TEST(RichTools, UndoAndRedoShowTheParagraphSettingsTheyRestore)
{
    Tools t;
    // Shown and focused, so typed keys and the undo shortcuts reach the editor as they would from
    // a user.
    t.bar->show();
    t.edit->setFocus();
    QTest::keyClicks(t.edit, QStringLiteral("one"));
    t.tools->EditAlignCenter->click();
    t.Choose(t.tools->lineSpacingList, t.tools->lineSpacingList->findText(QStringLiteral("150")));
    ASSERT_TRUE(t.tools->EditAlignCenter->isChecked());

    // The caret stays where it is; only the paragraph changes under it.
    QTest::keyClick(t.edit, Qt::Key_Z, Qt::ControlModifier);
    // The first undo takes back the most recent change, the line spacing, while the alignment
    // remains.
    EXPECT_EQ(t.tools->lineSpacingList->currentText(), QStringLiteral("100"));
    EXPECT_TRUE(t.tools->EditAlignCenter->isChecked());
    QTest::keyClick(t.edit, Qt::Key_Z, Qt::ControlModifier);
    // The second undo removes the centring, and the tools show left alignment again.
    EXPECT_FALSE(t.edit->document()->begin().blockFormat().alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(t.tools->EditAlignLeft->isChecked());

    // Redo reapplies the changes in their original order: alignment first, then spacing.
    QTest::keyClick(t.edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(t.tools->EditAlignCenter->isChecked());
    QTest::keyClick(t.edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(t.tools->lineSpacingList->currentText(), QStringLiteral("150"));
    // The two undos reverted only the paragraph changes; the typed text was never undone.
    EXPECT_EQ(t.edit->toPlainText(), QStringLiteral("one"));
}

TEST(RichTools, ShowingTheCaretFormatConvertsNothing)
{
    Tools t;
    // There are two runs with different sizes, so each caret move changes what the size box should
    // show.
    Append(*t.edit->document(), QStringLiteral("ab"), Sized(14));
    Append(*t.edit->document(), QStringLiteral("cd"), Sized(40));
    t.SelectAll();
    const QByteArray before = richtext::Write(*t.edit->document());
    // The caret moves into each run; the lists follow without touching text.
    for (int pos : {1, 3, 1}) {
        QTextCursor c = t.edit->textCursor();
        c.setPosition(pos);
        t.edit->setTextCursor(c);
    }
    EXPECT_EQ(t.tools->EditSize->currentText(), QStringLiteral("14"));
    // Unchanged bytes show that setting the boxes to the caret's values applied nothing to the
    // text.
    EXPECT_EQ(richtext::Write(*t.edit->document()), before);
}

TEST(RichTools, ImportsByExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::green);
    // The uppercase extension checks that matching ignores case.
    ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("pic.PNG")), "PNG"));
    // PNG data under a .tif name: the result depends on the extension, not on the file content.
    ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("pic.tif")), "PNG"));
    // Writes raw bytes under a name in the temporary directory; a failed open fails the test.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // The CRLF line end must come out as a single paragraph break.
    write(QStringLiteral("a.txt"), QByteArray("line one\r\nline two"));
    write(QStringLiteral("b.rtf"), QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Caf\\'e9\\par na\\u239?ve}"));
    // The bytes come from the program's own writer, so this file is in the stored rich-text
    // format.
    write(QStringLiteral("c.hf"), richtext::FromPlainText(QStringLiteral("page"), QStringLiteral("Arial"), 12, 0xFF0000));
    write(QStringLiteral("bad.png"), QByteArray("not a picture"));
    // An empty file is neither inserted nor reported as an error.
    write(QStringLiteral("empty.txt"), QByteArray());

    struct Case {
        const char* file;
        bool inserted;
        QString text;  // plain text after the import (object char for a picture)
        bool reported; // the import error was raised once
    } cases[] = {
        {"pic.PNG", true, QString(QChar::ObjectReplacementCharacter), false},
        {"pic.tif", false, QString(), true}, // no kind that can be inserted
        {"a.txt", true, QStringLiteral("line one\nline two"), false},
        {"b.rtf", true, QStringLiteral("Café\nnaïve"), false},
        {"c.hf", true, QStringLiteral("page"), false},
        {"bad.png", false, QString(), true},
        {"missing.txt", false, QString(), true},
        {"a.rtf", false, QString(), true}, // not RTF
        {"empty.txt", false, QString(), false},
    };
    // a.rtf holds the text file's bytes. Only its extension claims RTF, so the reader must reject
    // the content.
    QFile::copy(dir.filePath(QStringLiteral("a.txt")), dir.filePath(QStringLiteral("a.rtf")));
    for (const Case& c : cases) {
        // Fresh tools per case, so each import starts on an empty document.
        Tools t;
        QStringList errors;
        // Errors are collected per case. A failing import must report exactly once; the empty file
        // must not report at all.
        t.tools->onImportError = [&](const QString& p) { errors << p; };
        EXPECT_EQ(ImportAndWait(*t.tools, dir.filePath(QLatin1String(c.file))), c.inserted) << c.file;
        EXPECT_EQ(t.edit->toPlainText(), c.text) << c.file;
        EXPECT_EQ(errors.size(), c.reported ? 1 : 0) << c.file;
    }
}

TEST(RichTools, ImportedPicturesSurviveTheStoredFormat)
{
    QTemporaryDir dir;
    QImage image(5, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("p.bmp")), "BMP"));
    Tools t;
    // The same picture is imported twice, so two image fragments must survive the round trip.
    ASSERT_TRUE(ImportAndWait(*t.tools, dir.filePath(QStringLiteral("p.bmp"))));
    ASSERT_TRUE(ImportAndWait(*t.tools, dir.filePath(QStringLiteral("p.bmp"))));
    const QByteArray bytes = richtext::Write(*t.edit->document());
    QTextDocument back;
    // The bytes are read into a separate document, so any image found there came through the
    // stored format.
    ASSERT_TRUE(richtext::Read(bytes, back));
    int pictures = 0;
    // Only the first block's fragments are walked. Both pictures sit in it, as nothing here
    // inserts a paragraph break.
    for (auto it = back.begin().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (!f.isImageFormat())
            continue;
        ++pictures;
        // The image is looked up by name in the read-back document's resources. The picture data
        // must therefore be stored with the bytes, not only its name.
        const QVariant data = back.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()));
        EXPECT_EQ(data.value<QImage>().size(), QSize(5, 2));
    }
    EXPECT_EQ(pictures, 2);
}

TEST(RichTools, SingleLineRefusesReturn)
{
    Tools t;
    // In single-line mode both Return and Enter are refused, so "c" continues the same line.
    t.edit->SetSingleLine(true);
    QTest::keyClicks(t.edit, QStringLiteral("ab"));
    QTest::keyClick(t.edit, Qt::Key_Return);
    QTest::keyClick(t.edit, Qt::Key_Enter);
    QTest::keyClicks(t.edit, QStringLiteral("c"));
    EXPECT_EQ(t.edit->document()->blockCount(), 1);
    EXPECT_EQ(t.edit->toPlainText(), QStringLiteral("abc"));
    // Turning the mode off lets Return split the paragraph again.
    t.edit->SetSingleLine(false);
    QTest::keyClick(t.edit, Qt::Key_Return);
    EXPECT_EQ(t.edit->document()->blockCount(), 2);
}

namespace {

using framestest::ImportAndWait;

// Fragments of the document in order: text runs as their text, pictures as "[img]".
QStringList Runs(const QTextDocument& doc)
{
    // Each entry is one fragment, a stretch of a single char format. Entries therefore split where
    // formats differ, and pictures appear as "[img]".
    QStringList runs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            runs << (it.fragment().charFormat().isImageFormat() ? QStringLiteral("[img]") : it.fragment().text());
    return runs;
}

}  // namespace

// Tables are the only piece that triggers the question. Paragraph breaks are dropped, and so is
// the cell text, while pictures stay in place. Runs of different formats stay separate within the
// one block.
TEST(SingleLineMerge, JoinsRunsOfOneFormatAndDropsEverythingElse)
{
    QTextCharFormat a = Sized(10);
    QTextCharFormat b = Sized(20);
    enum Piece { ParaA, ParaB, Table, Picture };
    struct Case {
        const char* name;
        std::vector<std::pair<Piece, const char*>> pieces;
        bool asks;
        QStringList runs;
    } cases[] = {
        {"two paragraphs, one format", {{ParaA, "one"}, {ParaA, "two"}}, false, {"onetwo"}},
        {"two formats", {{ParaA, "one"}, {ParaB, "two"}}, false, {"one", "two"}},
        {"table between", {{ParaA, "one"}, {Table, ""}, {ParaA, "two"}}, true, {"onetwo"}},
        {"picture between", {{ParaA, "one"}, {Picture, ""}, {ParaA, "two"}}, false, {"one", "[img]", "two"}},
        {"table last", {{ParaA, "one"}, {Table, ""}}, true, {"one"}},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        // The picture pieces refer to this resource by name.
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("p")), QImage(2, 2, QImage::Format_RGB32));
        QTextCursor cur(&doc);
        bool first = true;
        for (const auto& [piece, text] : c.pieces) {
            if (piece == Table) {
                QTextTable* table = cur.insertTable(2, 2);
                table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("cell"), a);
                // After the table, the cursor moves to the end, which lies past the table.
                cur.movePosition(QTextCursor::End);
                continue;
            }
            if (piece == Picture) {
                QTextImageFormat img;
                img.setName(QStringLiteral("p"));
                cur.insertImage(img);
                continue;
            }
            // The first text goes into the document's existing block, and each later paragraph
            // starts a new one. A picture sits inline after "one", in the same block.
            if (!first)
                cur.insertBlock();
            first = false;
            cur.insertText(QLatin1String(text), piece == ParaA ? a : b);
        }
        EXPECT_EQ(richtools::HasMultiLineItems(doc), c.asks) << c.name;
        int asked = 0;
        // The callback counts how often the merge asks; returning true lets it go on.
        EXPECT_TRUE(richtools::MergeToSingleLine(doc, [&] { ++asked; return true; })) << c.name;
        EXPECT_EQ(asked, c.asks ? 1 : 0) << c.name;
        // Every case ends as one block that still passes the single-line check.
        EXPECT_EQ(doc.blockCount(), 1) << c.name;
        EXPECT_EQ(Runs(doc), c.runs) << c.name;
        EXPECT_TRUE(richtools::IsSingleLine(doc)) << c.name;
    }
}

TEST(SingleLineMerge, CancelLeavesTheDocumentAlone)
{
    QTextDocument doc;
    QTextCursor cur(&doc);
    cur.insertText(QStringLiteral("x"));
    // A table makes the merge ask before it changes anything.
    cur.insertTable(1, 1);
    const QByteArray before = richtext::Write(doc);
    // Refusing the question makes the merge return false, and the bytes stay the same.
    EXPECT_FALSE(richtools::MergeToSingleLine(doc, [] { return false; }));
    EXPECT_EQ(richtext::Write(doc), before);
    // Without a question the merge just happens, and undo brings it back.
    EXPECT_TRUE(richtools::MergeToSingleLine(doc));
    EXPECT_EQ(doc.rootFrame()->childFrames().size(), 0);
    // A single undo restores the exact bytes, so the merge was recorded on the document's own undo
    // stack as one step.
    doc.undo();
    EXPECT_EQ(richtext::Write(doc), before);
}

TEST(RtfText, ExtractsTheTextOnly)
{
    struct Case {
        const char* rtf;
        const char* text;
    } cases[] = {
        {"not rtf", ""},
        {"{\\rtf1 plain}", "plain"},
        {"{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\b bold\\b0  t\\par x}", "bold t\nx"},
        {"{\\rtf1 a\\tab b\\line c\\{d\\}\\\\}", "a\tb\nc{d}\\"},
        {"{\\rtf1\\uc1 \\u20320?\\u22909?}", "你好"},
        {"{\\rtf1{\\*\\generator Writer;}text}", "text"},
        {"{\\rtf1 a{\\pict\\pngblip 89504e47}b}", "ab"},
        {"{\\rtf1 unbalanced{{{", "unbalanced"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(richtools::RtfPlainText(QByteArray(c.rtf)), QString::fromUtf8(c.text)) << c.rtf;
}

// What the reader leaves out is counted so that the user can be told: each
// picture once (office suites add a fallback copy for older readers), each
// table once however many rows it has and however often a row is defined.
TEST(RtfText, CountsThePicturesAndTablesItLeavesOut)
{
    // One table row with two cells, written once.
    const QByteArray row = "\\trowd\\cellx100\\cellx200\\pard\\intbl a\\cell b\\cell\\row";
    // A row defined again after its cells, as some word processors write it.
    const QByteArray redefined = "\\trowd\\cellx100\\pard\\intbl a\\cell\\pard\\intbl{\\trowd\\cellx100\\row}";
    // A PNG picture in \shppict, followed by its \nonshppict copy.
    const QByteArray picture = "{\\*\\shppict{\\pict\\pngblip 89504e47}}{\\nonshppict{\\pict\\wmetafile8 0100}}";
    struct Case {
        const char* name;
        QByteArray body;
        int pictures, tables;
    } cases[] = {
        {"text only", "plain\\par", 0, 0},
        {"a picture with its fallback", "PNG: " + picture + "\\par", 1, 0},
        {"a bare picture", "{\\pict\\dibitmap0 00}", 1, 0},
        {"two pictures", picture + "x" + picture, 2, 0},
        {"one table of three rows", "\\pard before\\par " + row + row + row + "\\pard after\\par", 0, 1},
        {"rows defined twice", redefined + redefined + "\\pard after\\par", 0, 1},
        {"two tables", row + "\\pard between\\par " + row, 0, 2},
        {"a picture in a cell", "\\trowd\\cellx100\\pard\\intbl " + picture + "\\cell\\row", 1, 1},
        {"a picture in the header", "{\\header " + picture + "}text", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        richtools::RtfCuts cuts;
        // The counters start at -1, so a reader that leaves one unwritten fails the check.
        cuts.pictures = cuts.tables = -1;
        // Each body is wrapped in the same RTF header and closing brace.
        richtools::ReadRtf("{\\rtf1\\ansi " + c.body + "}", &cuts);
        EXPECT_EQ(cuts.pictures, c.pictures);
        EXPECT_EQ(cuts.tables, c.tables);
        // No case here may add to deepGroups.
        EXPECT_EQ(cuts.deepGroups, 0);
    }
}

TEST(RtfText, ImportKeepsTheFormatsAPanelShows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.rtf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The colour table's second entry is orange, and \fs48 is in half points, giving 24 points.
    // The RTF asks for Times, yet the checks below expect Arial.
    f.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}{\\colortbl;\\red0\\green128\\blue0;\\red255\\green153\\blue0;}"
            "plain {\\b\\fs48 big}{\\cf2\\i  yellow}\\par\\ul under\\ulnone  end\\par}");
    f.close();
    Tools t;
    ASSERT_TRUE(t.tools->ImportFile(path));
    QTextDocument& doc = *t.edit->document();
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("plain big yellow\nunder end"));
    struct Case {
        const char* word;
        bool bold, italic, underline;
        double points; // 0: the editor's own size
        QColor color;
    } cases[] = {
        {"plain", false, false, false, 0, QColor(255, 0, 0)},
        {"big", true, false, false, 24, QColor(255, 0, 0)},
        {"yellow", false, true, false, 0, QColor(255, 153, 0)},
        {"under", false, false, true, 0, QColor(255, 0, 0)},
        {"end", false, false, false, 0, QColor(255, 0, 0)},
    };
    for (const Case& c : cases) {
        // find() selects the word. Reading from one character past its start gives the word's own
        // format; reading at the start would give the format of the space before it.
        const QTextCursor found = doc.find(QLatin1String(c.word));
        ASSERT_FALSE(found.isNull()) << c.word;
        QTextCursor at(&doc);
        at.setPosition(found.selectionStart() + 1);
        const QTextCharFormat cf = at.charFormat();
        // Using >= accepts any weight at or above bold.
        EXPECT_EQ(cf.fontWeight() >= QFont::Bold, c.bold) << c.word;
        EXPECT_EQ(cf.fontItalic(), c.italic) << c.word;
        EXPECT_EQ(cf.fontUnderline(), c.underline) << c.word;
        // The size is checked only where the RTF set one; the rest follow the editor.
        if (c.points > 0) {
            EXPECT_EQ(cf.fontPointSize(), c.points) << c.word;
        }
        EXPECT_EQ(cf.foreground().color(), c.color) << c.word; // red: the editor's typing colour
        // Every word takes the editor's family, whatever font the RTF named.
        EXPECT_EQ(cf.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")}) << c.word;
    }
    // One undo takes the whole import back.
    t.edit->undo();
    EXPECT_TRUE(doc.isEmpty());
}
