// The text and hypertext frames: effects and their rules, speed and dwell
// limits, single-line content, the page editor round trip, and the file list.
#include "tests/support/FramesFixture.h"
#include "tests/support/TimeBudget.h"

#include "frames/family/EffectPanel.h"
#include "frames/family/FrameWidgets.h"
#include "frames/hypertext/TNHypertextParams.h"
#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichPanel.h"
#include "frames/text/TNTextParams.h"

#include "display/render/RichPages.h"
#include "display/richtext/RichContent.h"

#include "document/FileRead.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TestFiles.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QToolButton>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

using RegionFrames = framestest::FramesTest;

namespace {

QByteArray ContentWithTable()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat f;
    f.setForeground(QColor(255, 0, 0));
    c.insertText(QStringLiteral("one"), f);
    c.insertTable(2, 2);
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("two"), f);
    return richtext::Write(doc);
}

bool HasTable(const QByteArray& content)
{
    QTextDocument doc;
    return richtext::Read(content, doc) && !doc.rootFrame()->childFrames().isEmpty();
}

}  // namespace

TEST_F(RegionFrames, TextSpeedAndDwellAreCorrectedInTheEdit)
{
    NRegion* region = NewRegion(NewScreen(), RegionText);
    auto* f = FrameOf<TNTextParams>(RegionText);
    ASSERT_TRUE(f);
    struct Case {
        frames::NumberEdit* edit;
        const char* typed;
        const char* shown;
        std::uint32_t NkqRegion::*field;
        std::uint32_t stored;
    } cases[] = {
        {f->effects->DispSpeed, "", "1", &NkqRegion::DispSpeed, 1},
        {f->effects->DispSpeed, "0", "1", &NkqRegion::DispSpeed, 1},
        {f->effects->DispSpeed, "45", "45", &NkqRegion::DispSpeed, 45},
        {f->effects->ClearSpeed, "0", "1", &NkqRegion::ClearSpeed, 1},
        {f->effects->DwellTime, "999", "255", &NkqRegion::DwellTime, 255},
        {f->effects->DwellTime, "0", "0", &NkqRegion::DwellTime, 0},
    };
    const int renders = host->renders;
    for (const Case& c : cases) {
        c.edit->setText(QLatin1String(c.typed));
        EXPECT_EQ(c.edit->text(), QLatin1String(c.shown)) << c.typed;
        EXPECT_EQ(region->document->*c.field, c.stored) << c.typed;
    }
    EXPECT_EQ(host->renders, renders) << "speeds and dwell redraw nothing";
}

// A picture that cannot be imported is reported with its path and why the
// file or the picture reader refused it.
TEST_F(RegionFrames, UnreadablePictureIsReportedWithTheReadersReason)
{
    NewRegion(NewScreen(), RegionText);
    auto* f = FrameOf<TNTextParams>(RegionText);
    ASSERT_TRUE(f);
    QFile bad(tmp.filePath(QStringLiteral("bad.png")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    RichTextTools& tools = *f->richPanel->tools;
    for (const QString& path : {bad.fileName(), tmp.filePath(QStringLiteral("missing.png"))}) {
        SCOPED_TRACE(path.toStdString());
        messages.clear();
        tools.choosePicture = [&path] { return path; };
        tools.InsertPic->click();
        QImageReader reader(path);
        ASSERT_TRUE(reader.read().isNull());
        const QString reason =
            QFile::exists(path) ? reader.errorString() : QStringLiteral("No such file or directory");
        ASSERT_FALSE(reason.isEmpty());
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(path))) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(reason)) << messages[0].toStdString() << " / " << reason.toStdString();
    }
}

TEST_F(RegionFrames, HorizontalMoveAsksBeforeMergingMultiLineContent)
{
    NFile* screen = NewScreen();
    NRegion* region = NewRegion(screen, RegionText);
    region->document->content.Assign(ContentWithTable());
    region->document->DispEffect = 5;
    NewRegion(screen, RegionText);
    region->ShowFrame();
    auto* f = FrameOf<TNTextParams>(RegionText);
    QStringList asked;
    bool answer = false;
    f->confirm = [&](QWidget*, const QString& text) {
        asked << text;
        return answer;
    };

    f->DispEffectChosen(202);
    EXPECT_EQ(asked, QStringList{language->GetParam(QStringLiteral("ContentContainMultiLines"))});
    EXPECT_EQ(region->document->DispEffect, 5u);
    EXPECT_EQ(frames::SelectedId(*f->effects->DispEffects, -1), 5);
    EXPECT_TRUE(HasTable(region->document->content.Bytes()));
    EXPECT_TRUE(f->effects->ClearEffects->isEnabled());

    answer = true;
    const int renders = host->renders;
    f->DispEffectChosen(202);
    EXPECT_EQ(region->document->DispEffect, 202u);
    EXPECT_FALSE(HasTable(region->document->content.Bytes()));
    QTextDocument stored;
    ASSERT_TRUE(richtext::Read(region->document->content.Bytes(), stored));
    EXPECT_EQ(stored.toPlainText(), QStringLiteral("onetwo"));
    EXPECT_FALSE(f->effects->ClearEffects->isEnabled());
    EXPECT_FALSE(f->effects->ClearSpeed->isEnabled());
    EXPECT_TRUE(f->richPanel->rve->IsSingleLine());
    EXPECT_GT(host->renders, renders);

    // Typing Enter is refused; pasted paragraphs of one format become one run.
    QTest::keyClick(f->richPanel->rve, Qt::Key_Return);
    f->richPanel->rve->textCursor().insertText(QStringLiteral("\nthree"));
    ASSERT_TRUE(richtext::Read(region->document->content.Bytes(), stored));
    EXPECT_EQ(stored.blockCount(), 1);
}

