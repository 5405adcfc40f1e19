// The page editor on page files and content streams, its table commands, and
// the insert-table dialog.
#include "frames/pageeditor/TNhfEditorForm.h"
#include "tests/support/CpuTime.h"
#include "tests/support/TimeBudget.h"
#include "frames/pageeditor/TableOps.h"
#include "frames/richtext/RichEdit.h"
#include "frames/table/TNTableForm.h"
#include "tests/support/FramesFixture.h"

#include "display/richtext/RichContent.h"
#include "display/richtext/StoredPicture.h"

#include "document/NLanguage.h"
#include "document/NStream.h"
#include "document/FileRead.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/NoisePhoto.h"
#include "tests/support/PastesUndone.h"
#include "tests/support/TestFiles.h"
#include "tests/support/SourceTree.h"
#include "tests/support/TestGif.h"
#include "tests/support/TypedDigits.h"

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QMimeData>
#include <QUrl>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTimer>
#include <QToolButton>
#include <QAction>
#include <QDropEvent>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

using testsupport::ReadAll;
using testsupport::WriteAll;

// A page with two runs, a table and a second paragraph.
QByteArray SamplePage()
{
    // Each call builds a fresh document and writes it, so two calls give equal bytes only when
    // richtext::Write gives equal output for equal documents; the saved-page test compares the
    // editor's file with a second call on that basis.
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat big;
    big.setFontPointSize(24);
    big.setForeground(QColor(255, 0, 0));
    c.insertText(QStringLiteral("Title "), big);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("bold"), bold);
    // A border of 1 makes the table's own format part of the sample, so a save that dropped or
    // changed table formatting would change the bytes.
    QTextTableFormat tf;
    tf.setBorder(1);
    // insertTable leaves the cursor in the first cell; the text goes into cell (1, 2), the
    // bottom-right cell of the 2 by 3 table, so a cell other than the first carries content.
    QTextTable* t = c.insertTable(2, 3, tf);
    t->cellAt(1, 2).firstCursorPosition().insertText(QStringLiteral("cell"));
    // Moving to End takes the cursor past the table, so "after" becomes the paragraph that follows
    // it rather than text in a cell.
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("after"));
    return richtext::Write(doc);
}

using framestest::MessagesDuring;
using framestest::ImportAndWait;
using framestest::WaitForPictures;

// True when doc holds no picture.
bool HoldsNoPicture(const QTextDocument& doc)
{
    // QTextDocument::begin() and next() visit every block in document order, including those
    // inside table cells, so a picture in a cell is found too; an empty document has one block
    // with no fragments and gives true.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                return false;
    return true;
}

// Holds one temporary folder per test and the answers that Env's callbacks return. The callbacks
// read these fields when they run, not when Env is built, so a test can change answer, inputAnswer
// or chosen after the form exists and the next prompt sees the new value.
class PageEditorTest : public ::testing::Test {
protected:
    // An ASSERT in SetUp stops the test before its body, so no test runs without a folder to write
    // pages into.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Builds the editor's environment: texts come back as their own keys, so messages and
    // placeholders contain key names such as "CutKeptAsStored" that the tests search for.
    PageEditorEnv Env()
    {
        PageEditorEnv env;
        env.texts.lookup = [](const QString& key) { return key; };
        env.projDir = dir.path();
        // Every confirmation is recorded in questions and answered with answer, so a test can both
        // choose the reply and check that a question was asked at all.
        env.confirm = [this](QWidget*, const QString& text) {
            questions << text;
            return answer;
        };
        // askText returns inputAnswer as it stands; std::nullopt plays a cancelled prompt, and any
        // string, valid or not, is returned as typed.
        env.askText = [this](QWidget*, const QString&, const QString&, const QString&) { return inputAnswer; };
        // chooseFile returns chosen for every file dialog; an empty chosen is how a test cancels
        // the dialog, as the insert-menu test does before its RTF command.
        env.chooseFile = [this](QWidget*, const QString&) { return chosen; };
        return env;
    }
    // Runs two rounds of pending events, giving work that the first round posts a second pass
    // before a test checks the editor after a paste or an undo.
    static void Pump()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Puts the caret into cell (row, col) of the first table.
    static QTextTable* CaretInCell(TNhfEditorForm& form, int row, int col)
    {
        QTextCursor c(form.rve->document());
        c.movePosition(QTextCursor::Start);
        QTextTable* table = nullptr;
        // Only the root frame's direct children are searched and the loop stops at the first
        // table, so a table nested in a cell is never returned here.
        for (QTextFrame* f : form.rve->document()->rootFrame()->childFrames())
            if ((table = qobject_cast<QTextTable*>(f)))
                break;
        // With no table at the top level the caret is left where it was and the caller gets
        // nullptr, which the tests turn into a failed ASSERT.
        if (!table)
            return nullptr;
        // Setting the caret to the cell's first position is what lets TableCommand act on that
        // cell, since the commands work from the editor's cursor.
        form.rve->setTextCursor(table->cellAt(row, col).firstCursorPosition());
        return table;
    }

    // The folder and every page written into it are removed when the fixture is destroyed, so each
    // test starts with no pages.
    QTemporaryDir dir;
    QStringList questions;
    // Confirmations are accepted unless a test sets answer to false.
    bool answer = true;
    // Empty by default, so a prompt that a test did not prepare reads as cancelled.
    std::optional<QString> inputAnswer;
    QString chosen;
};

}  // namespace

TEST_F(PageEditorTest, SavedPageReadsBackToTheSameBytes)
{
    const QString path = dir.filePath(QStringLiteral("p.hf"));
    WriteAll(path, SamplePage());
    // The record's second value, 2, is expected to show as the centre vertical alignment button; a
    // third value of 0 keeps the page multi-line, as the single-line test sets it to 1.
    NFileEdit record{path, 2, 0};
    {
        // The form lives in its own scope so it is destroyed before the file is read back;
        // done(Accepted) is the call that writes the page.
        TNhfEditorForm form(nullptr, record, Env());
        EXPECT_TRUE(form.tools->EditValignCenter->isChecked());
        form.done(QDialog::Accepted);
    }
    const QByteArray once = ReadAll(path);
    // The first save must equal the bytes the page was made from: opening and closing without
    // edits loses and adds nothing.
    EXPECT_EQ(once, SamplePage());
    {
        TNhfEditorForm form(nullptr, record, Env());
        form.done(QDialog::Accepted);
    }
    // Saving a page the editor itself wrote gives the same bytes again, so repeated open-and-close
    // cycles do not drift.
    EXPECT_EQ(ReadAll(path), once);
}

// A page holding a table beyond the cell budget opens with a marker in its
// place and says so; saved untouched and after one typed character, the
// table is in the file as it was.
TEST_F(PageEditorTest, TableBeyondTheBudgetIsKeptThroughEdits)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("before"));
    // kMaxCells / 100 + 1 rows of 100 columns always go past the budget: for a budget of 10050
    // that is 101 rows, 10100 cells, because integer division rounds the row count down before one
    // row is added.
    QTextTable* big = c.insertTable(richtext::kMaxCells / 100 + 1, 100);
    big->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("first"));
    // Text in the first and the last cell puts both ends of the oversized table into the bytes
    // that must come back unchanged.
    big->cellAt(big->rows() - 1, 99).firstCursorPosition().insertText(QStringLiteral("last"));
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("after"));
    const QByteArray page = richtext::Write(doc);
    const QString path = dir.filePath(QStringLiteral("big.hf"));
    WriteAll(path, page);
    NFileEdit record{path, 0, 0};
    {
        TNhfEditorForm form(nullptr, record, Env());
        // The message is expected when the form shows, so it is collected around show() and a
        // short wait rather than around construction.
        const QStringList told = MessagesDuring([&] {
            form.show();
            QTest::qWait(50);
        });
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(QStringLiteral("CutKeptAsStored"))) << told[0].toStdString();
        form.done(QDialog::Accepted);
    }
    // The bytes are compared with == so that a failure prints two sizes instead of the whole page.
    EXPECT_TRUE(ReadAll(path) == page) << "untouched: " << ReadAll(path).size() << " bytes of " << page.size();
    {
        TNhfEditorForm form(nullptr, record, Env());
        form.rve->moveCursor(QTextCursor::Start);
        MessagesDuring([&] {
            form.show();
            QTest::qWait(50);
            // The caret was put at the start before showing, so the typed character lands in front
            // of "before", in the paragraph outside the oversized table.
            QTest::keyClick(form.rve, Qt::Key_X);
        });
        form.done(QDialog::Accepted);
    }
    // The expected file is the original with one letter added to the first run's stored text; the
    // table's stored bytes must be left as they were.
    const QByteArray typed = QByteArray(page).replace("<r>before</r>", "<r>xbefore</r>");
    EXPECT_TRUE(ReadAll(path) == typed) << "typed: " << ReadAll(path).size() << " bytes of " << typed.size();
}