TEST_F(RegionFrames, VerticalMoveKeepsMultiLineEditing)
{
    NFile* screen = NewScreen();
    NRegion* a = NewRegion(screen, RegionText);
    auto* f = FrameOf<TNTextParams>(RegionText);
    int asked = 0;
    f->confirm = [&](QWidget*, const QString&) { return ++asked, true; };
    a->document->content.Assign(ContentWithTable());
    NRegion* b = NewRegion(screen, RegionText);
    a->ShowFrame();
    f->DispEffectChosen(204);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(f->effects->ClearEffects->isEnabled());
    EXPECT_FALSE(f->richPanel->rve->IsSingleLine());
    EXPECT_TRUE(HasTable(a->document->content.Bytes()));

    // A region with 202 makes the editor single-line; the next one with 0 does not.
    a->document->DispEffect = 202;
    b->ShowFrame();
    a->ShowFrame();
    EXPECT_TRUE(f->richPanel->rve->IsSingleLine());
    b->document->DispEffect = 0;
    b->ShowFrame();
    EXPECT_FALSE(f->richPanel->rve->IsSingleLine());
    EXPECT_TRUE(f->effects->ClearEffects->isEnabled());
}

TEST_F(RegionFrames, TextOrderMakesTheEditorRightToLeftEachTime)
{
    NRegion* region = NewRegion(NewScreen(), RegionText);
    auto* f = FrameOf<TNTextParams>(RegionText);
    EXPECT_NE(f->richPanel->rve->document()->defaultTextOption().textDirection(), Qt::RightToLeft);
    const QByteArray content = region->document->content.Bytes();
    const int renders = host->renders;
    host->settings.TextOrder = 1;
    host->onFrameRefresh(); // same language: only the direction is applied
    EXPECT_EQ(f->richPanel->rve->document()->defaultTextOption().textDirection(), Qt::RightToLeft);
    EXPECT_EQ(f->richPanel->rve->textCursor().blockFormat().layoutDirection(), Qt::RightToLeft);
    // Setting the direction is not an edit of the region.
    EXPECT_EQ(region->document->content.Bytes(), content);
    EXPECT_EQ(host->renders, renders);
    host->settings.TextOrder = 0;
    host->onFrameRefresh();
    EXPECT_NE(f->richPanel->rve->document()->defaultTextOption().textDirection(), Qt::RightToLeft);
}

// Showing a region changes nothing in it: a paragraph stored left to right
// with Persian text (as a word processor's HTML marks every paragraph) stays
// so when the region is shown again with the caret in it, the editor shows
// it as the panel does, and typing elsewhere keeps its direction. For either
// text order.
TEST_F(RegionFrames, ShowingARegionKeepsTheDirectionsOfItsParagraphs)
{
    const QString persian = QString::fromUtf8("\xd8\xb3\xd9\x88\xd9\xbe \xd8\xb9\xd8\xaf\xd8\xb3 4.00");
    const auto directions = [](const QTextDocument& doc) {
        std::vector<Qt::LayoutDirection> out;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            out.push_back(b.textDirection());
        return out;
    };
    NFile* screen = NewScreen(256, 32, 11);
    for (int textOrder : {0, 1}) {
        SCOPED_TRACE(textOrder);
        host->settings.TextOrder = textOrder;
        NRegion* other = NewRegion(screen, RegionText);
        control->AddProgram();
        NRegion* region = NewRegion(screen, RegionText);
        RichEdit* editor = FrameOf<TNTextParams>(RegionText)->richPanel->rve;
        auto* mime = new QMimeData;
        mime->setHtml(QStringLiteral("<html><body dir=\"ltr\"><p>Prices today</p><p>") + persian +
                      QStringLiteral("</p></body></html>"));
        QGuiApplication::clipboard()->setMimeData(mime);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        Pump();
        const QByteArray pasted = region->document->content.Bytes();
        ASSERT_EQ(pasted.count("dir=\"ltr\""), 2) << pasted.constData();
        const std::vector<Qt::LayoutDirection> panel = directions(display::RichPages(pasted, 256).Document());
        ASSERT_EQ(panel.size(), 2u);
        EXPECT_EQ(panel[1], Qt::LeftToRight);

        // Another region, then this one again, as clicks show them; the
        // caret in the Persian line and at the start.
        other->ShowFrame();
        host->onFrameRefresh();
        region->ShowFrame();
        host->onFrameRefresh();
        for (QTextCursor::MoveOperation to : {QTextCursor::End, QTextCursor::Start}) {
            QTextCursor c = editor->textCursor();
            c.movePosition(to);
            editor->setTextCursor(c);
            host->onFrameRefresh();
            EXPECT_EQ(directions(*editor->document()), panel) << "the editor shows what the panel shows";
        }
        Pump();
        EXPECT_EQ(region->document->content.Bytes(), pasted) << "shown, the region is not changed";
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        host->onFrameRefresh();
        QTest::keyClicks(editor, QStringLiteral("!"));
        Pump();
        const QByteArray typed = region->document->content.Bytes();
        EXPECT_EQ(typed.count("dir=\"ltr\""), 2) << typed.constData();
        EXPECT_EQ(directions(display::RichPages(typed, 256).Document()), panel);
    }
    QGuiApplication::clipboard()->clear();
}

TEST_F(RegionFrames, PageEditorRoundTripFromTheTextFrame)
{
    NRegion* region = NewRegion(NewScreen(), RegionText);
    auto* f = FrameOf<TNTextParams>(RegionText);
    region->document->DispEffect = 203;
    NStreamEdit seen;
    f->editPage = [&](QWidget*, NStreamEdit& record) {
        seen = record;
        record.stream->Assign(richtext::FromPlainText(QStringLiteral("from editor"), QStringLiteral("Arial"), 12, 0xFF0000));
        record.valign = 1;
    };
    const int renders = host->renders;
    f->Editor->click();
    EXPECT_EQ(seen.stream, &region->document->content);
    EXPECT_EQ(seen.singleLine, 1);
    EXPECT_EQ(seen.valign, 0);
    EXPECT_EQ(f->richPanel->rve->toPlainText(), QStringLiteral("from editor"));
    EXPECT_TRUE(f->richPanel->tools->EditValignBottom->isChecked());
    EXPECT_EQ(region->document->VAlign, 1u);
    EXPECT_GT(host->renders, renders);
}

TEST_F(RegionFrames, TextContentInAnotherFormatSurvivesEffectsAndEdits)
{
    NFile* screen = NewScreen();
    NRegion* region = NewRegion(screen, RegionText);
    const QByteArray old("\x00\x01old stream", 12);
    region->document->content.Assign(old);
    NewRegion(screen, RegionText);
    region->ShowFrame();
    auto* f = FrameOf<TNTextParams>(RegionText);
    f->confirm = [](QWidget*, const QString&) { return false; };
    f->DispEffectChosen(202);
    QTest::keyClicks(f->richPanel->rve, QStringLiteral("typed"));
    Pump();
    EXPECT_EQ(region->document->content.Bytes(), old);
}

namespace {

// "before", a table of rows x cols with text in every cell, "after".
QByteArray ContentAroundTable(int rows, int cols)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat f;
    f.setForeground(QColor(255, 0, 0));
    c.insertText(QStringLiteral("before"), f);
    QTextTable* table = c.insertTable(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < cols; ++col)
            table->cellAt(r, col).firstCursorPosition().insertText(QStringLiteral("%1:%2").arg(r).arg(col));
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("after"), f);
    return richtext::Write(doc);
}

QByteArray ContentWithNestedTables(int depth)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat f;
    f.setForeground(QColor(255, 0, 0));
    c.insertText(QStringLiteral("before"), f);
    QTextCursor at = c;
    for (int d = 0; d < depth; ++d) {
        QTextTable* t = at.insertTable(1, 2);
        t->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("level %1").arg(d));
        at = t->cellAt(0, 0).firstCursorPosition();
    }
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("after"), f);
    return richtext::Write(doc);
}

}  // namespace