// A page of paragraphs of their own sizes: each kind of paste at each place
// taken back with one Ctrl+Z leaves the page file as it was when the editor
// closes; one letter typed next changes the page by that letter alone.
TEST_F(PageEditorTest, APasteUndoneLeavesThePageAsItWas)
{
    const QByteArray page = testsupport::ParagraphsOfSizes();
    const QString path = dir.filePath(QStringLiteral("sizes.hf"));
    WriteAll(path, page);
    NFileEdit record{path, 0, 0};
    // Each paste kind is tried at each place in a new editor on the same file, so a change left by
    // one pair would carry into the next; the check after every pair catches it where it happens.
    for (const testsupport::PasteKind& paste : testsupport::kPastesToUndo) {
        for (int place : testsupport::kPastePlaces) {
            SCOPED_TRACE(std::string(paste.name) + ", at " + std::to_string(place));
            TNhfEditorForm form(nullptr, record, Env());
            QTextCursor caret = form.rve->textCursor();
            caret.setPosition(place);
            form.rve->setTextCursor(caret);
            // The clipboard takes ownership of the mime data given to it, so each iteration hands
            // it a new object from paste.mime().
            QApplication::clipboard()->setMimeData(paste.mime());
            QTest::keyClick(form.rve, Qt::Key_V, Qt::ControlModifier);
            Pump();
            // Ensures the paste did change the page, so the undo that follows has something to
            // take back and a paste that did nothing cannot pass.
            ASSERT_NE(form.rve->toPlainText(), QStringLiteral("line 1\nline 2\nline 3\n"));
            // A single Ctrl+Z must remove the whole paste, whatever the paste kind broke into.
            QTest::keyClick(form.rve, Qt::Key_Z, Qt::ControlModifier);
            Pump();
            // Closing still writes the page, so the file comparison shows whether the undo left
            // any trace, such as a changed format, in the stored bytes.
            form.done(QDialog::Accepted);
            EXPECT_EQ(ReadAll(path).toStdString(), page.toStdString());
        }
    }
    // The clipboard is shared with every later test; clearing it keeps a leftover paste from
    // reaching them.
    QApplication::clipboard()->clear();
    {
        TNhfEditorForm form(nullptr, record, Env());
        form.rve->moveCursor(QTextCursor::Start);
        QTest::keyClick(form.rve, Qt::Key_X);
        form.done(QDialog::Accepted);
    }
    const QByteArray typed = QByteArray(page).replace(">line 1<", ">xline 1<");
    ASSERT_NE(typed, page);
    EXPECT_EQ(ReadAll(path).toStdString(), typed.toStdString());
}

TEST_F(PageEditorTest, NewPagesTakeTheFirstFreeNumber)
{
    // With hypertext1 and hypertext3 taken, the first new page takes 2; the second finds 1, 2 and
    // 3 taken and takes 4.
    WriteAll(dir.filePath(QStringLiteral("hypertext1.hf")), QByteArray("x"));
    WriteAll(dir.filePath(QStringLiteral("hypertext3.hf")), QByteArray("x"));
    QStringList names;
    for (int i = 0; i < 2; ++i) {
        NFileEdit record;
        TNhfEditorForm form(nullptr, record, Env());
        // Rejected still writes the new page, so the second pass in the loop sees hypertext2 as
        // taken.
        form.done(QDialog::Rejected); // closing without an edit still saves
        // The form fills record.fileName with the name it chose, which is how the test learns the
        // number.
        names << QFileInfo(record.fileName).fileName();
        EXPECT_TRUE(richtext::IsRichContent(ReadAll(record.fileName)));
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("hypertext2.hf"), QStringLiteral("hypertext4.hf")}));
}

TEST_F(PageEditorTest, StreamPageIsWrittenOnlyWhenClosing)
{
    // The stream starts as rich content made from "abc" in 12-point Arial.
    NStream stream(richtext::FromPlainText(QStringLiteral("abc"), QStringLiteral("Arial"), 12, 0xFF0000));
    NStreamEdit record{&stream, 0, 0};
    TNhfEditorForm form(nullptr, record, Env());
    QTextCursor c = form.rve->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("def"));
    // The stream's bytes are taken after the edit, so the next check compares them with the page
    // as it stood before any save.
    const QByteArray before = stream.Bytes();
    form.saveBtn->click();
    // The save button leaves the stream untouched; only closing the editor writes into it.
    EXPECT_EQ(stream.Bytes(), before);
    // Choosing bottom alignment is expected to come back in record.valign as 1 once the editor
    // closes.
    form.tools->EditValignBottom->click();
    form.done(QDialog::Accepted);
    QTextDocument back;
    ASSERT_TRUE(richtext::Read(stream.Bytes(), back));
    EXPECT_EQ(back.toPlainText(), QStringLiteral("abcdef"));
    EXPECT_EQ(record.valign, 1);
}

TEST_F(PageEditorTest, SingleLinePageRefusesLinesAndTables)
{
    NStream stream;
    // A third record value of 1 makes the page single-line; the table button is then disabled.
    NStreamEdit record{&stream, 0, 1};
    TNhfEditorForm form(nullptr, record, Env());
    EXPECT_FALSE(form.tableBtn->isEnabled());
    QTest::keyClicks(form.rve, QStringLiteral("ab"));
    QTest::keyClick(form.rve, Qt::Key_Return);
    QTest::keyClicks(form.rve, QStringLiteral("cd"));
    // Pasted paragraphs are joined as well.
    form.rve->textCursor().insertText(QStringLiteral("\nef"));
    EXPECT_EQ(form.rve->document()->blockCount(), 1);
    EXPECT_EQ(form.rve->toPlainText(), QStringLiteral("abcdef"));
}

TEST_F(PageEditorTest, ForeignContentIsKeptUnlessTheUserReplacesIt)
{
    const QByteArray old("\x01\x02old binary content\xff", 22);
    for (bool replace : {false, true}) {
        NStream stream(old);
        NStreamEdit record{&stream, 0, 0};
        answer = replace;
        questions.clear();
        {
            TNhfEditorForm form(nullptr, record, Env());
            // Content that is not rich content is not shown; the editor shows the placeholder
            // text, here its own key because lookup returns keys.
            EXPECT_EQ(form.rve->toPlainText(), QStringLiteral("OlderContentFormat"));
            // The first done writes nothing over foreign content; the same form is then edited and
            // closed a second time.
            form.done(QDialog::Accepted); // closing alone never replaces it
            EXPECT_EQ(stream.Bytes(), old);
            QTest::keyClicks(form.rve, QStringLiteral("new"));
            Pump();
            // Closing after an edit asks a question; answer decides whether the foreign bytes are
            // replaced.
            form.done(QDialog::Accepted);
        }
        // A question is expected in both passes, so keeping the bytes comes from the user's answer
        // and not from skipping the question.
        EXPECT_FALSE(questions.isEmpty());
        if (replace) {
            EXPECT_TRUE(richtext::IsRichContent(stream.Bytes()));
        } else {
            EXPECT_EQ(stream.Bytes(), old) << "kept byte for byte";
        }
    }
}