// What a text region holds comes back as it was stored, whether the editor
// shows it (a 45 x 45 table, a timetable of hundreds of rows) or not (a
// table beyond the cell budget, nesting beyond the depth): loaded and
// written back, and after one character typed.
TEST_F(RegionFrames, TextContentIsWrittenBackWhole)
{
    const struct Case {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"a 45 x 45 table", ContentAroundTable(45, 45)},
        {"a timetable of 400 rows", ContentAroundTable(400, 6)},
        {"a table beyond the cell budget", ContentAroundTable(richtext::kMaxCells / 50 + 1, 50)},
        {"tables nested beyond the depth", ContentWithNestedTables(richtext::kMaxTableDepth + 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NFile* screen = NewScreen();
        NRegion* region = NewRegion(screen, RegionText);
        region->document->content.Assign(c.content);
        NewRegion(screen, RegionText);
        region->ShowFrame();
        auto* f = FrameOf<TNTextParams>(RegionText);
        NStream written;
        f->richPanel->SaveContent(written);
        EXPECT_TRUE(written.Bytes() == c.content) << "written back unchanged";

        f->richPanel->rve->moveCursor(QTextCursor::Start);
        QTest::keyClick(f->richPanel->rve, Qt::Key_X);
        Pump();
        const QByteArray typed = QByteArray(c.content).replace("<r color=\"#ff0000\">before</r>",
                                                               "<r color=\"#ff0000\">xbefore</r>");
        ASSERT_NE(typed, c.content);
        EXPECT_TRUE(region->document->content.Bytes() == typed)
            << "after one character: " << region->document->content.Bytes().size() << " bytes of " << typed.size();
    }
}

// A 45 x 45 table with merged cells, as an office program copies it, pasted
// into a text region: it is stored whole, and the region shown again writes
// the stored bytes back unchanged.
TEST_F(RegionFrames, PastedTableOfAnOfficeProgramIsStoredWholeAndComesBack)
{
    QString html = QStringLiteral("<html><body><table border=\"1\">");
    for (int r = 0; r < 45; ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < 45; ++c) {
            if (r == 0 && c == 1)
                continue; // under the merged cell
            html += (r == 0 && c == 0) ? QStringLiteral("<td colspan=\"2\">head</td>")
                                       : QStringLiteral("<td>%1:%2</td>").arg(r).arg(c);
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table></body></html>");
    NFile* screen = NewScreen();
    NRegion* region = NewRegion(screen, RegionText);
    auto* f = FrameOf<TNTextParams>(RegionText);
    auto* mime = new QMimeData;
    mime->setHtml(html);
    QGuiApplication::clipboard()->setMimeData(mime);
    QTest::keyClick(f->richPanel->rve, Qt::Key_V, Qt::ControlModifier);
    Pump();
    // Stored whole; only its width, wider than the region, is said.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral(" pixels across"))) << messages[0].toStdString();
    const QByteArray stored = region->document->content.Bytes();
    QTextDocument doc;
    ASSERT_TRUE(richtext::Read(stored, doc));
    QTextTable* table = nullptr;
    for (QTextFrame* frame : doc.rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable*>(frame);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows(), 45);
    EXPECT_EQ(table->columns(), 45);
    EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 2);
    EXPECT_EQ(table->cellAt(44, 44).firstCursorPosition().block().text(), QStringLiteral("44:44"));

    NewRegion(screen, RegionText);
    region->ShowFrame();
    NStream written;
    f->richPanel->SaveContent(written);
    EXPECT_TRUE(written.Bytes() == stored);
}

// The first region a frame shows reports what its editor does not show,
// with the numbers in their place, as every later one does.
TEST_F(RegionFrames, FirstRegionShownReportsWhatIsNotShown)
{
    NRegion* region = NewRegion(NewScreen(), RegionText);
    region->document->content.Assign(ContentAroundTable(richtext::kMaxCells / 50 + 1, 50));
    frames::FrameEnvironment env(host->settings);
    env.language = [this] { return language.get(); };
    env.showMessage = [this](QWidget*, const QString& text) { messages << text; };
    TNTextParams fresh(env);
    messages.clear();
    fresh.SetRegion(region);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("%1 x 50").arg(richtext::kMaxCells / 50 + 1)))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QString::number(richtext::kMaxCells))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(language->GetParam(QStringLiteral("CutKeptAsStored"))))
        << messages[0].toStdString();
}

// ---- hypertext frame ----

class HypertextTest : public RegionFrames {
protected:
    void SetUp() override
    {
        RegionFrames::SetUp();
        region = NewRegion(NewScreen(), RegionHypertext);
        f = FrameOf<TNHypertextParams>(RegionHypertext);
        ASSERT_TRUE(f);
        f->chooseFile = [this](QWidget*, const QString&) { return chosen; };
        f->confirm = [this](QWidget*, const QString&, const QString&) { return answer; };
        f->openPicture = [this](const QString& path) { opened << path; };
        f->editPage = [this](QWidget*, NFileEdit& record) {
            edited << record.fileName;
            record.valign = pageValign;
            if (record.fileName.isEmpty()) {
                record.fileName = tmp.filePath(QStringLiteral("hypertext1.hf"));
                testsupport::WriteAll(record.fileName, "page");
            }
        };
    }
    // Where the test's folder holds `path` ("/pics/a.png" becomes
    // <folder>/pics/a.png); a path in the folder stays as it is.
    QString Real(const QString& path) const { return path.startsWith(tmp.path()) ? path : tmp.path() + path; }
    // Chooses the file `path` (made at Real(path) as a small picture or a
    // page when it is not there or empty) in the frame's add commands.
    void Add(const QString& path, bool picture)
    {
        const QString real = Real(path);
        if (QFileInfo(real).size() == 0) {
            QDir().mkpath(QFileInfo(real).path());
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::red);
            if (picture)
                ASSERT_TRUE(image.save(real, "PNG"));
            else
                testsupport::WriteAll(real, "page");
        }
        chosen = real;
        if (picture)
            f->AddPictureClicked();
        else
            f->AddHypertextClicked();
    }
    QStringList Lines() const
    {
        QStringList lines;
        for (int i = 0; i < f->ListBox->count(); ++i)
            lines << f->ListBox->item(i)->text();
        return lines;
    }

    NRegion* region = nullptr;
    TNHypertextParams* f = nullptr;
    QString chosen;
    bool answer = true;
    QStringList opened, edited;
    int pageValign = 2;
};

TEST_F(HypertextTest, AddingSelectsTheNewLineAndShowsIt)
{
    const int renders = host->renders;
    Add(QStringLiteral("/pics/a.png"), true);
    Add(QStringLiteral("/pages/b.hf"), false);
    chosen.clear();
    f->AddPictureClicked(); // cancelled: nothing
    EXPECT_EQ(Lines(), (QStringList{QStringLiteral("a.png"), QStringLiteral("b.hf")}));
    ASSERT_EQ(region->document->GetItemCount(), 2);
    EXPECT_EQ(region->document->GetItem(0)->type, 1);
    EXPECT_EQ(region->document->GetItem(1)->type, 0);
    EXPECT_EQ(region->document->GetItem(1)->text, Real(QStringLiteral("/pages/b.hf")));
    EXPECT_EQ(f->ListBox->currentRow(), 1);
    EXPECT_EQ(region->document->itemIndex, 1);
    EXPECT_EQ(host->renders, renders + 2);

    f->NewHypertextClicked();
    EXPECT_EQ(edited.last(), QString());
    EXPECT_EQ(region->document->GetItemCount(), 3);
    EXPECT_EQ(region->document->GetItem(2)->text, tmp.filePath(QStringLiteral("hypertext1.hf")));
    EXPECT_EQ(f->ListBox->currentRow(), 2);
}

// The Add button's menu can be walked by keys in every language, and keeps
// its keys after the language changes back.
TEST_F(HypertextTest, AddMenuHasAMnemonicPerItemInEveryLanguage)
{
    auto* addMenu = f->findChild<QMenu*>(QStringLiteral("addMenu"));
    ASSERT_TRUE(addMenu);
    for (int id : {0, 1, 3, 4, 5, 6, 7, 2}) {
        SCOPED_TRACE(id);
        language = std::make_unique<NLanguage>(NLanguage::NLangType(id), framestest::LanguageDir());
        host->settings.language = NLanguage::NLangType(id);
        host->onFrameRefresh();
        EXPECT_EQ(framestest::MenuItemsWithoutOwnMnemonic(*addMenu).join(QLatin1Char('\n')).toStdString(), "");
    }
}

TEST_F(HypertextTest, EffectsGoToTheSelectedFileOrTheRegion)
{
    Add(QStringLiteral("/pics/a.png"), true);
    // No line selected: the region's defaults, no redraw.
    f->ListBox->setCurrentRow(-1);
    int renders = host->renders;
    f->DispEffectChosen(7);
    f->ClearEffectChosen(3);
    f->effects->DispSpeed->setText(QStringLiteral("0"));
    EXPECT_EQ(region->document->DispEffect, 7u);
    EXPECT_EQ(region->document->ClearEffect, 3u);
    EXPECT_EQ(region->document->DispSpeed, 1u);
    EXPECT_EQ(host->renders, renders);
    EXPECT_NE(region->document->GetItem(0)->dispEffect, 7);

    // A later file takes the new defaults.
    Add(QStringLiteral("/pics/b.png"), true);
    EXPECT_EQ(region->document->GetItem(1)->dispEffect, 7);

    // A line selected: only that file, and the region is redrawn.
    f->LineClicked(0);
    renders = host->renders;
    f->DispEffectChosen(9);
    f->effects->DispSpeed->setText(QStringLiteral("0"));
    f->effects->DwellTime->setText(QStringLiteral("300"));
    EXPECT_EQ(region->document->GetItem(0)->dispEffect, 9);
    EXPECT_EQ(region->document->GetItem(0)->dispSpeed, 1);
    EXPECT_EQ(f->effects->DispSpeed->text(), QStringLiteral("1"));
    EXPECT_EQ(region->document->GetItem(0)->dwellTime, 255);
    EXPECT_EQ(region->document->DispEffect, 7u);
    EXPECT_EQ(host->renders, renders + 1);
}

// A page laid out for the old size would show cut-off or stale lines on the
// panel, so a typed size or position redraws the region like in the other
// frames.
TEST_F(HypertextTest, TypedGeometryRedrawsThePanel)
{
    Add(QStringLiteral("/pics/a.png"), true);
    struct Case {
        const char* name;
        frames::NumberEdit* NRegionFrame::*edit;
        const char* typed;
        bool enter; // Enter, else leaving the edit
        std::uint32_t NkqRegion::*field;
    };
    const Case cases[] = {
        {"width, Enter", &NRegionFrame::EditW, "64", true, &NkqRegion::RegionW},
        {"height, leaving", &NRegionFrame::EditH, "16", false, &NkqRegion::RegionH},
        {"x, leaving", &NRegionFrame::EditX, "8", false, &NkqRegion::RegionX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frames::NumberEdit* edit = f->*c.edit;
        const int renders = host->renders;
        edit->setText(QString::fromLatin1(c.typed));
        if (c.enter) {
            QTest::keyClick(edit, Qt::Key_Return);
        } else {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(edit, &out);
        }
        EXPECT_EQ(region->document->*c.field, QString::fromLatin1(c.typed).toUInt());
        EXPECT_EQ(host->renders, renders + 1);
    }
}

TEST_F(HypertextTest, MovingAtTheEndsOrWithoutSelectionDoesNothing)
{
    for (const char* p : {"/a.png", "/b.png", "/c.png"})
        Add(QLatin1String(p), true);
    const QStringList start = Lines();
    struct Case {
        int selected;
        bool up;
        QStringList lines;
        int row;
    } cases[] = {
        {0, true, start, 0},
        {2, false, start, 2},
        {-1, true, start, -1},
        {-1, false, start, -1},
        {2, true, {QStringLiteral("a.png"), QStringLiteral("c.png"), QStringLiteral("b.png")}, 1},
        {0, false, {QStringLiteral("c.png"), QStringLiteral("a.png"), QStringLiteral("b.png")}, 1},
    };
    for (const Case& c : cases) {
        f->ListBox->setCurrentRow(c.selected);
        if (c.up)
            f->MoveUpClicked();
        else
            f->MoveDownClicked();
        EXPECT_EQ(Lines(), c.lines) << c.selected << c.up;
        EXPECT_EQ(f->ListBox->currentRow(), c.row);
        for (int i = 0; i < region->document->GetItemCount(); ++i)
            EXPECT_TRUE(region->document->GetItem(i)->text.endsWith(c.lines[i])) << i;
    }
}

// However the selection moves (arrow keys, a mouse click), the selected file's
// effects are shown and it becomes the region's current item, so edits go to
// the file whose values are on screen.
TEST_F(HypertextTest, SelectingALineByKeyOrMouseShowsThatFile)
{
    for (const char* p : {"/a.png", "/b.png", "/c.png"})
        Add(QLatin1String(p), true);
    for (int i = 0; i < 3; ++i) {
        region->document->GetItem(i)->dispSpeed = 10 + i;
        region->document->GetItem(i)->dwellTime = 20 + i;
    }
    f->show();
    f->LineClicked(0);
    const auto key = [this](Qt::Key k) { return [this, k] { QTest::keyClick(f->ListBox, k); }; };
    const struct {
        const char* how;
        std::function<void()> act;
        int row;
    } steps[] = {
        {"Down", key(Qt::Key_Down), 1},
        {"End", key(Qt::Key_End), 2},
        {"Up", key(Qt::Key_Up), 1},
        {"Home", key(Qt::Key_Home), 0},
        {"click on the last line",
         [this] {
             const QRect r = f->ListBox->visualItemRect(f->ListBox->item(2));
             QTest::mouseClick(f->ListBox->viewport(), Qt::LeftButton, {}, r.center());
         },
         2},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.how);
        const int renders = host->renders;
        s.act();
        EXPECT_EQ(f->ListBox->currentRow(), s.row);
        EXPECT_EQ(region->document->itemIndex, s.row);
        EXPECT_EQ(f->effects->DispSpeed->text().toStdString(), std::to_string(10 + s.row));
        EXPECT_EQ(f->effects->DwellTime->text().toStdString(), std::to_string(20 + s.row));
        EXPECT_EQ(host->renders, renders + 1);
    }
    QTest::keyClick(f->ListBox, Qt::Key_Up);
    f->effects->DispSpeed->setText(QStringLiteral("55"));
    EXPECT_EQ(region->document->GetItem(1)->dispSpeed, 55);
    EXPECT_EQ(region->document->GetItem(2)->dispSpeed, 12);
}