// A page that cannot be written keeps the editor open with the edits and says
// why in red, naming the file and the system's reason. Once the folder is
// back, closing writes the page; closing again right away instead gives the
// edits up rather than trapping the user in the window.
TEST_F(PageEditorTest, FailedWriteKeepsTheEditorOpenAndSaysWhy)
{
    // Covers a page with a file name and a new page, each with the folder recreated before the
    // second close or not.
    const struct {
        const char* name;
        bool newPage;
        bool folderBack;
    } cases[] = {
        {"page file, folder back", false, true},
        {"page file, closed again", false, false},
        {"new page, folder back", true, true},
        {"new page, closed again", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(QStringLiteral("pages"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // The folder is empty and is the project folder, so a new page is expected to take
        // hypertext1.hf.
        const QString path = folder + (c.newPage ? QStringLiteral("/hypertext1.hf") : QStringLiteral("/p.hf"));
        if (!c.newPage)
            WriteAll(path, richtext::FromPlainText(QStringLiteral("old"), QStringLiteral("Arial"), 12, 0xFF0000));
        // A new page's record starts with an empty name; the form assigns one when it writes.
        NFileEdit record{c.newPage ? QString() : path, 0, 0};
        PageEditorEnv env = Env();
        env.projDir = folder;
        TNhfEditorForm form(nullptr, record, env);
        form.show();
        QTest::keyClicks(form.rve, QStringLiteral("typed"));
        // The folder is removed after typing, so the write on save must fail while the edits are
        // still only in the editor.
        ASSERT_TRUE(QDir(folder).removeRecursively());

        form.saveBtn->click();
        // close() after a failed write must leave the window open with the typed text in it.
        form.close();
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.rve->toPlainText().contains(QStringLiteral("typed")));
        // A failed write leaves the record's name as it was; a new page keeps an empty name
        // instead of one that points nowhere.
        EXPECT_EQ(record.fileName, c.newPage ? QString() : path);
        // The report is found by its object name, so renaming that label breaks these checks.
        auto* report = form.findChild<QLabel*>(QStringLiteral("saveReport"));
        ASSERT_TRUE(report);
        EXPECT_TRUE(report->isVisible());
        EXPECT_TRUE(report->text().contains(QDir::toNativeSeparators(path))) << report->text().toStdString();
        EXPECT_TRUE(report->text().contains(QStringLiteral("No such file or directory"))) << report->text().toStdString();
        EXPECT_EQ(report->palette().color(QPalette::WindowText), QColor(Qt::red));

        // With the folder recreated, the second close writes; without it the second close still
        // hides the window and nothing is written.
        if (c.folderBack) {
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        form.close();
        EXPECT_FALSE(form.isVisible());
        QTextDocument back;
        // richtext::Read succeeds only when the second close wrote a page; otherwise the file does
        // not exist and ReadAll gives no content.
        EXPECT_EQ(richtext::Read(ReadAll(path), back), c.folderBack);
        EXPECT_EQ(back.toPlainText().contains(QStringLiteral("typed")), c.folderBack);
        // A new page gets its name only when its write succeeded; a page with a file keeps its
        // path in every case.
        EXPECT_EQ(record.fileName, c.newPage && !c.folderBack ? QString() : path);
        // Every case uses the same folder name, so it is removed before the next case begins.
        QDir(folder).removeRecursively();
    }
}

// A page file a few bytes under the size its reader takes, grown past it by
// typing: saving writes nothing, says why in red, and the file keeps the
// page it held, which still opens.
TEST_F(PageEditorTest, APageGrownBeyondWhatOpensIsNotWritten)
{
    // The size that fileread takes for a page; the page built below comes to 8 bytes under it.
    const qint64 limit = fileread::Limit(fileread::Kind::Page);
    // A noise picture takes nearly all of the room (4 bytes a pixel once
    // stored); words fill the page up to 8 bytes under the limit.
    QTextDocument doc;
    // 2040 by 2040 is 4,161,600 pixels, about 16.6 million bytes at the 4 bytes a pixel the
    // comment above gives.
    richtext::AddPicture(doc, QStringLiteral("noise"),
                         richtext::PictureFromBytes(
                             testsupport::Encoded(testsupport::NoiseImage(2040, 2040), "PNG")));
    QTextCursor cursor(&doc);
    QTextImageFormat picture;
    picture.setName(QStringLiteral("noise"));
    cursor.insertImage(picture);
    const int fillAt = cursor.position();
    // Replaces everything after the picture with exactly chars characters of repeated "word " and
    // returns the written page; for 12 it repeats 3 times, 15 characters, and keeps "word word
    // wo".
    const auto filled = [&](qint64 chars) {
        QTextCursor fill(&doc);
        fill.setPosition(fillAt);
        fill.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        fill.insertText(QStringLiteral("word ").repeated(qsizetype(chars) / 5 + 1).left(qsizetype(chars)));
        return richtext::Write(doc);
    };
    // One character written and then taken off gives the page's size with no words, assuming each
    // plain character stores as one byte.
    const qint64 bare = filled(1).size() - 1;
    ASSERT_LT(bare, limit - 8);
    // Filling limit - 8 - bare characters brings the page to limit - 8 bytes; the ASSERT confirms
    // that one character did cost one byte.
    const QByteArray page = filled(limit - 8 - bare);
    ASSERT_EQ(page.size(), limit - 8);
    const QString path = dir.filePath(QStringLiteral("full.hf"));
    WriteAll(path, page);

    NFileEdit record{path, 0, 0};
    TNhfEditorForm form(nullptr, record, Env());
    form.show();
    ASSERT_TRUE(form.rve->toPlainText().contains(QStringLiteral("word word")));
    QTextCursor end = form.rve->textCursor();
    end.movePosition(QTextCursor::End);
    form.rve->setTextCursor(end);
    // The 16 characters typed are more than the 8 bytes left, so the page no longer fits what the
    // reader takes.
    QTest::keyClicks(form.rve, QStringLiteral(" typed on and on"));
    form.saveBtn->click();

    auto* report = form.findChild<QLabel*>(QStringLiteral("saveReport"));
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->isVisible());
    EXPECT_TRUE(report->text().contains(QStringLiteral("too large"))) << report->text().toStdString();
    EXPECT_TRUE(report->text().contains(QDir::toNativeSeparators(path))) << report->text().toStdString();
    // The file is read with the same reader and bounds as the editor uses, so Ok() shows that the
    // page on disk still opens.
    const fileread::Result back = fileread::Read(path, fileread::Kind::Page);
    EXPECT_TRUE(back.Ok()) << back.error.toStdString();
    EXPECT_TRUE(back.bytes == page) << "the file was written over (" << back.bytes.size() << " bytes)";
    // The typed text stays in the editor after the refused save.
    EXPECT_TRUE(form.rve->toPlainText().endsWith(QStringLiteral("typed on and on")));
}

TEST_F(PageEditorTest, OpeningAnotherPageWritesIntoThePageBeingEdited)
{
    const QString mine = dir.filePath(QStringLiteral("mine.hf"));
    const QString other = dir.filePath(QStringLiteral("other.hf"));
    WriteAll(mine, richtext::FromPlainText(QStringLiteral("mine"), QStringLiteral("Arial"), 12, 0xFF0000));
    const QByteArray otherBytes = richtext::FromPlainText(QStringLiteral("other"), QStringLiteral("Arial"), 12, 0xFF0000);
    WriteAll(other, otherBytes);
    NFileEdit record{mine, 0, 0};
    TNhfEditorForm form(nullptr, record, Env());
    // chosen drives the open dialog, so the open button loads other's content into this editor.
    chosen = other;
    form.openBtn->click();
    EXPECT_EQ(form.rve->toPlainText(), QStringLiteral("other"));
    form.rve->textCursor().insertText(QStringLiteral("!"));
    form.done(QDialog::Accepted);
    // Opening another file changes only what is shown: the record still names mine, and closing
    // writes there while other keeps its bytes.
    EXPECT_EQ(record.fileName, mine);
    EXPECT_EQ(ReadAll(other), otherBytes);
    QTextDocument back;
    ASSERT_TRUE(richtext::Read(ReadAll(mine), back));
    EXPECT_TRUE(back.toPlainText().contains(QStringLiteral("other")));
}

// A file picked in the insert menu, dropped, or opened that cannot be read is
// named in a message box with the system's or the reader's reason; the page
// keeps what it showed, so closing does not write an emptied page.
TEST_F(PageEditorTest, FilesThatCannotBeReadAreReported)
{
    const QString kept = QStringLiteral("kept");
    const QString gone = QStringLiteral("No such file or directory");
    const QString isDir = QStringLiteral("is a directory");
    // Folders named with page-like extensions make the read fail as a directory rather than as a
    // missing file.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder.txt")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder.rtf")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder.hf")));
    WriteAll(dir.filePath(QStringLiteral("plain.rtf")), "plain text, not RTF");
    // A page cut off inside a run, so the rich reader fails on it.
    WriteAll(dir.filePath(QStringLiteral("damaged.hf")), "<tavrel-rich version=\"1\"><p><r>cut");
    WriteAll(dir.filePath(QStringLiteral("ok.txt")), "[ok]");
    WriteAll(dir.filePath(QStringLiteral("minutes.docx")), "PK\x03\x04");
    WriteAll(dir.filePath(QStringLiteral("photo.tif")), "II*\0");
    QTextDocument scratch;
    QString damaged;
    // The expected reason for the damaged page is the reader's own error text, so the check
    // follows richtext::Read rather than a fixed wording.
    ASSERT_FALSE(richtext::Read(ReadAll(dir.filePath(QStringLiteral("damaged.hf"))), scratch, &damaged));

    enum Command { InsertText, InsertRtf, InsertHf, Open, Drop };
    const struct {
        Command command;
        const char* file;
        QString reason;
    } cases[] = {
        {InsertText, "gone.txt", gone},
        {InsertText, "folder.txt", isDir},
        {InsertRtf, "gone.rtf", gone},
        {InsertRtf, "folder.rtf", isDir},
        {InsertRtf, "plain.rtf", QStringLiteral("not an RTF file")},
        {InsertHf, "gone.hf", gone},
        {InsertHf, "folder.hf", isDir},
        {InsertHf, "damaged.hf", damaged},
        {Open, "gone.hf", gone},
        {Open, "folder.hf", isDir},
        {Drop, "gone.txt", gone},
        {Drop, "folder.hf", isDir},
        // Files of kinds the editor does not insert are named too.
        {Drop, "minutes.docx", QStringLiteral("FileKindNotInserted")},
        {Drop, "photo.tif", QStringLiteral("FileKindNotInserted")},
    };
    // Each case writes a fresh page holding "kept", opens an editor on it and runs one command on
    // a file that cannot be read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        SCOPED_TRACE(int(c.command));
        const QString page = dir.filePath(QStringLiteral("page.hf"));
        WriteAll(page, richtext::FromPlainText(kept, QStringLiteral("Arial"), 12, 0xFF0000));
        NFileEdit record{page, 0, 0};
        TNhfEditorForm form(nullptr, record, Env());
        const QString path = dir.filePath(QLatin1String(c.file));
        // All three insert commands and the open button take their file from chosen; the drop case
        // builds its own list.
        chosen = path;
        const QStringList messages = MessagesDuring([&] {
            switch (c.command) {
            case InsertText: form.insertText->trigger(); break;
            case InsertRtf: form.insertRTF->trigger(); break;
            case InsertHf: form.insertHF->trigger(); break;
            case Open: form.openBtn->click(); break;
            // A drag-enter is sent before the drop, and the drop lists the bad file first and a
            // readable one after it.
            case Drop: {
                // The readable file after the bad one still comes in.
                QMimeData mime;
                mime.setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(dir.filePath(QStringLiteral("ok.txt")))});
                QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(form.rve->viewport(), &enter);
                QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(form.rve->viewport(), &drop);
                break;
            }
            }
        });
        // Exactly one message per command, naming the file and carrying the expected reason.
        EXPECT_EQ(messages.size(), 1);
        const QString shown = messages.join(QLatin1Char('\n'));
        EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(path))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(c.reason)) << shown.toStdString();
        QString text = form.rve->toPlainText();
        // "[ok]" comes in only through the drop, whose second file is readable.
        EXPECT_EQ(text.contains(QStringLiteral("[ok]")), c.command == Drop);
        // Removing "[ok]" must leave exactly "kept": nothing of the failing file came in and
        // nothing of the page was lost.
        EXPECT_EQ(text.remove(QStringLiteral("[ok]")), kept);
        form.done(QDialog::Accepted);
        QTextDocument back;
        // Closing after a failure writes a page that still holds what it showed.
        ASSERT_TRUE(richtext::Read(ReadAll(page), back));
        EXPECT_TRUE(back.toPlainText().contains(kept));
    }
}