TEST_F(HypertextTest, DeletingNeedsConfirmationAndLeavesTheFile)
{
    const QString path = tmp.filePath(QStringLiteral("keep.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Add(path, true);
    Add(QStringLiteral("/other.png"), true);
    f->LineClicked(0);
    answer = false;
    f->DelFileClicked();
    EXPECT_EQ(region->document->GetItemCount(), 2);
    answer = true;
    const int renders = host->renders;
    f->DelFileClicked();
    EXPECT_EQ(Lines(), QStringList{QStringLiteral("other.png")});
    ASSERT_EQ(region->document->GetItemCount(), 1);
    EXPECT_EQ(region->document->GetItem(0)->text, Real(QStringLiteral("/other.png")));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(host->renders, renders);
    // Nothing selected now: another delete does nothing.
    f->DelFileClicked();
    EXPECT_EQ(region->document->GetItemCount(), 1);
}

TEST_F(HypertextTest, DoubleClickOpensPicturesAndEditsPages)
{
    const QString picture = tmp.filePath(QStringLiteral("a.png"));
    QFile(picture).open(QIODevice::WriteOnly);
    Add(picture, true);
    Add(QStringLiteral("/pages/b.hf"), false);
    Add(QStringLiteral("/pages/c.hf"), false);
    region->document->GetItem(1)->dispEffect = 203;
    f->LineDoubleClicked(0);
    EXPECT_EQ(opened, QStringList{picture});
    EXPECT_TRUE(edited.isEmpty());
    NFileEdit seen;
    f->editPage = [&](QWidget*, NFileEdit& record) {
        seen = record;
        record.valign = 1;
    };
    f->LineDoubleClicked(1);
    EXPECT_EQ(seen.fileName, Real(QStringLiteral("/pages/b.hf")));
    EXPECT_EQ(seen.singleLine, 1);
    EXPECT_EQ(region->document->GetItem(1)->valign, 1);
    EXPECT_EQ(region->document->GetItem(2)->valign, 0);
    EXPECT_EQ(region->document->VAlign, 0u);
}

// A picture in the list that cannot be read is not handed to the desktop's
// viewer: double-clicking it names the file and the system's reason.
TEST_F(HypertextTest, DoubleClickOnAPictureThatCannotBeReadSaysWhy)
{
    const QString readable = tmp.filePath(QStringLiteral("a.png"));
    const struct {
        QString path;
        const char* reason; // none: opened
    } cases[] = {
        {readable, nullptr},
        {tmp.filePath(QStringLiteral("gone.png")), "No such file or directory"},
        {tmp.filePath(QStringLiteral("folder.png")), "is a directory"},
    };
    for (const auto& c : cases)
        Add(c.path, true);
    // Pictures that were readable when added, and are no longer.
    ASSERT_TRUE(QFile::remove(cases[1].path));
    ASSERT_TRUE(QFile::remove(cases[2].path));
    ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("folder.png")));
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    for (int line = 0; line < int(std::size(cases)); ++line) {
        const auto& c = cases[line];
        SCOPED_TRACE(c.path.toStdString());
        opened.clear();
        messages.clear();
        const QRect r = f->ListBox->visualItemRect(f->ListBox->item(line));
        QTest::mouseClick(f->ListBox->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(f->ListBox->viewport(), Qt::LeftButton, {}, r.center());
        if (!c.reason) {
            EXPECT_EQ(opened, QStringList{c.path});
            EXPECT_TRUE(messages.isEmpty());
            continue;
        }
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(messages.size(), 1);
        const QString shown = messages.join(QLatin1Char('\n'));
        EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(c.path))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QLatin1String(c.reason))) << shown.toStdString();
    }
}