// A text file comes in as the text it holds: its byte-order mark names the
// encoding, UTF-8 without one; bytes that are no text in that encoding (a
// file in an 8-bit code page, UTF-16 without a mark) are refused with the
// encoding named, instead of boxes or replacement characters in the page.
TEST_F(PageEditorTest, InsertedTextFilesAreReadInTheirEncodingOrRefused)
{
    // 𝐀 (U+1D400) stands beyond the 16-bit range, as an emoji does, and the
    // small font set draws it too, so no character is reported undrawable.
    const QString words = QStringLiteral("Привет, 你好, سلام \U0001D400\nline two");
    // Returns the mark given, then words in the given encoding, so the same text is tried in each
    // encoding with and without a mark.
    const auto encoded = [&](QStringConverter::Encoding e, const QByteArray& mark) {
        QStringEncoder encoder(e);
        return mark + QByteArray(encoder.encode(words));
    };
    // Kept whole so that one case can cut a byte off its end.
    const QByteArray utf16le = encoded(QStringConverter::Utf16LE, "\xFF\xFE");
    const struct Case {
        const char* name;
        QByteArray bytes;
        // An empty text for refused cases also checks that nothing partial reached the page.
        QString text;         // inserted; none when refused
        const char* encoding; // named in the refusal
    } cases[] = {
        {"UTF-8", encoded(QStringConverter::Utf8, ""), words, nullptr},
        {"UTF-8 with a mark", encoded(QStringConverter::Utf8, "\xEF\xBB\xBF"), words, nullptr},
        {"UTF-16LE", utf16le, words, nullptr},
        {"UTF-16BE", encoded(QStringConverter::Utf16BE, "\xFE\xFF"), words, nullptr},
        {"UTF-32LE", encoded(QStringConverter::Utf32LE, QByteArray("\xFF\xFE\0\0", 4)), words, nullptr},
        {"UTF-32BE", encoded(QStringConverter::Utf32BE, QByteArray("\0\0\xFE\xFF", 4)), words, nullptr},
        {"Windows line ends", "one\r\ntwo\r\n", QStringLiteral("one\ntwo\n"), nullptr},
        // "Привет" in Windows-1251, as older sign software saves it.
        {"Windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", QString(), "UTF-8"},
        {"UTF-16 without a mark", encoded(QStringConverter::Utf16LE, ""), QString(), "UTF-8"},
        {"UTF-8 mark, then Latin-1", "\xEF\xBB\xBF" "caf\xE9", QString(), "UTF-8"},
        {"UTF-16 cut in a character", utf16le.chopped(1), QString(), "UTF-16LE"},
        {"UTF-16 with half a surrogate pair", QByteArray("\xFF\xFEo\0\x3D\xD8k\0", 8), QString(), "UTF-16LE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("inserted.txt"));
        WriteAll(path, c.bytes);
        NStream stream;
        NStreamEdit record{&stream, 0, 0};
        PageEditorEnv env = Env();
        // Each key is followed by " %1", so the argument the editor passes, the path or the
        // encoding, appears in the message.
        env.texts.lookup = [](const QString& key) { return key + QStringLiteral(" %1"); };
        TNhfEditorForm form(nullptr, record, env);
        chosen = path;
        const QStringList messages = MessagesDuring([&] { form.insertText->trigger(); });
        // Checked first for every case: the accepted encodings must give the words exactly, with
        // line ends turned into "\n".
        EXPECT_EQ(form.rve->toPlainText(), c.text);
        if (!c.encoding) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        EXPECT_EQ(messages.size(), 1);
        // Skips the remaining checks when the count is wrong, so messages[0] is never read from an
        // empty list.
        if (messages.size() != 1)
            continue;
        EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(path))) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QStringLiteral("TextNotValid"))) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QLatin1String(c.encoding))) << messages[0].toStdString();
    }
}

// The Insert and Table menus, and the Table menu's sub-menus, can be walked
// by keys in every language.
TEST_F(PageEditorTest, InsertAndTableMenusHaveAMnemonicPerItemInEveryLanguage)
{
    // Every language from 0 to kLanguageCount - 1 is loaded with its own texts, so mnemonic
    // letters come from each translation.
    for (int id = 0; id < NLanguage::kLanguageCount; ++id) {
        SCOPED_TRACE(id);
        const NLanguage language(NLanguage::NLangType(id), framestest::LanguageDir());
        PageEditorEnv env = Env();
        env.texts.lookup = [&language](const QString& key) { return language.GetParam(key); };
        NStream stream;
        NStreamEdit record{&stream, 0, 0};
        TNhfEditorForm form(nullptr, record, env);
        for (const char* name : {"insertMenu", "tableMenu"}) {
            auto* menu = form.findChild<QMenu*>(QLatin1String(name));
            ASSERT_TRUE(menu) << name;
            // The helper lists the items that lack a mnemonic of their own; the expected empty
            // join prints those items on failure.
            EXPECT_EQ(framestest::MenuItemsWithoutOwnMnemonic(*menu).join(QLatin1Char('\n')).toStdString(), "");
        }
    }
}

// An RTF file saved by an office suite: its text and the cells of its table
// come in; the user is told that the picture was left out (once, although
// the file holds it twice) and that the table came as text.
TEST_F(PageEditorTest, InsertedRtfSaysWhatItLeftOut)
{
    // The RTF file is read from the source tree; the ASSERT stops early with its path when it is
    // not there.
    const QString file = testsupport::SourcePath(QStringLiteral("tests/frames_richtext/files/timetable-office.rtf"));
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    NStream stream;
    NStreamEdit record{&stream, 0, 0};
    TNhfEditorForm form(nullptr, record, Env());
    chosen = file;
    const QStringList messages = MessagesDuring([&] { form.insertRTF->trigger(); });
    const QString text = form.rve->toPlainText();
    // Table cells come in as text, with a tab between the cells of a row.
    EXPECT_TRUE(text.contains(QStringLiteral("Route\tTime"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("12\t08:15"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("PNG:  end"))) << text.toStdString();
    // One message names the file and holds both keys, so the picture is reported once though the
    // file holds it twice.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(file))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("RtfPictureLeftOut"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("RtfTableAsText"))) << messages[0].toStdString();
}

// A page whose file cannot be read is reported once the editor shows.
TEST_F(PageEditorTest, APageThatCannotBeReadIsReportedWhenTheEditorOpens)
{
    // A folder named like a page gives the directory case; gone.hf is never created.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder.hf")));
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"gone.hf", "No such file or directory"},
        {"folder.hf", "is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QLatin1String(c.file));
        NFileEdit record{path, 0, 0};
        TNhfEditorForm form(nullptr, record, Env());
        // The report comes when the form shows, so messages are collected around show() and a
        // short wait.
        const QStringList messages = MessagesDuring([&] {
            form.show();
            QTest::qWait(50);
        });
        EXPECT_EQ(messages.size(), 1);
        const QString shown = messages.join(QLatin1Char('\n'));
        EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(path))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QLatin1String(c.reason))) << shown.toStdString();
        // A page that could not be read opens empty.
        EXPECT_TRUE(form.rve->toPlainText().isEmpty());
        // Hides the form before the next case so its message and window do not reach it.
        form.hide();
    }
}

TEST_F(PageEditorTest, DeletingRowsAndColumns)
{
    // rowsAfter of 0 means no table is left in the document.
    struct Case {
        int tag;
        int rows, cols;        // table
        bool wholeSelection;   // select every cell first
        int rowsAfter, colsAfter; // 0: the table is gone
    } cases[] = {
        {tableops::DeleteRow, 3, 2, false, 2, 2},
        {tableops::DeleteRow, 3, 2, true, 0, 0},
        {tableops::DeleteRow, 1, 2, false, 0, 0},
        {tableops::DeleteColumn, 2, 3, false, 2, 2},
        {tableops::DeleteColumn, 2, 1, false, 0, 0},
        {tableops::InsertTop, 2, 2, false, 3, 2},
        {tableops::InsertRight, 2, 2, false, 2, 3},
        // A table at the content's cell budget grows no further: it would
        // not open again.
        {tableops::InsertBottom, richtext::kMaxCells / 50, 50, false, richtext::kMaxCells / 50, 50},
        {tableops::InsertLeft, richtext::kMaxCells / 50, 50, false, richtext::kMaxCells / 50, 50},
    };
    for (const Case& c : cases) {
        NStream stream;
        NStreamEdit record{&stream, 0, 0};
        TNhfEditorForm form(nullptr, record, Env());
        // The table goes into the empty document at the caret, and CaretInCell then puts the caret
        // into its first cell.
        form.rve->textCursor().insertTable(c.rows, c.cols);
        QTextTable* table = CaretInCell(form, 0, 0);
        ASSERT_TRUE(table);
        if (c.wholeSelection) {
            QTextCursor cur = table->cellAt(0, 0).firstCursorPosition();
            // The selection runs from the first cell's start to the last cell's end, covering the
            // whole table.
            cur.setPosition(table->cellAt(c.rows - 1, c.cols - 1).lastCursorPosition().position(),
                            QTextCursor::KeepAnchor);
            form.rve->setTextCursor(cur);
        }
        form.TableCommand(c.tag);
        QTextTable* after = nullptr;
        // The loop keeps the last table among the root's children; the document holds at most one,
        // and none once it is deleted.
        for (QTextFrame* f : form.rve->document()->rootFrame()->childFrames())
            after = qobject_cast<QTextTable*>(f);
        if (c.rowsAfter == 0) {
            EXPECT_EQ(after, nullptr) << c.tag;
        } else {
            ASSERT_TRUE(after) << c.tag;
            EXPECT_EQ(after->rows(), c.rowsAfter) << c.tag;
            EXPECT_EQ(after->columns(), c.colsAfter) << c.tag;
        }
    }
}

TEST_F(PageEditorTest, BorderWidthAndColourCommands)
{
    NStream stream;
    NStreamEdit record{&stream, 0, 0};
    TNhfEditorForm form(nullptr, record, Env());
    form.rve->textCursor().insertTable(2, 2);
    QTextTable* table = CaretInCell(form, 1, 1);
    ASSERT_TRUE(table);
    struct Case {
        std::optional<QString> input;
        double border, spacing;
    } cases[] = {
        {QStringLiteral("2"), 2, -2}, {QStringLiteral("-3"), 0, 0}, {QStringLiteral("abc"), 0, 0},
        {QStringLiteral("4"), 4, -4}, {std::nullopt, 4, -4}, // cancelled: unchanged
    };
    for (const Case& c : cases) {
        inputAnswer = c.input;
        form.TableCommand(tableops::BorderWidth);
        EXPECT_EQ(table->format().border(), c.border) << c.input.value_or(QStringLiteral("<cancel>")).toStdString();
        // Spacing always follows as the negative of the border, so adjacent cell borders overlap
        // instead of doubling.
        EXPECT_EQ(table->format().cellSpacing(), c.spacing);
    }
    form.TableCommand(tableops::BorderYellow);
    // The yellow command's border colour is (255, 153, 0).
    EXPECT_EQ(table->format().borderBrush().color(), QColor(255, 153, 0));
    // Outside a table nothing happens.
    QTextCursor out(form.rve->document());
    out.movePosition(QTextCursor::End);
    form.rve->setTextCursor(out);
    // With the caret after the table, the red command finds no table and the border stays yellow.
    form.TableCommand(tableops::BorderRed);
    EXPECT_EQ(table->format().borderBrush().color(), QColor(255, 153, 0));
}

TEST_F(PageEditorTest, MergeUnmergeAndSplitCells)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextTable* table = c.insertTable(2, 2);
    // The whole 2 by 2 table becomes one cell.
    table->mergeCells(0, 0, 2, 2);
    QTextCursor in = table->cellAt(0, 0).firstCursorPosition();
    // Undoing the merge along the caret's row leaves the top cell one row high but still two
    // columns wide, while the bottom row comes fully apart.
    tableops::Apply(in, tableops::RevertRow, 0);
    EXPECT_EQ(table->cellAt(0, 0).rowSpan(), 1);
    EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 2);
    EXPECT_EQ(table->cellAt(1, 0).columnSpan(), 1); // the rest come apart entirely

    // A single cell split into three rows grows the table; the neighbour spans them.
    tableops::SplitCell(*table, 1, 1, 3, true);
    EXPECT_EQ(table->rows(), 4);
    EXPECT_EQ(table->cellAt(1, 0).rowSpan(), 3);
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(table->cellAt(r, 1).row(), r);
    // A cell over two columns split horizontally in two needs no new column.
    tableops::SplitCell(*table, 0, 0, 2, false);
    EXPECT_EQ(table->columns(), 2);
    EXPECT_EQ(table->cellAt(0, 1).column(), 1);
    // Absurd part counts are refused.
    tableops::SplitCell(*table, 0, 0, 1000000, false);
    EXPECT_EQ(table->columns(), 2);
}

TEST(TableForm, InsertsTheTableItDescribes)
{
    struct Case {
        const char* rows;
        const char* cols;
        const char* border;
        int color;
        bool fixed;
        int expectRows, expectCols;
        QColor expectColor;
        bool toldShortened;
    } cases[] = {
        {"2", "2", "1", 0, true, 2, 2, QColor(255, 0, 0), false},
        {"3", "4", "2", 2, false, 3, 4, QColor(255, 153, 0), false},
        {"0", "", "0", 1, true, 1, 1, QColor(0, 128, 0), false}, // at least one row and column
        // A timetable of hundreds of rows fits whole.
        {"400", "6", "1", 0, true, 400, 6, QColor(255, 0, 0), false},
        // No more cells than a content holds: the table opens again, and the
        // user is told it was made smaller.
        {"1000", "100", "1", 0, true, richtext::kMaxCells / 100, 100, QColor(255, 0, 0), true},
    };
    const NLanguage english(NLanguage::English, framestest::LanguageDir());
    const richtools::Texts texts{[&english](const QString& key) { return english.GetParam(key); }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        QTextEdit edit;
        TNTableForm form(nullptr, &edit, texts);
        form.tableRow->setText(QLatin1String(c.rows));
        form.tableColumn->setText(QLatin1String(c.cols));
        form.tableBorder->setText(QLatin1String(c.border));
        form.tableColor->setCurrentIndex(c.color);
        // The fixed-width box starts checked; a click turns it off and must disable the cell-width
        // field.
        if (!c.fixed)
            form.tableUseFixedWidth->click();
        EXPECT_EQ(form.tableCellWidth->isEnabled(), c.fixed);
        const QStringList told = MessagesDuring([&] { form.btnOk->click(); });
        if (c.toldShortened) {
            ASSERT_EQ(told.size(), 1);
            // The message takes the rows and columns made, then the ones asked for, then the
            // budget, in that order of arguments.
            EXPECT_EQ(told[0], english.GetParam(QStringLiteral("TableShortened"))
                                   .arg(c.expectRows)
                                   .arg(c.expectCols)
                                   .arg(QString::fromLatin1(c.rows), QString::fromLatin1(c.cols))
                                   .arg(richtext::kMaxCells));
        } else {
            EXPECT_TRUE(told.isEmpty()) << told.join(QLatin1Char('\n')).toStdString();
        }
        QTextTable* table = nullptr;
        for (QTextFrame* f : edit.document()->rootFrame()->childFrames())
            table = qobject_cast<QTextTable*>(f);
        ASSERT_TRUE(table) << c.rows;
        EXPECT_EQ(table->rows(), c.expectRows);
        EXPECT_EQ(table->columns(), c.expectCols);
        // The expected border is the number typed into the border field; spacing is its negative.
        const int border = QByteArray(c.border).toInt();
        EXPECT_EQ(table->format().border(), border);
        EXPECT_EQ(table->format().cellSpacing(), -border);
        EXPECT_EQ(table->format().borderBrush().color(), c.expectColor);
        const QList<QTextLength> widths = table->format().columnWidthConstraints();
        if (c.fixed) {
            ASSERT_EQ(widths.size(), c.expectCols);
            // With fixed width on, each column gets a fixed width of 100; with it off, no width
            // constraints are set.
            for (const QTextLength& w : widths)
                EXPECT_EQ(w, QTextLength(QTextLength::FixedLength, 100));
        } else {
            EXPECT_TRUE(widths.isEmpty());
        }
        // Borders that overlap (negative spacing) lay out and draw.
        QImage image(300, 200, QImage::Format_RGB32);
        QPainter painter(&image);
        edit.document()->drawContents(&painter);
        EXPECT_GT(edit.document()->size().height(), 0);
        // The table survives our stored format.
        QTextDocument back;
        // Write, Read and Write again must give the same bytes, so the table's border, colour and
        // widths survive the stored format.
        ASSERT_TRUE(richtext::Read(richtext::Write(*edit.document()), back));
        EXPECT_EQ(richtext::Write(back), richtext::Write(*edit.document()));
    }
}

// The row, column and border fields take the digits a Persian or Arabic
// keyboard types, and the table has the rows they read.
TEST(TableForm, NumbersTakePersianAndArabicIndicDigits)
{
    QTextEdit edit;
    TNTableForm form(nullptr, &edit, {});
    // Each field must show typed Persian and Arabic digits; the fields are then cleared before the
    // real values go in.
    for (QLineEdit* field : {form.tableRow, form.tableColumn, form.tableBorder})
        testsupport::ExpectTypedDigitsShown(field);
    for (QLineEdit* field : {form.tableRow, form.tableColumn, form.tableBorder})
        field->clear();
    // Extended Arabic-Indic three for rows, Arabic-Indic four for columns and Extended
    // Arabic-Indic one for the border; the table must come out 3 by 4.
    testsupport::TypeKeys(form.tableRow, QString::fromUtf16(u"\u06F3"));
    testsupport::TypeKeys(form.tableColumn, QString::fromUtf16(u"\u0664"));
    testsupport::TypeKeys(form.tableBorder, QString::fromUtf16(u"\u06F1"));
    form.btnOk->click();
    QTextTable* table = nullptr;
    for (QTextFrame* f : edit.document()->rootFrame()->childFrames())
        table = qobject_cast<QTextTable*>(f);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 4);
}