// A file that cannot be used is refused when it is added, with the reason,
// instead of leaving the panel on the previous picture until a send fails.
TEST_F(HypertextTest, FilesThatCannotBeUsedAreRefusedWhenAdded)
{
    using testsupport::WriteAll;
    Add(QStringLiteral("/first.png"), true);
    const QStringList before = Lines();
    const QString cannotAdd = language->GetParam(QStringLiteral("FileCannotBeAdded"));
    ASSERT_FALSE(cannotAdd.isEmpty());

    struct Case {
        std::string name;
        bool picture;
        QString path;
        QString says; // a part of the reason, when the test names one
    };
    std::vector<Case> cases;
    // Pictures Qt decodes but the LEDs do not show, and a page that is no
    // page file: the compiler would leave them out of the display image.
    const QString kindNotShown = language->GetParam(QStringLiteral("PictureKindNotShown"));
    const QString pageNotShown = language->GetParam(QStringLiteral("PageKindNotShown"));
    ASSERT_FALSE(kindNotShown.isEmpty());
    ASSERT_FALSE(pageNotShown.isEmpty());
    for (const char* format : {"TIFF", "WEBP"}) {
        const QString path = tmp.filePath(QStringLiteral("photo.") + QString::fromLatin1(format).toLower());
        QImage photo(8, 8, QImage::Format_RGB32);
        photo.fill(Qt::red);
        if (!photo.save(path, format)) {
            ASSERT_TRUE(photo.save(path, "PNG")); // without the plug-in: a picture under that name
        }
        cases.push_back({format, true, path, kindNotShown.arg(QStringLiteral("*.jpg *.jpeg *.gif *.png *.bmp"))});
    }
    const QString notes = tmp.filePath(QStringLiteral("notes.txt"));
    WriteAll(notes, "a text file");
    cases.push_back({"text file", false, notes, pageNotShown});
    const QString text = tmp.filePath(QStringLiteral("notes.png"));
    WriteAll(text, "a text file, renamed");
    cases.push_back({"text renamed .png", true, text, {}});
    const QString cut = tmp.filePath(QStringLiteral("cut.png"));
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(64, 64, QImage::Format_RGB32).save(&buffer, "PNG");
        WriteAll(cut, png.left(png.size() / 2));
    }
    cases.push_back({"picture cut in half", true, cut, {}});
    for (const bool picture : {true, false})
        for (const std::string& kind : testsupport::HostileKinds()) {
            if (kind == "random" || (!picture && kind == "empty"))
                continue;  // a page is read as whatever it holds
            const QString path = tmp.filePath(QString::fromStdString(kind) + (picture ? ".png" : ".hf"));
            testsupport::MakeHostileFile(
                kind, QFile::encodeName(path).toStdString(),
                std::uint64_t(fileread::Limit(picture ? fileread::Kind::Picture : fileread::Kind::Page)) + 1);
            cases.push_back({kind, picture, path, {}});
        }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + (c.picture ? " as a picture" : " as a page"));
        messages.clear();
        const int renders = host->renders;
        testsupport::FifoWatchdog watchdog({QFile::encodeName(c.path).toStdString()}, std::chrono::seconds(3));
        QElapsedTimer clock;
        clock.start();
        chosen = c.path;
        if (c.picture)
            f->AddPictureClicked();
        else
            f->AddHypertextClicked();
        EXPECT_LT(clock.elapsed(), testsupport::Budget(2000));
        EXPECT_FALSE(watchdog.Fired());
        EXPECT_EQ(Lines(), before);
        EXPECT_EQ(region->document->GetItemCount(), 1);
        EXPECT_EQ(host->renders, renders);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(cannotAdd)) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(c.path)) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(c.says)) << messages[0].toStdString();
    }
}