// With the content's cells all taken, OK inserts nothing and says why.
TEST(TableForm, FullContentGetsNoTableAndIsTold)
{
    const NLanguage english(NLanguage::English, framestest::LanguageDir());
    const richtools::Texts texts{[&english](const QString& key) { return english.GetParam(key); }};
    QTextEdit edit;
    // kMaxCells / 100 rows of 100 columns leave no room for the table the form would add with its
    // starting values.
    edit.textCursor().insertTable(richtext::kMaxCells / 100, 100);
    TNTableForm form(nullptr, &edit, texts);
    const QByteArray before = richtext::Write(*edit.document());
    const QStringList told = MessagesDuring([&] { form.btnOk->click(); });
    // Exactly one message, the TableNoRoom text with the budget filled in, and the document's
    // written bytes are unchanged.
    EXPECT_EQ(told, QStringList{english.GetParam(QStringLiteral("TableNoRoom")).arg(richtext::kMaxCells)});
    EXPECT_EQ(richtext::Write(*edit.document()), before);
}

// In a cell as deep as tables may nest, OK inserts nothing and says why: the
// table would be left out when the content is next read.
TEST(TableForm, TableInTheDeepestCellIsRefusedAndTold)
{
    const NLanguage english(NLanguage::English, framestest::LanguageDir());
    const richtools::Texts texts{[&english](const QString& key) { return english.GetParam(key); }};
    QTextEdit edit;
    QTextCursor at = edit.textCursor();
    // Each pass nests a 1 by 1 table in the previous one's cell and moves the cursor into it,
    // ending kMaxTableDepth levels deep.
    for (int d = 0; d < richtext::kMaxTableDepth; ++d)
        at = at.insertTable(1, 1)->cellAt(0, 0).firstCursorPosition();
    edit.setTextCursor(at);
    TNTableForm form(nullptr, &edit, texts);
    const QByteArray before = richtext::Write(*edit.document());
    const QStringList told = MessagesDuring([&] { form.btnOk->click(); });
    EXPECT_EQ(told, QStringList{english.GetParam(QStringLiteral("TableTooDeep")).arg(richtext::kMaxTableDepth)});
    EXPECT_EQ(richtext::Write(*edit.document()), before);

    // One level up a table still goes in.
    edit.setTextCursor(at.currentTable()->parentFrame()->firstCursorPosition());
    // The same form is used again and the second OK inserts a table without a message.
    EXPECT_TRUE(MessagesDuring([&] { form.btnOk->click(); }).isEmpty());
    EXPECT_NE(richtext::Write(*edit.document()), before);
}

TEST(TableForm, CancelInsertsNothing)
{
    QTextEdit edit;
    TNTableForm form(nullptr, &edit, {});
    form.btnCancel->click();
    // Cancel leaves the document with no frames under the root and the dialog rejected.
    EXPECT_TRUE(edit.document()->rootFrame()->childFrames().isEmpty());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

// Text typed into the cells of a new table has the format the editor was
// typing in, the same that the panel shows.
TEST_F(PageEditorTest, NewTableCellsTypeInTheEditorsFormat)
{
    PageEditorEnv env = Env();
    // The new-table hook opens a table form on the editor and clicks OK at once, so the table
    // takes the form's starting values.
    env.newTable = [](QWidget* parent, QTextEdit* editor) {
        TNTableForm form(parent, editor, {});
        form.btnOk->click();
    };
    NFileEdit record;
    TNhfEditorForm form(nullptr, record, env);
    form.tools->EditColor->setCurrentIndex(1); // Green
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // signal is emitted by hand to make the editor take the colour.
    emit form.tools->EditColor->activated(1);
    const int size20 = form.tools->EditSize->findText(QStringLiteral("20"));
    form.tools->EditSize->setCurrentIndex(size20);
    emit form.tools->EditSize->activated(size20);
    // The table is made after the colour and size are chosen, so its cells must take that format.
    form.tmNew->trigger();

    for (const auto& [row, col] : {std::pair{0, 0}, std::pair{1, 1}}) {
        ASSERT_TRUE(CaretInCell(form, row, col));
        QTest::keyClicks(form.rve, QStringLiteral("ab"));
        QTextCursor typed = form.rve->textCursor();
        // Selecting back one character from the caret picks the typed "b", whose format is the one
        // the cell types in.
        typed.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor);
        EXPECT_EQ(typed.selectedText(), QStringLiteral("b"));
        const QTextCharFormat f = typed.charFormat();
        EXPECT_EQ(f.foreground().color(), QColor(0, 128, 0)) << row;
        EXPECT_EQ(qRound(f.fontPointSize()), 20) << row;
        EXPECT_EQ(f.fontFamilies().toStringList().value(0), QStringLiteral("Arial")) << row;
        // The colour box still shows Green with the caret in the cell, so the panel and the typed
        // text agree.
        EXPECT_EQ(form.tools->EditColor->currentText(), QStringLiteral("Green")) << row;
    }
    form.done(QDialog::Accepted);
}

TEST_F(PageEditorTest, FilesComeInFromTheInsertMenuAndByDropping)
{
    for (const char* name : {"1.txt", "2.txt"}) {
        WriteAll(dir.filePath(QLatin1String(name)), QByteArray("[") + name + "]");
    }
    NStream stream;
    NStreamEdit record{&stream, 0, 0};
    TNhfEditorForm form(nullptr, record, Env());
    chosen = dir.filePath(QStringLiteral("1.txt"));
    form.insertText->trigger();
    // With chosen empty the RTF dialog counts as cancelled, and the page keeps only the inserted
    // text file.
    chosen.clear();
    form.insertRTF->trigger(); // cancelled
    EXPECT_EQ(form.rve->toPlainText(), QStringLiteral("[1.txt]"));

    QMimeData mime;
    // The drop lists 2.txt before 1.txt, and the page must gain their contents in that order after
    // what it held.
    mime.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("2.txt"))),
                  QUrl::fromLocalFile(dir.filePath(QStringLiteral("1.txt")))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.rve->viewport(), &enter);
    // The drag-enter must be accepted for the drop that follows to be handled.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.rve->viewport(), &drop);
    EXPECT_EQ(form.rve->toPlainText(), QStringLiteral("[1.txt][2.txt][1.txt]"));
}

TEST_F(PageEditorTest, CellCommandsWorkOnTheSelectedRectangle)
{
    NStream stream;
    NStreamEdit record{&stream, 0, 0};
    TNhfEditorForm form(nullptr, record, Env());
    QTextTable* table = form.rve->textCursor().insertTable(3, 3);
    // Select cells (0,0) to (1,1).
    QTextCursor sel = table->cellAt(0, 0).firstCursorPosition();
    // The selection runs from cell (0, 0) to the start of cell (1, 1), which selects that 2 by 2
    // rectangle of cells.
    sel.setPosition(table->cellAt(1, 1).firstCursorPosition().position(), QTextCursor::KeepAnchor);
    form.rve->setTextCursor(sel);
    form.TableCommand(tableops::ValignBottom);
    EXPECT_EQ(table->cellAt(1, 1).format().verticalAlignment(), QTextCharFormat::AlignBottom);
    // Cell (2, 2) lies outside the rectangle and must keep its alignment.
    EXPECT_NE(table->cellAt(2, 2).format().verticalAlignment(), QTextCharFormat::AlignBottom);
    // The selection is set again before Combine, so the merge works on the same rectangle as the
    // alignment did.
    form.rve->setTextCursor(sel);
    form.TableCommand(tableops::Combine);
    EXPECT_EQ(table->cellAt(0, 0).rowSpan(), 2);
    EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 2);
    form.rve->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    // Undoing every merge from the merged cell leaves (0, 0) one row and one column again.
    form.TableCommand(tableops::RevertAll);
    EXPECT_EQ(table->cellAt(0, 0).rowSpan(), 1);
    EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 1);
    // Split asks for the count; 0 or cancel changes nothing.
    form.rve->setTextCursor(table->cellAt(2, 2).firstCursorPosition());
    // A cancelled prompt and the entry "x" both leave the table at 3 columns.
    for (std::optional<QString> input : {std::optional<QString>(), std::optional<QString>(QStringLiteral("x"))}) {
        inputAnswer = input;
        form.TableCommand(tableops::SplitHorizontal);
        EXPECT_EQ(table->columns(), 3);
    }
    inputAnswer = QStringLiteral("2");
    // Splitting cell (2, 2) horizontally in two adds one column, giving 4.
    form.TableCommand(tableops::SplitHorizontal);
    EXPECT_EQ(table->columns(), 4);
    // A single-line page has no table commands at all.
    NStream other;
    NStreamEdit single{&other, 0, 1};
    TNhfEditorForm line(nullptr, single, Env());
    EXPECT_FALSE(line.tableBtn->isEnabled());
}