TEST_F(HypertextTest, SelectingTheRegionAgainShowsTheCurrentItem)
{
    Add(QStringLiteral("/a.png"), true);
    Add(QStringLiteral("/b.png"), true);
    region->document->GetItem(0)->dispSpeed = 77;
    f->LineClicked(0);
    EXPECT_EQ(f->effects->DispSpeed->text(), QStringLiteral("77"));
    // Another hypertext region, then back: the list and the item come back.
    NRegion* other = NewRegion(control->GetCurrentFile(), RegionHypertext);
    ASSERT_TRUE(other);
    EXPECT_EQ(f->ListBox->count(), 0);
    region->ShowFrame();
    EXPECT_EQ(Lines(), (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")}));
    EXPECT_EQ(f->ListBox->currentRow(), 0);
    EXPECT_EQ(f->effects->DispSpeed->text(), QStringLiteral("77"));
}

// The colour and font tools follow the caret through stored content, also
// right after the frame has applied its captions in another language.
TEST_F(RegionFrames, TextToolsShowTheFormatAtTheCaret)
{
    NFile* screen = NewScreen();
    NRegion* region = NewRegion(screen, RegionText);
    QTextDocument stored;
    QTextCursor w(&stored);
    const QTextCharFormat normal = RichTextTools::NormalText();
    QTextCharFormat green = normal;
    green.setForeground(QColor(0, 128, 0));
    QTextCharFormat yellow = normal;
    yellow.setForeground(QColor(255, 153, 0));
    w.insertText(QStringLiteral("greengreen"), green);
    w.insertText(QStringLiteral("redred"), normal);
    w.insertText(QStringLiteral("yellow"), yellow);
    region->document->content.Assign(richtext::Write(stored));
    NewRegion(screen, RegionText);
    region->ShowFrame();
    auto* f = FrameOf<TNTextParams>(RegionText);
    ASSERT_TRUE(f);
    RichTextTools& tools = *f->richPanel->tools;
    const auto colourAt = [&](int position) {
        QTextCursor at = f->richPanel->rve->textCursor();
        at.setPosition(position);
        f->richPanel->rve->setTextCursor(at);
        return tools.EditColor->currentText();
    };

    const struct {
        int position;
        const char* colour;
    } cases[] = {{13, "Red"}, {5, "Green"}, {19, "Yellow"}, {12, "Red"}, {0, "Green"}};
    for (const auto& c : cases) {
        EXPECT_EQ(colourAt(c.position), language->GetParam(QLatin1String(c.colour))) << c.position;
        EXPECT_EQ(tools.EditFont->currentText(), QStringLiteral("Arial")) << c.position;
    }

    // The captions of another language refill the colour lists; they still
    // show the caret's colour.
    colourAt(5);
    language = std::make_unique<NLanguage>(NLanguage::Russian, framestest::LanguageDir());
    host->settings.language = NLanguage::Russian;
    host->onFrameRefresh();
    EXPECT_EQ(tools.EditColor->currentText(), language->GetParam(QStringLiteral("Green")));
    EXPECT_EQ(tools.EditFont->currentText(), QStringLiteral("Arial"));

    // A new empty region types the default text, which is stored as Arial.
    NewRegion(screen, RegionText);
    EXPECT_EQ(tools.EditFont->currentText(), QStringLiteral("Arial"));
    EXPECT_EQ(tools.EditColor->currentText(), language->GetParam(QStringLiteral("Red")));
}

// Each key stores the content at once (a save or send right after it has the
// key), while the panel's render waits for typing to pause and then runs
// once. Showing another region first renders the typed region's panel then;
// a region deleted before the pause is not rendered at all.
TEST_F(RegionFrames, TypingStoresEachKeyAndRendersOnceTypingPauses)
{
    NFile* screen = NewScreen();
    NRegion* typed = NewRegion(screen, RegionText);
    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines << QStringLiteral("The quick brown fox jumps over the lazy dog 0123");
    typed->document->content.Assign(
        richtext::FromPlainText(lines.join(QLatin1Char('\n')), QStringLiteral("DejaVu Sans"), 16, 0xFF0000));
    NewRegion(screen, RegionText);
    typed->ShowFrame();
    auto* f = FrameOf<TNTextParams>(RegionText);
    ASSERT_EQ(f->shown, typed);
    RichEdit* rve = f->richPanel->rve;
    ASSERT_GT(rve->document()->characterCount(), 19000);
    rve->moveCursor(QTextCursor::End);

    auto stored = [typed] {
        QTextDocument doc;
        EXPECT_TRUE(richtext::Read(typed->document->content.Bytes(), doc));
        return doc.toPlainText();
    };
    const int renders = host->renders;
    QString typedSoFar;
    for (const QChar ch : QStringLiteral("abc")) {
        QTest::keyClick(rve, ch.toLatin1());
        typedSoFar += ch;
        EXPECT_TRUE(stored().endsWith(typedSoFar)) << "the key is stored at once";
    }
    EXPECT_EQ(host->renders, renders) << "no render while typing";
    QTRY_COMPARE_WITH_TIMEOUT(host->renders, renders + 1, 5000);
    QTest::qWait(600);
    EXPECT_EQ(host->renders, renders + 1) << "one render for the three keys";

    // Typing, then at once another region: the typed one renders before the
    // frame shows the other, and nothing is left to render afterwards.
    int beforeSwitch = host->renders;
    control->SelectRegion(0, 0, 1);
    const int switchAlone = host->renders - beforeSwitch;
    control->SelectRegion(0, 0, 0);
    ASSERT_EQ(f->shown, typed);
    QTest::keyClick(rve, 'd');
    beforeSwitch = host->renders;
    control->SelectRegion(0, 0, 1);
    EXPECT_EQ(f->shown, screen->GetProgram(0)->GetRegion(1));
    EXPECT_EQ(host->renders, beforeSwitch + switchAlone + 1);
    EXPECT_TRUE(stored().endsWith(QStringLiteral("abcd")));
    const int afterSwitch = host->renders;
    QTest::qWait(600);
    EXPECT_EQ(host->renders, afterSwitch);

    // Typing, then deleting the region: nothing renders for it later.
    control->SelectRegion(0, 0, 0);
    ASSERT_EQ(f->shown, typed);
    QTest::keyClick(rve, 'e');
    control->DeleteRegion();
    const int afterDelete = host->renders;
    QTest::qWait(600);
    EXPECT_EQ(host->renders, afterDelete);
}