// Every door of the page editor through one table of hostile files: each is
// refused at once with one message naming the file; random bytes and an
// empty file may come in as whatever they are, but never block either.
TEST_F(PageEditorTest, HostileFilesAreRefusedAtOnceThroughEveryDoor)
{
    enum Command { InsertText, InsertRtf, InsertHf, InsertPicture, Open, Drop, EditorOnFile };
    const struct {
        Command command;
        const char* extension;
        fileread::Kind kind;
    } doors[] = {
        {InsertText, ".txt", fileread::Kind::Page},       {InsertRtf, ".rtf", fileread::Kind::Page},
        {InsertHf, ".hf", fileread::Kind::Page},          {InsertPicture, ".png", fileread::Kind::Picture},
        {Open, ".hf", fileread::Kind::Page},              {Drop, ".txt", fileread::Kind::Page},
        {EditorOnFile, ".hf", fileread::Kind::Page},
    };
    for (const auto& door : doors) {
        for (const std::string& hostile : testsupport::HostileKinds()) {
            SCOPED_TRACE(hostile + door.extension + ", command " + std::to_string(int(door.command)));
            const QString path = dir.filePath(QString::fromStdString(hostile) + QLatin1String(door.extension));
            // Each hostile file is made one byte over the size the reader takes for that door's
            // kind.
            testsupport::MakeHostileFile(hostile, QFile::encodeName(path).toStdString(),
                                         std::uint64_t(fileread::Limit(door.kind)) + 1);
            // Watches the path for 3 seconds; Fired() reports a read that waited on it.
            testsupport::FifoWatchdog watchdog({QFile::encodeName(path).toStdString()}, std::chrono::seconds(3));
            chosen = path;
            QElapsedTimer clock;
            clock.start();
            const QStringList messages = MessagesDuring([&] {
                // This door opens the editor straight on the hostile file, so the read happens in
                // the constructor or on show.
                if (door.command == EditorOnFile) {
                    NFileEdit record{path, 0, 0};
                    TNhfEditorForm form(nullptr, record, Env());
                    form.show();
                    QTest::qWait(50);
                    form.hide();
                    return;
                }
                NStream stream;
                NStreamEdit record{&stream, 0, 0};
                TNhfEditorForm form(nullptr, record, Env());
                switch (door.command) {
                case InsertText: form.insertText->trigger(); break;
                case InsertRtf: form.insertRTF->trigger(); break;
                case InsertHf: form.insertHF->trigger(); break;
                case InsertPicture: form.insertPicture->trigger(); break;
                case Open: form.openBtn->click(); break;
                // The drop door calls onFilesDropped with the path directly, without building drag
                // events.
                case Drop: form.rve->onFilesDropped({path}); break;
                case EditorOnFile: break;
                }
                // Waits for any picture decoding to end inside the timed part, so a slow decode
                // counts against the budget.
                WaitForPictures(*form.tools);
            });
            // The whole door, from opening the editor to the last message, must finish inside the
            // 2000 budget.
            EXPECT_LT(clock.elapsed(), testsupport::Budget(2000)) << "the editor waited on the file";
            EXPECT_FALSE(watchdog.Fired()) << "a read waited on the FIFO";
            // Random bytes and an empty file may be taken as whatever they hold, so only the other
            // kinds must give one message naming the file.
            if (hostile != "random" && hostile != "empty") {
                EXPECT_EQ(messages.size(), 1);
                const QString shown = messages.join(QLatin1Char('\n'));
                EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(path))) << shown.toStdString();
            }
            std::error_code ec;
            // remove_all and an error_code clear the path whatever kind it was, and any ".other"
            // file beside it, without throwing when nothing is there.
            std::filesystem::remove_all(QFile::encodeName(path).toStdString(), ec);
            std::filesystem::remove(QFile::encodeName(path).toStdString() + ".other", ec);
        }
    }
}

// A picture too large to be held whole is refused with its size, whether
// inserted from a file or pasted (in the user's words, which carry the reason).
TEST_F(PageEditorTest, InsertedOrPastedPictureTooLargeSaysWhy)
{
    const NLanguage english(NLanguage::English, testsupport::LanguageDir());
    PageEditorEnv env = Env();
    env.texts.lookup = [&english](const QString& key) { return english.GetParam(key); };
    // One bit per pixel keeps the test small; decoded it would take 1.6 GB.
    QImage huge(20000, 20000, QImage::Format_Mono);
    huge.fill(1);
    chosen = dir.filePath(QStringLiteral("huge.png"));
    ASSERT_TRUE(huge.save(chosen, "PNG"));
    NStream stream;
    NStreamEdit record{&stream, 0, 0};
    TNhfEditorForm form(nullptr, record, env);
    const QStringList messages = MessagesDuring([&] {
        form.insertPicture->trigger();
        WaitForPictures(*form.tools);
    });
    ASSERT_EQ(messages.size(), 1);
    // The refusal gives the picture's size as width x height and names the file; nothing goes into
    // the page.
    EXPECT_TRUE(messages[0].contains(QStringLiteral("20000 x 20000"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(chosen))) << messages[0].toStdString();
    EXPECT_TRUE(form.rve->toPlainText().isEmpty());

    // The clipboard takes ownership of this mime data; it carries the same PNG bytes as a pasted
    // picture.
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/png"), ReadAll(chosen));
    QApplication::clipboard()->setMimeData(mime);
    // Pasting the same picture gives one message with its size and leaves the page empty.
    const QStringList pasted = MessagesDuring([&] { form.rve->paste(); });
    ASSERT_EQ(pasted.size(), 1);
    EXPECT_TRUE(pasted[0].contains(QStringLiteral("20000 x 20000"))) << pasted[0].toStdString();
    EXPECT_TRUE(form.rve->toPlainText().isEmpty());
}

// A page draws its pictures still: of a moving GIF the first frame comes in,
// and that the others were left is said once, whichever way the picture came
// (a dropped file, Insert > Picture, a paste). A still GIF says nothing.
// Typing after it goes on, and the page keeps the picture and the text.
TEST_F(PageEditorTest, AMovingPictureSaysThatOnlyItsFirstFrameIsKept)
{
    const NLanguage english(NLanguage::English, testsupport::LanguageDir());
    PageEditorEnv env = Env();
    env.texts.lookup = [&english](const QString& key) { return english.GetParam(key); };
    enum Way { Drop, InsertMenu, Paste };
    const struct {
        Way way;
        int frames;
    } cases[] = {{Drop, 3}, {InsertMenu, 3}, {Paste, 3}, {Drop, 1}, {InsertMenu, 1}, {Paste, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.way));
        SCOPED_TRACE(c.frames);
        const QString file = dir.filePath(QStringLiteral("dots%1.gif").arg(c.frames));
        WriteAll(file, testsupport::MovingDotGif(8, 4, c.frames));
        NStream stream;
        NStreamEdit record{&stream, 0, 0};
        TNhfEditorForm form(nullptr, record, env);
        const QStringList said = MessagesDuring([&] {
            switch (c.way) {
            case Drop: {
                QMimeData mime;
                mime.setUrls({QUrl::fromLocalFile(file)});
                QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(form.rve->viewport(), &enter);
                QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(form.rve->viewport(), &drop);
                break;
            }
            case InsertMenu:
                chosen = file;
                form.insertPicture->trigger();
                break;
            case Paste: {
                auto* mime = new QMimeData;
                mime->setData(QStringLiteral("image/gif"), ReadAll(file));
                QApplication::clipboard()->setMimeData(mime);
                form.rve->paste();
                break;
            }
            }
            WaitForPictures(*form.tools);
        });
        if (c.frames > 1) {
            // A moving GIF gives exactly one message, AnimationFirstFrameOnly with its frame
            // count, whichever way it came in.
            EXPECT_EQ(said.join(QLatin1Char('\n')),
                      english.GetParam(QStringLiteral("AnimationFirstFrameOnly")).arg(c.frames));
        } else {
            EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('\n')).toStdString();
        }
        // Typing after the picture must work, and closing writes both into the stream.
        QTest::keyClicks(form.rve, QStringLiteral("next"));
        form.done(QDialog::Accepted);
        QTextDocument back;
        ASSERT_TRUE(richtext::Read(stream.Bytes(), back));
        // The page read back holds one object replacement character for the picture, then the
        // typed text.
        EXPECT_EQ(back.toPlainText(), QString(QChar::ObjectReplacementCharacter) + QStringLiteral("next"));
        EXPECT_FALSE(HoldsNoPicture(back));
        // The paste case leaves its GIF on the shared clipboard; clearing it keeps the next case
        // clean.
        QApplication::clipboard()->clear();
    }
}

// Pages and files whose size or shape once froze the editor for seconds or
// minutes open in a moment; what lies beyond the reader's bounds is left out
// and named in one message, the rest opens.
TEST_F(PageEditorTest, LargePagesAndFilesOpenInAMoment)
{
    QByteArray runs;
    {
        QTextDocument doc;
        QTextCursor c(&doc);
        // One edit block for 20000 inserts, alternating bold and plain runs.
        c.beginEditBlock();
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        for (int i = 0; i < 20000; ++i)
            c.insertText(QStringLiteral("run of text %1 ").arg(i), i % 2 ? QTextCharFormat() : bold);
        c.endEditBlock();
        runs = richtext::Write(doc);
    }
    // The page must pass 580 KiB for the run case to measure anything.
    ASSERT_GT(runs.size(), 580 * 1024);
    QByteArray rtf("{\\rtf1\\ansi ");
    // Bold toggles repeat until the RTF passes 90 KiB.
    while (rtf.size() < 90 * 1024)
        rtf += "\\b bold text \\b0 plain text ";
    rtf += "}";
    QByteArray deepRtf("{\\rtf1\\ansi before ");
    // 1200 nested groups surround "deep"; the message expected is CutDeepRtfGroup, and the text
    // "after" outside them must still come in.
    for (int i = 0; i < 1200; ++i)
        deepRtf += "{deep ";
    for (int i = 0; i < 1200; ++i)
        deepRtf += "}";
    deepRtf += " after}";
    // A handwritten page declaring a table of 100 rows by 1000 columns, 100,000 cells, after a
    // paragraph that must still open.
    WriteAll(dir.filePath(QStringLiteral("table.hf")),
             "<tavrel-rich version=\"1\"><p><r>outside</r></p><table rows=\"100\" cols=\"1000\"/></tavrel-rich>");
    WriteAll(dir.filePath(QStringLiteral("runs.hf")), runs);
    WriteAll(dir.filePath(QStringLiteral("runs.rtf")), rtf);
    WriteAll(dir.filePath(QStringLiteral("deep.rtf")), deepRtf);
    // "many words " is 11 bytes, so 30000 repeats make 330,000 bytes for both the RTF and the
    // plain file.
    const QByteArray words = QByteArray("many words ").repeated(30000);
    WriteAll(dir.filePath(QStringLiteral("big.rtf")), "{\\rtf1\\ansi " + words + "}");
    WriteAll(dir.filePath(QStringLiteral("big.txt")), words);

    enum Command { OpenAtStart, OpenButton, InsertRtf, InsertText };
    const struct Case {
        Command command;
        const char* file;
        const char* text;   // text the editor must show
        const char* report; // what the message names; none expected when empty
    } cases[] = {
        {OpenAtStart, "table.hf", "outside", "CutLargeTable"},
        {OpenButton, "table.hf", "outside", "CutLargeTable"},
        {OpenAtStart, "runs.hf", "run of text 19999", ""},
        {InsertRtf, "runs.rtf", "bold text plain text", ""},
        {InsertRtf, "deep.rtf", "after", "CutDeepRtfGroup"},
        // More text than a content holds is refused, naming the file.
        {InsertRtf, "big.rtf", "", "InsertTooLarge"},
        {InsertText, "big.txt", "", "InsertTooLarge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QLatin1String(c.file));
        NFileEdit record{path, 0, 0};
        NStream stream;
        NStreamEdit streamRecord{&stream, 0, 0};
        chosen = path;
        // The budget below is checked against this timer's elapsed value for everything inside
        // MessagesDuring.
        testsupport::ThreadCpuTimer clock;
        std::unique_ptr<TNhfEditorForm> form;
        const QStringList messages = MessagesDuring([&] {
            // Only OpenAtStart opens the editor on the file; the other commands start on an empty
            // stream and bring the file in.
            form = c.command == OpenAtStart ? std::make_unique<TNhfEditorForm>(nullptr, record, Env())
                                            : std::make_unique<TNhfEditorForm>(nullptr, streamRecord, Env());
            if (c.command == OpenButton)
                form->openBtn->click();
            else if (c.command == InsertRtf)
                form->insertRTF->trigger();
            else if (c.command == InsertText)
                form->insertText->trigger();
            form->show();
            QTest::qWait(50);
        });
        EXPECT_LT(clock.elapsed(), testsupport::Budget(2500));
        EXPECT_TRUE(form->rve->toPlainText().contains(QLatin1String(c.text)));
        // An empty expected text means the editor must show nothing, which is how the refused
        // inserts are checked.
        if (!*c.text) {
            EXPECT_TRUE(form->rve->toPlainText().isEmpty());
        }
        // A named report needs exactly one message holding the key and the path; an empty one
        // needs no message at all.
        if (*c.report) {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(QLatin1String(c.report))) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(path))) << messages[0].toStdString();
        } else {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        }
        form->hide();
    }
}

// Dropping many files that cannot be read gives one message, not one box
// per file.
TEST_F(PageEditorTest, ADropOfManyFailingFilesIsReportedOnce)
{
    NStream stream;
    NStreamEdit record{&stream, 0, 0};
    TNhfEditorForm form(nullptr, record, Env());
    QList<QUrl> urls;
    // 200 files that do not exist, dropped at once.
    for (int i = 0; i < 200; ++i)
        urls << QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone%1.txt").arg(i)));
    QMimeData mime;
    mime.setUrls(urls);
    const QStringList messages = MessagesDuring([&] {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.rve->viewport(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.rve->viewport(), &drop);
    });
    // All 200 failures make one message that names the first file and carries MoreReports.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("gone0.txt")));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("MoreReports")));
}

// A picture is refused as it is added when the file it would be saved in
// could not be opened again: a page file beyond its 16 MB, or the project
// of the region whose content the editor edits beyond what it can still
// take. The content keeps no part of it; a small picture still goes in.
TEST_F(PageEditorTest, APictureTheFileCouldNotHoldIsRefusedWhenAdded)
{
    const auto picture = [&](const char* name, int width, int height) {
        const QString path = dir.filePath(QLatin1String(name));
        WriteAll(path, testsupport::Encoded(testsupport::NoiseImage(width, height), "PNG"));
        return path;
    };
    // Noise as PNG takes 3 bytes a pixel, a third more once stored.
    const QString bigForAPage = picture("page.png", 2200, 2000);
    // 700 by 700 is 490,000 pixels, about 1.5 MB as PNG and about 2 MB stored, more than the 1 MiB
    // of room this case gives the project.
    const QString bigForTheRoom = picture("room.png", 700, 700);
    const QString small = picture("small.png", 40, 30);

    struct Case {
        const char* name;
        bool region;
        QString refused;
    };
    for (const Case& c : {Case{"page file", false, bigForAPage}, Case{"region content", true, bigForTheRoom}}) {
        SCOPED_TRACE(c.name);
        NStream stream;
        NStreamEdit streamRecord{&stream, 0, 0};
        NFileEdit fileRecord{QString(), 0, 0};
        PageEditorEnv env = Env();
        if (c.region)
            env.projectRoom = [] { return qint64(1024 * 1024); };
        std::unique_ptr<TNhfEditorForm> form = c.region ? std::make_unique<TNhfEditorForm>(nullptr, streamRecord, env)
                                                        : std::make_unique<TNhfEditorForm>(nullptr, fileRecord, env);
        form->show();
        QStringList shown;
        // Polls every 20 ms for a modal message box, records its text and closes it, so the
        // refusal box cannot block the import.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown << box->text();
                box->close();
            }
        });
        closer.start(20);
        // The refused import must return false, show one PictureTooLargeToStore box and leave no
        // picture in the content.
        EXPECT_FALSE(ImportAndWait(*form->tools, c.refused));
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(QStringLiteral("PictureTooLargeToStore"))) << shown[0].toStdString();
        EXPECT_TRUE(HoldsNoPicture(*form->rve->document()));
        // A 40 by 30 picture still goes in after the refusal.
        EXPECT_TRUE(ImportAndWait(*form->tools, small));
        EXPECT_FALSE(HoldsNoPicture(*form->rve->document()));
    }
}

// Files dropped together give one message, once their pictures are in, and
// keep the order they were dropped in; the editor closed while a picture
// decodes ends at once and nothing is inserted.
TEST_F(PageEditorTest, DroppedFilesKeepTheirOrderAndAnEditorClosedWhileAPictureDecodesEndsCleanly)
{
    const QString big = dir.filePath(QStringLiteral("big.gif"));
    // A large one-frame GIF takes time to decode, leaving the drop and close cases a window while
    // it is pending.
    WriteAll(big, testsupport::MovingDotGif(3000, 2000, 1));
    const QString text = dir.filePath(QStringLiteral("after.txt"));
    WriteAll(text, QByteArray("after"));
    const QString bad = dir.filePath(QStringLiteral("bad.png"));
    WriteAll(bad, QByteArray("not a picture"));
    {
        NStream stream;
        NStreamEdit record{&stream, 0, 0};
        TNhfEditorForm form(nullptr, record, Env());
        const QStringList said = MessagesDuring([&] {
            // Dropped in the order picture, bad file, text file.
            form.rve->onFilesDropped({big, bad, text});
            // The text file is in at once, after the place the picture keeps.
            EXPECT_EQ(form.rve->toPlainText(), QStringLiteral("after"));
            WaitForPictures(*form.tools);
            testsupport::RunFor(50);
        });
        // Once decoded, the picture sits in front of the text, in the place it held in the drop
        // order.
        EXPECT_EQ(form.rve->toPlainText(), QString(QChar::ObjectReplacementCharacter) + QStringLiteral("after"));
        // One message for the whole drop, naming the file that is not a picture.
        ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(said[0].contains(QDir::toNativeSeparators(bad))) << said[0].toStdString();
    }
    // The editor is destroyed while the picture is still decoding, without done() in one pass and
    // after done(Accepted) in the other.
    for (const bool accepted : {false, true}) {
        NStream stream;
        NStreamEdit record{&stream, 0, 0};
        {
            TNhfEditorForm form(nullptr, record, Env());
            QTest::keyClicks(form.rve, QStringLiteral("kept"));
            chosen = big;
            form.insertPicture->trigger();
            if (accepted)
                form.done(QDialog::Accepted);
        }
        if (accepted) {
            QTextDocument back;
            ASSERT_TRUE(richtext::Read(stream.Bytes(), back));
            // The written page holds only "kept": a picture still decoding when the editor closes
            // is not inserted.
            EXPECT_EQ(back.toPlainText(), QStringLiteral("kept"));
        }
        // Runs events for 50 ms after the editor is gone, so a late decode result arrives with no
        // form to reach.
        testsupport::RunFor(50);
    }
}
