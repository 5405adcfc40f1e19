// Pastes of what a web browser and an office suite really put on the
// clipboard (kept in clipboard/), through the real editors and Ctrl+V: the
// content arrives whole, or the user is told what was left out.
#include "tests/support/FramesFixture.h"
#include "tests/support/TestFiles.h"

#include "frames/pageeditor/TNhfEditorForm.h"
#include "frames/richtext/RichEdit.h"
#include "frames/richtext/PictureRoom.h"
#include "frames/richtext/RichPanel.h"
#include "frames/richtext/RichTextTools.h"
#include "frames/text/TNTextParams.h"

#include "display/render/RichPages.h"
#include "document/NStream.h"
#include "display/richtext/RichContent.h"
#include "tests/support/SourceTree.h"

#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QToolButton>
#include <QAbstractTextDocumentLayout>
#include <QTextLayout>

#include <functional>

namespace {

using framestest::FramesTest;
using framestest::WaitForPictures;

QByteArray ClipboardFile(const QString& name)
{
    const QString path = testsupport::SourcePath(QStringLiteral("tests/frames_richtext/clipboard/") + name);
    const QByteArray bytes = testsupport::ReadAll(path);
    EXPECT_FALSE(bytes.isEmpty()) << path.toStdString();
    return bytes;
}

// The clipboard as the program that made `name` offers it: each of its kinds
// kept in clipboard/ as name.html, name.rtf, name.txt.
QMimeData* Clipboard(const QString& name)
{
    auto* mime = new QMimeData;
    const QString base = name + QLatin1Char('.');
    mime->setHtml(QString::fromUtf8(ClipboardFile(base + QStringLiteral("html"))));
    mime->setText(QString::fromUtf8(ClipboardFile(base + QStringLiteral("txt"))));
    if (name.startsWith(QLatin1String("office")))
        mime->setData(QStringLiteral("text/rtf"), ClipboardFile(base + QStringLiteral("rtf")));
    return mime;
}

// What a web browser and a word processor put on the clipboard, and text of
// each of its parts: headings, coloured runs, list items, three scripts,
// tables with merged cells.
const struct Copied {
    const char* name;
    QStringList parts;
} kCopied[] = {
    {"browser-notice",
     {QStringLiteral("Station notice"), QStringLiteral("Platform changes this week"), QStringLiteral("Riverside"),
      QStringLiteral("08:15 Northgate"), QStringLiteral("Tickets from 2.50"),
      QStringLiteral("Поезд отправляется с четвёртой платформы."), QStringLiteral("قطار از سکوی چهار حرکت می‌کند."),
      QStringLiteral("列车从四号站台出发。"), QStringLiteral("Zone")}},
    {"office-timetable",
     {QStringLiteral("Timetable valid from 1 December, winter"), QStringLiteral("Расписание"),
      QStringLiteral("برنامه"), QStringLiteral("时刻表"), QStringLiteral("Москва — Санкт-Петербург"),
      QStringLiteral("تهران"), QStringLiteral("13:35"), QStringLiteral("End")}},
};

void ExpectWhole(const QString& text, const Copied& copied)
{
    for (const QString& part : copied.parts)
        EXPECT_TRUE(text.contains(part)) << part.toStdString();
}

// Text runs of doc that name no font or no colour, as "text" entries: a
// paste lays the caret's format under what it brings, so that every run has
// both.
QStringList RunsWithoutFontOrColour(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat() && (!f.hasProperty(QTextFormat::FontFamilies) ||
                                       !f.hasProperty(QTextFormat::ForegroundBrush)))
                out << it.fragment().text();
        }
    return out;
}

class ForeignPaste : public framestest::ClipboardFramesTest {
protected:
    RichEdit* RegionEditor() { return FrameOf<TNTextParams>(RegionText)->richPanel->rve; }
    static void Paste(QWidget* editor, QMimeData* mime)
    {
        QGuiApplication::clipboard()->setMimeData(mime);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    }
    static QString StoredText(const QByteArray& content)
    {
        QTextDocument doc;
        EXPECT_TRUE(richtext::Read(content, doc));
        return doc.toPlainText();
    }
    static QStringList StoredRunsWithoutFontOrColour(const QByteArray& content)
    {
        QTextDocument doc;
        EXPECT_TRUE(richtext::Read(content, doc));
        return RunsWithoutFontOrColour(doc);
    }
};

}  // namespace

// A page copied in a web browser and a document copied in a word
// processor, pasted into the page editor and into a text region, and again
// over themselves: each paste arrives whole and is saved whole. Laying the
// caret's format over the pasted runs once walked runs that the change had
// joined (red text next to text of no colour, pasted where red is typed).
TEST_F(ForeignPaste, CopiedContentArrivesWholeInEveryEditor)
{
    PageEditorEnv env;
    env.texts.lookup = [this](const QString& key) { return language->GetParam(key); };
    env.projDir = tmp.path();
    NFile* screen = NewScreen();
    for (const Copied& copied : kCopied) {
        SCOPED_TRACE(copied.name);
        const QString name = QString::fromLatin1(copied.name);
        NStream page;
        NStreamEdit record{&page, 0, 0};
        {
            TNhfEditorForm form(nullptr, record, env);
            const QStringList said = framestest::MessagesDuring([&] {
                Paste(form.rve, Clipboard(name));
                QTest::keyClick(form.rve, Qt::Key_A, Qt::ControlModifier);
                Paste(form.rve, Clipboard(name));
            });
            ExpectWhole(form.rve->toPlainText(), copied);
            // Each copy names one picture by address, which is not fetched.
            ASSERT_EQ(said.size(), 2);
            EXPECT_TRUE(said[1].contains(language->GetParam(QStringLiteral("CutPictureWithoutData"))))
                << said[1].toStdString();
            form.done(QDialog::Accepted);
        }
        ExpectWhole(StoredText(page.Bytes()), copied);

        NRegion* region = NewRegion(screen, RegionText);
        QTest::keyClicks(RegionEditor(), QStringLiteral("before "));
        messages.clear();
        Paste(RegionEditor(), Clipboard(name));
        Pump();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(language->GetParam(QStringLiteral("CutPictureWithoutData"))))
            << messages[0].toStdString();
        const QString stored = StoredText(region->document->content.Bytes());
        EXPECT_TRUE(stored.startsWith(QStringLiteral("before ") + copied.parts.first().left(5)));
        ExpectWhole(stored, copied);
        EXPECT_EQ(StoredRunsWithoutFontOrColour(region->document->content.Bytes()).join(QLatin1Char('|')), QString());
    }
}

// A timetable copied from a word processor keeps the page's widths (a table
// 670 pixels wide). Pasted into a region 512 pixels wide it spans the region,
// its columns in their proportions, so that the panel shows all six; the
// lines its cells draw are kept as the table's lines. In a region 128 pixels
// wide, where six columns cannot fit, the message says so.
TEST_F(ForeignPaste, OfficeTableIsFittedToTheRegionAndKeepsItsLines)
{
    NRegion* region = NewRegion(NewScreen(512, 64), RegionText);
    region->document->RegionW = 512;
    region->document->RegionH = 64;
    Paste(RegionEditor(), Clipboard(QStringLiteral("office-timetable")));
    Pump();
    const QByteArray stored = region->document->content.Bytes();
    QTextDocument doc;
    ASSERT_TRUE(richtext::Read(stored, doc));
    QTextTable* table = nullptr;
    for (QTextFrame* frame : doc.rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable*>(frame)))
            break;
    ASSERT_NE(table, nullptr);
    const QTextTableFormat f = table->format();
    EXPECT_EQ(f.width().type(), QTextLength::PercentageLength);
    ASSERT_EQ(f.columnWidthConstraints().size(), 6);
    for (const QTextLength& column : f.columnWidthConstraints())
        EXPECT_EQ(column.type(), QTextLength::PercentageLength);
    EXPECT_GE(f.border(), 1);
    EXPECT_EQ(f.borderStyle(), QTextFrameFormat::BorderStyle_Solid);
    // The panel lays the content out at the region's width: nothing lies
    // beyond it.
    EXPECT_LE(display::RichPages(stored, 512).NaturalWidth(), 512);
    for (const QString& m : messages)
        EXPECT_FALSE(m.contains(QStringLiteral("pixels across"))) << m.toStdString();

    NRegion* narrow = NewRegion(control->GetCurrentFile(), RegionText);
    narrow->document->RegionW = 128;
    messages.clear();
    Paste(RegionEditor(), Clipboard(QStringLiteral("office-timetable")));
    Pump();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("the region is 128 pixels wide"))) << messages[0].toStdString();
}

// A picture larger than the region is said when it comes in, with its size
// and the region's, whether the clipboard holds it as an image or inside
// HTML; one that fits is not.
TEST_F(ForeignPaste, PictureLargerThanTheRegionIsSaid)
{
    NRegion* region = NewRegion(NewScreen(256, 32), RegionText);
    region->document->RegionW = 256;
    region->document->RegionH = 32;
    const auto png = [](QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    const struct Case {
        const char* name;
        std::function<QMimeData*()> mime;
        const char* said; // empty: nothing
    } cases[] = {
        {"an image", [&] { auto* m = new QMimeData; m->setImageData(QImage(300, 100, QImage::Format_RGB32)); return m; },
         "300 x 100 pixels is larger than the region (256 x 32 pixels)"},
        {"HTML", [&] {
             auto* m = new QMimeData;
             m->setHtml(QStringLiteral("<p>chart <img src=\"data:image/png;base64,%1\"></p>")
                            .arg(QString::fromLatin1(png(QSize(40, 200)).toBase64())));
             return m;
         }, "40 x 200 pixels is taller than the region (256 x 32 pixels): the panel shows its top part on a page of "
            "its own, and what follows it on the next pages"},
        {"an image wider than the region", [&] {
             auto* m = new QMimeData;
             m->setImageData(QImage(300, 20, QImage::Format_RGB32));
             return m;
         }, "300 x 20 pixels is wider than the region (256 x 32 pixels): the panel shows only its left part"},
        {"HTML drawn smaller than its pixels", [&] {
             auto* m = new QMimeData;
             m->setHtml(QStringLiteral("<p><img width=\"20\" height=\"10\" src=\"data:image/png;base64,%1\"></p>")
                            .arg(QString::fromLatin1(png(QSize(400, 200)).toBase64())));
             return m;
         }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        Paste(RegionEditor(), c.mime());
        Pump();
        if (*c.said == 0) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QLatin1String(c.said))) << messages[0].toStdString();
    }

    // Insert > Picture says the same as the paste of the picture.
    const QString file = tmp.filePath(QStringLiteral("wide.png"));
    testsupport::WriteAll(file, png(QSize(300, 100)));
    RichTextTools& tools = *FrameOf<TNTextParams>(RegionText)->richPanel->tools;
    tools.choosePicture = [file] { return file; };
    messages.clear();
    tools.InsertPic->click();
    WaitForPictures(tools);
    // Inserted after what was pasted before, on a line the region pages
    // through: what is said of it is how many pages show it.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(
        QStringLiteral("A picture of 300 x 100 pixels is larger than the region (256 x 32 pixels)")))
        << messages[0].toStdString();
}

// RTF alone on the clipboard, as a word processor offers it beside plain
// text, pastes as Insert > RTF file reads it: the text with its colours, as
// the LEDs show them (its blue lights none, so it is black). A
// clipboard of kinds the editor cannot use names them as a user knows them,
// without the window system's own entries.
TEST_F(ForeignPaste, RtfPastesAndClipboardKindsAreNamedAsUsersKnowThem)
{
    NRegion* region = NewRegion(NewScreen(), RegionText);
    auto* rtf = new QMimeData;
    rtf->setData(QStringLiteral("text/rtf"), ClipboardFile(QStringLiteral("office-timetable.rtf")));
    Paste(RegionEditor(), rtf);
    Pump();
    // What the RTF reader leaves out is said, as for Insert > RTF file.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("1 picture was left out")) &&
                messages[0].contains(QStringLiteral("1 table was inserted as text")) &&
                messages[0].contains(QStringLiteral("the LEDs of this screen do not light")))
        << messages[0].toStdString();
    QTextDocument doc;
    ASSERT_TRUE(richtext::Read(region->document->content.Bytes(), doc));
    EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("Timetable valid from 1 December, winter")));
    EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("Москва — Санкт-Петербург")));
    const int at = doc.toPlainText().indexOf(QStringLiteral("winter"));
    QTextCursor c(&doc);
    c.setPosition(at + 1);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(0, 0, 0)) << "the colour of the run";

    messages.clear();
    auto* odd = new QMimeData;
    for (const char* kind : {"TARGETS", "MULTIPLE", "image/svg+xml", "application/x-openoffice-link;windows_formatname=\"Link\"",
                             "application/x-example"})
        odd->setData(QLatin1String(kind), "x");
    Paste(RegionEditor(), odd);
    Pump();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("holds SVG, application/x-example, which"))) << messages[0].toStdString();
}

// A paste whose table is beyond the cell budget pastes the rest and says so,
// one table and many in their own words; the caret is left typing in a font
// and a colour, which the font box shows and a later paste keeps.
TEST_F(ForeignPaste, RefusedTableLeavesTheCaretsFormatAndIsSaidInOneOrMany)
{
    const auto tables = [](int count) {
        QString html = QStringLiteral("<p>kept</p>");
        for (int t = 0; t < count; ++t) {
            html += QStringLiteral("<table>");
            // One cell beyond the budget, in a table narrower than the region.
            for (int r = 0; r < richtext::kMaxCells / 4 + 1; ++r)
                html += QStringLiteral("<tr>") + QStringLiteral("<td></td>").repeated(4) + QStringLiteral("</tr>");
            html += QStringLiteral("</table>");
        }
        auto* mime = new QMimeData;
        mime->setHtml(html);
        return mime;
    };
    const struct Case {
        int tables;
        const char* said;
    } cases[] = {{1, "A table of 5001 x 4 cells was left out"}, {2, "2 tables were left out"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tables);
        NRegion* region = NewRegion(NewScreen(), RegionText);
        QTest::keyClicks(RegionEditor(), QStringLiteral("start "));
        const QString font = FrameOf<TNTextParams>(RegionText)->richPanel->tools->EditFont->currentText();
        ASSERT_FALSE(font.isEmpty());
        messages.clear();
        Paste(RegionEditor(), tables(c.tables));
        Pump();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(QLatin1String(c.said))) << messages[0].toStdString();
        EXPECT_EQ(FrameOf<TNTextParams>(RegionText)->richPanel->tools->EditFont->currentText(), font);
        auto* later = new QMimeData;
        later->setHtml(QStringLiteral("<p>later</p>"));
        Paste(RegionEditor(), later);
        Pump();
        EXPECT_TRUE(StoredText(region->document->content.Bytes()).contains(QStringLiteral("later")));
        EXPECT_EQ(StoredRunsWithoutFontOrColour(region->document->content.Bytes()).join(QLatin1Char('|')), QString());
    }
}

// Coloured text copied in a web browser, pasted with Ctrl+V into a text
// region of a two-colour and a one-colour screen and into the page editor:
// each run is stored in the colour its LEDs show (web blue and navy light
// none, so they are black; orange is yellow where there are green LEDs and
// red where there are none), and the paste says that some text lights no
// LED. Text that was there before the paste keeps its colour.
TEST_F(ForeignPaste, PastedColoursAreTheColoursTheLedsShow)
{
    const QColor black(0, 0, 0), red(255, 0, 0), green(0, 128, 0), yellow(255, 153, 0), blue(0, 0, 255);
    const struct Run {
        const char* text;
        QColor two;
        QColor one;
    } runs[] = {
        {"Station notice", black, black},         // rgb(0, 0, 255)
        {"Blue text that a red", black, black},   // rgb(0, 0, 255)
        {"Tickets from 2.50", black, black},      // navy
        {"Riverside", red, red},                  // rgb(204, 0, 0)
        {"On time", green, black},                // rgb(0, 128, 0)
        {"Поезд", yellow, red},                   // rgb(255, 102, 0)
        {"قطار", green, black},                   // rgb(0, 170, 0)
    };
    const auto colourOf = [](const QTextDocument& doc, const QString& text) {
        const int at = doc.toPlainText().indexOf(text);
        EXPECT_GE(at, 0) << text.toStdString();
        QTextCursor c(const_cast<QTextDocument*>(&doc));
        c.setPosition(at + 1);
        return c.charFormat().foreground().color();
    };
    const QString noLed = language->GetParam(QStringLiteral("TextLightsNoLed")).section(QLatin1Char(' '), 1, 6);
    ASSERT_FALSE(noLed.isEmpty());

    for (const bool twoColour : {true, false}) {
        SCOPED_TRACE(twoColour ? "two colours" : "one colour");
        NFile* screen = NewScreen();
        screen->document->color = twoColour ? 1 : 0;
        NRegion* region = NewRegion(screen, RegionText);
        RichEdit* editor = RegionEditor();
        // Already there: blue text the user's content holds. Only what comes
        // in is changed.
        QTextCursor typed = editor->textCursor();
        QTextCharFormat blueFormat;
        blueFormat.setForeground(blue);
        typed.insertText(QStringLiteral("kept "), blueFormat);
        editor->setTextCursor(typed);
        messages.clear();
        Paste(editor, Clipboard(QStringLiteral("browser-notice")));
        Pump();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(noLed)) << messages[0].toStdString();

        QTextDocument stored;
        ASSERT_TRUE(richtext::Read(region->document->content.Bytes(), stored));
        EXPECT_EQ(colourOf(stored, QStringLiteral("kept")).name(), blue.name());
        for (const Run& run : runs)
            EXPECT_EQ(colourOf(stored, QString::fromUtf8(run.text)).name(), (twoColour ? run.two : run.one).name())
                << run.text;
    }

    // The page editor opened on a region of a two-colour screen.
    PageEditorEnv env;
    env.texts.lookup = [this](const QString& key) { return language->GetParam(key); };
    env.projDir = tmp.path();
    env.ledRule = display::LedRule{true, 30, 0x000000};
    NStream page;
    NStreamEdit record{&page, 0, 0};
    TNhfEditorForm form(nullptr, record, env);
    const QStringList said = framestest::MessagesDuring([&] { Paste(form.rve, Clipboard(QStringLiteral("browser-notice"))); });
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains(noLed)) << said[0].toStdString();
    for (const Run& run : runs)
        EXPECT_EQ(colourOf(*form.rve->document(), QString::fromUtf8(run.text)).name(), run.two.name()) << run.text;
}

// After a paste is undone the editor's typing format is empty: a paste that
// follows still comes in with the font, size and colour of the text before
// the caret, as typing there would.
TEST_F(ForeignPaste, APasteAfterAnUndoKeepsTheFormatOfTheTextBeforeIt)
{
    NRegion* region = NewRegion(NewScreen(), RegionText);
    QWidget* editor = RegionEditor();
    QTest::keyClicks(editor, QStringLiteral("typed"));
    QTest::keyClick(editor, Qt::Key_Return);
    const auto piece = [] {
        auto* mime = new QMimeData;
        mime->setHtml(QStringLiteral("<p>piece</p>"));
        return mime;
    };
    Paste(editor, piece());
    Pump();
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    Paste(editor, piece());
    Pump();
    const QByteArray stored = region->document->content.Bytes();
    EXPECT_TRUE(StoredText(stored).contains(QStringLiteral("piece")));
    EXPECT_EQ(StoredRunsWithoutFontOrColour(stored).join(QLatin1Char('|')), QString());
    QTextDocument doc;
    ASSERT_TRUE(richtext::Read(stored, doc));
    const QTextCharFormat typed = doc.begin().begin().fragment().charFormat();
    const QTextCharFormat pasted = doc.lastBlock().begin().fragment().charFormat();
    EXPECT_EQ(pasted.font().pointSizeF(), typed.font().pointSizeF());
    EXPECT_EQ(pasted.font().pixelSize(), typed.font().pixelSize());
}

// A word processor puts a named anchor before every heading: the heading's
// first letter keeps the heading's colour. Only a link (an address to go to)
// loses the colour and underline that mark it as one.
TEST_F(ForeignPaste, NamedAnchorsKeepTheirColourAndLinksLoseTheLinkLook)
{
    NFile* screen = NewScreen();
    screen->document->color = 1; // red and green LEDs
    NRegion* region = NewRegion(screen, RegionText);
    auto* mime = new QMimeData;
    mime->setHtml(QStringLiteral("<h2 style=\"color:#00ff00\"><a name=\"t\"></a>Green title</h2>"
                                 "<p style=\"color:#00ff00\">see <a href=\"http://example.org/\">the link</a></p>"));
    Paste(RegionEditor(), mime);
    Pump();
    QTextDocument stored;
    ASSERT_TRUE(richtext::Read(region->document->content.Bytes(), stored));
    for (const QTextDocument* doc : {static_cast<const QTextDocument*>(RegionEditor()->document()),
                                     static_cast<const QTextDocument*>(&stored)}) {
        const QString text = doc->toPlainText();
        QTextCursor c(const_cast<QTextDocument*>(doc));
        c.setPosition(int(text.indexOf(QStringLiteral("title"))) + 1);
        const QColor heading = c.charFormat().foreground().color();
        EXPECT_EQ(heading.green(), 128) << "green as the LEDs light it";
        c.setPosition(int(text.indexOf(QStringLiteral("Green"))) + 1);
        EXPECT_EQ(c.charFormat().foreground().color().name().toStdString(), heading.name().toStdString())
            << "the heading's first letter";
        c.setPosition(int(text.indexOf(QStringLiteral("the link"))) + 1);
        EXPECT_FALSE(c.charFormat().isAnchor());
        EXPECT_FALSE(c.charFormat().fontUnderline());
    }
}

// A table cell's colour is kept whether the program writes it as an
// attribute (a spreadsheet) or as a style beside paragraphs whose background
// is transparent (a word processor, in the paragraphs' own style or in the
// style sheet of the page it copies): white on red "no service" stays so.
TEST_F(ForeignPaste, TableCellColoursAreKeptFromEitherProgram)
{
    const struct {
        const char* program;
        QString html;
        QStringList cells; // each cell's colour in the first row, "" for none
    } copied[] = {
        {"spreadsheet",
         QStringLiteral("<table cellspacing=\"0\" border=\"0\"><tr><td bgcolor=\"#FF0000\"><font color=\"#FFFFFF\">"
                        "no service</font></td><td>08:15</td></tr></table>"),
         {QStringLiteral("#ffff0000"), QString()}},
        {"word processor",
         QStringLiteral("<table width=\"100%\" cellpadding=\"4\" cellspacing=\"0\"><tr valign=\"top\"><td width=\"50%\" "
                        "style=\"background: #ff0000; border: 1px solid #000000; padding: 0.1cm\"><p style=\"background: "
                        "transparent\"><font color=\"#ffffff\">no service</font></p></td><td style=\"border: 1px solid "
                        "#000000\"><p style=\"margin-bottom: 0in; background-color: transparent\">08:15</p></td></tr></table>"),
         {QStringLiteral("#ffff0000"), QString()}},
        {"word processor, whole page", QString::fromUtf8(ClipboardFile(QStringLiteral("office-notices.html"))),
         {QStringLiteral("#ffff0000"), QStringLiteral("#ffffff00"), QStringLiteral("#ff00ff00")}},
    };
    NFile* screen = NewScreen(256, 32, 11);
    screen->document->color = 1; // red and green LEDs
    for (const auto& c : copied) {
        SCOPED_TRACE(c.program);
        control->AddProgram();
        NRegion* region = NewRegion(screen, RegionText);
        auto* mime = new QMimeData;
        mime->setHtml(c.html);
        Paste(RegionEditor(), mime);
        Pump();
        // Typing on after the paste keeps the colours too.
        QTest::keyClicks(RegionEditor(), QStringLiteral("x"));
        QTextDocument stored;
        ASSERT_TRUE(richtext::Read(region->document->content.Bytes(), stored));
        for (const QTextDocument* doc : {static_cast<const QTextDocument*>(RegionEditor()->document()),
                                         static_cast<const QTextDocument*>(&stored)}) {
            QTextTable* table = nullptr;
            for (QTextFrame* frame : doc->rootFrame()->childFrames())
                if ((table = qobject_cast<QTextTable*>(frame)))
                    break;
            ASSERT_NE(table, nullptr);
            ASSERT_EQ(table->columns(), c.cells.size());
            for (int col = 0; col < table->columns(); ++col) {
                const QTextTableCellFormat f = table->cellAt(0, col).format().toTableCellFormat();
                const bool coloured =
                    f.hasProperty(QTextFormat::BackgroundBrush) && f.background().color().alpha() > 0;
                EXPECT_EQ(coloured ? f.background().color().name(QColor::HexArgb).toStdString() : std::string(),
                          c.cells[col].toStdString())
                    << "cell " << col << (doc == &stored ? " stored" : " in the editor");
            }
        }
    }
}

// A browser's "Copy Image" offers HTML naming the picture by its address and
// the picture's pixels: the picture comes in from the pixels, and nothing is
// said to have been left out.
TEST_F(ForeignPaste, APictureCopiedInABrowserIsInsertedWithoutSayingItWasLeftOut)
{
    NRegion* region = NewRegion(NewScreen(256, 32, 11), RegionText);
    auto* mime = new QMimeData;
    mime->setHtml(QStringLiteral("<img src=\"https://example.org/photo.png\" alt=\"photo\">"));
    QImage image(40, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    mime->setImageData(image);
    messages.clear();
    Paste(RegionEditor(), mime);
    Pump();
    EXPECT_EQ(messages.join(QLatin1Char('\n')).toStdString(), "");
    QTextDocument stored;
    ASSERT_TRUE(richtext::Read(region->document->content.Bytes(), stored));
    EXPECT_EQ(stored.toPlainText(), QString(QChar::ObjectReplacementCharacter));
}

// A spreadsheet's cells are copied without padding, their text pressed to
// the cell's right edge: on the panel neighbouring numbers stay apart as the
// spreadsheet showed them ("-4" and "1234567.891", not "-41234567.891").
TEST_F(ForeignPaste, NeighbouringCellsOfASpreadsheetStayApart)
{
    NRegion* region = NewRegion(NewScreen(256, 32, 11), RegionText);
    auto* mime = new QMimeData;
    mime->setHtml(QStringLiteral(
        "<table cellspacing=\"0\" border=\"0\"><colgroup width=\"85\"></colgroup><colgroup width=\"85\"></colgroup>"
        "<tr><td height=\"17\" align=\"right\" sdval=\"-4\">-4</td>"
        "<td align=\"right\" sdval=\"1234567.891\">1234567.891</td></tr></table>"));
    Paste(RegionEditor(), mime);
    Pump();
    display::RichPages pages(region->document->content.Bytes(), 256);
    QTextDocument& doc = pages.Document();
    QTextTable* table = nullptr;
    for (QTextFrame* frame : doc.rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable*>(frame)))
            break;
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columns(), 2);
    // The drawn text of a cell, in document coordinates.
    const auto textRect = [&](int column) {
        const QTextBlock block = table->cellAt(0, column).firstCursorPosition().block();
        const QRectF line = block.layout()->lineAt(0).naturalTextRect();
        return line.translated(doc.documentLayout()->blockBoundingRect(block).topLeft());
    };
    EXPECT_GE(textRect(1).left() - textRect(0).right(), 3.0)
        << textRect(0).right() << " " << textRect(1).left();
}

// A paste after typing, taken back with Undo, leaves the content as it was
// before, byte for byte: Undo takes back the paste, not the typing before it.
TEST_F(ForeignPaste, APasteUndoneLeavesTheContentAsItWas)
{
    const struct {
        const char* name;
        std::function<QMimeData*()> mime;
    } pastes[] = {
        {"plain text", [] { auto* m = new QMimeData; m->setText(QStringLiteral("plain")); return m; }},
        {"HTML", [] { auto* m = new QMimeData; m->setHtml(QStringLiteral("<p><b>bold</b> text</p>")); return m; }},
        {"a picture", [] {
             auto* m = new QMimeData;
             QImage image(8, 4, QImage::Format_RGB32);
             image.fill(Qt::red);
             m->setImageData(image);
             return m;
         }},
    };
    NFile* screen = NewScreen();
    for (const auto& p : pastes) {
        SCOPED_TRACE(p.name);
        control->AddProgram();
        NRegion* region = NewRegion(screen, RegionText);
        QTest::keyClicks(RegionEditor(), QStringLiteral("typed"));
        Pump();
        const QByteArray before = region->document->content.Bytes();
        Paste(RegionEditor(), p.mime());
        Pump();
        ASSERT_NE(region->document->content.Bytes(), before);
        QTest::keyClick(RegionEditor(), Qt::Key_Z, Qt::ControlModifier);
        Pump();
        EXPECT_EQ(region->document->content.Bytes().toStdString(), before.toStdString());
    }
}

// A paste into a new region taken back with Ctrl+Z (and brought back with
// Ctrl+Y and taken back again) leaves the caret in the font it had: the
// font box names it, not an empty entry, and what is typed next is stored
// in it.
TEST_F(ForeignPaste, AfterAPasteIsUndoneTheCaretKeepsItsFont)
{
    const struct {
        const char* name;
        std::function<QMimeData*()> mime;
    } pastes[] = {
        {"a picture", [] {
             auto* m = new QMimeData;
             QImage image(8, 4, QImage::Format_RGB32);
             image.fill(Qt::red);
             m->setImageData(image);
             return m;
         }},
        {"HTML", [] { auto* m = new QMimeData; m->setHtml(QStringLiteral("<p style=\"font-family:Courier\">x</p>")); return m; }},
    };
    NFile* screen = NewScreen();
    for (const auto& p : pastes) {
        SCOPED_TRACE(p.name);
        control->AddProgram();
        NRegion* region = NewRegion(screen, RegionText);
        RichTextTools& tools = *FrameOf<TNTextParams>(RegionText)->richPanel->tools;
        const QString font = tools.EditFont->currentText();
        ASSERT_EQ(font, QStringLiteral("Arial"));
        Paste(RegionEditor(), p.mime());
        Pump();
        for (Qt::Key key : {Qt::Key_Z, Qt::Key_Y, Qt::Key_Z}) {
            QTest::keyClick(RegionEditor(), key, Qt::ControlModifier);
            Pump();
        }
        ASSERT_EQ(RegionEditor()->toPlainText(), QString());
        EXPECT_EQ(tools.EditFont->currentText(), font);
        QTest::keyClicks(RegionEditor(), QStringLiteral("ab"));
        Pump();
        QTextDocument stored;
        ASSERT_TRUE(richtext::Read(region->document->content.Bytes(), stored));
        EXPECT_EQ(stored.toPlainText(), QStringLiteral("ab"));
        EXPECT_EQ(QTextCursor(&stored).block().begin().fragment().charFormat().fontFamilies().toStringList(),
                  QStringList{font});
    }
}

// Characters no installed font can draw show as boxes in the editor and on
// the panel: that is said when they come in, pasted as text or HTML or
// inserted from a text file, with the characters. Text of the scripts the
// fonts cover, joiners included, comes in without a word.
TEST_F(ForeignPaste, CharactersNoFontDrawsAreSaidWhenTheyComeIn)
{
    // Two code points no font has: they are not assigned.
    const QString undrawable = QStringLiteral("menu \u0378\u0379 soup");
    const QString said = language->GetParam(QStringLiteral("TextNoFontDraws")).arg(2).arg(QStringLiteral("\u0378 \u0379"));
    const QString covered = QString::fromUtf8("Soup \xd8\xb3\xd9\x88\xd9\xbe \xd9\x85\xdb\x8c\xe2\x80\x8c\xda\xa9\xd9\x86\xd8\xaf "
                                              "\xd0\xa1\xd1\x83\xd0\xbf \xe6\xb1\xa4");
    const struct {
        const char* name;
        std::function<QMimeData*(const QString&)> mime;
    } ways[] = {
        {"plain text", [](const QString& t) { auto* m = new QMimeData; m->setText(t); return m; }},
        {"HTML", [](const QString& t) { auto* m = new QMimeData; m->setHtml(QStringLiteral("<p>") + t + QStringLiteral("</p>")); return m; }},
    };
    NFile* screen = NewScreen(256, 32, 11);
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        control->AddProgram();
        NewRegion(screen, RegionText);
        messages.clear();
        Paste(RegionEditor(), way.mime(covered));
        Pump();
        EXPECT_EQ(messages.join(QLatin1Char('\n')).toStdString(), "");
        Paste(RegionEditor(), way.mime(undrawable));
        Pump();
        EXPECT_EQ(messages.join(QLatin1Char('\n')).toStdString(), said.toStdString());
    }

    const QString file = tmp.filePath(QStringLiteral("menu.txt"));
    testsupport::WriteAll(file, undrawable.toUtf8());
    PageEditorEnv env;
    env.texts.lookup = [this](const QString& key) { return language->GetParam(key); };
    env.projDir = tmp.path();
    env.chooseFile = [file](QWidget*, const QString&) { return file; };
    NStream page;
    NStreamEdit record{&page, 0, 0};
    TNhfEditorForm form(nullptr, record, env);
    const QStringList shown = framestest::MessagesDuring([&] { form.insertText->trigger(); });
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(said)) << shown[0].toStdString();
}

// Text that would carry the project past the size it can be opened at is
// refused when it comes in, as a picture is, and the user told; text that
// fits comes in. Pasted as text, HTML or RTF, or inserted from a text file.
TEST_F(ForeignPaste, TextThatTheProjectCannotHoldIsRefusedWhenItComesIn)
{
    const qint64 left = 300; // bytes the project can still take
    const QString small = QStringLiteral("fits");
    const QString large = QStringLiteral("too long for the project ").repeated(20);
    const struct {
        const char* name;
        std::function<QMimeData*(const QString&)> mime;
    } ways[] = {
        {"plain text", [](const QString& t) { auto* m = new QMimeData; m->setText(t); return m; }},
        {"HTML", [](const QString& t) { auto* m = new QMimeData; m->setHtml(QStringLiteral("<p>") + t + QStringLiteral("</p>")); return m; }},
        {"RTF", [](const QString& t) {
             auto* m = new QMimeData;
             m->setData(QStringLiteral("text/rtf"), "{\\rtf1\\ansi " + t.toLatin1() + "}");
             return m;
         }},
    };
    NFile* screen = NewScreen(256, 32, 11);
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        control->AddProgram();
        NRegion* region = NewRegion(screen, RegionText);
        FrameOf<TNTextParams>(RegionText)->richPanel->SetPictureRoom([left] { return left; }, 64 << 20);
        messages.clear();
        Paste(RegionEditor(), way.mime(small));
        Pump();
        EXPECT_EQ(messages.join(QLatin1Char('\n')).toStdString(), "");
        const QByteArray before = region->document->content.Bytes();
        Paste(RegionEditor(), way.mime(large));
        Pump();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(language->GetParam(QStringLiteral("TextTooLargeToStore")).section(QLatin1Char(':'), 0, 0)))
            << messages[0].toStdString();
        EXPECT_EQ(region->document->content.Bytes(), before) << "nothing came in";
    }

    const QString file = tmp.filePath(QStringLiteral("long.txt"));
    testsupport::WriteAll(file, large.toUtf8());
    PageEditorEnv env;
    env.texts.lookup = [this](const QString& key) { return language->GetParam(key); };
    env.projDir = tmp.path();
    env.chooseFile = [file](QWidget*, const QString&) { return file; };
    NStream page;
    NStreamEdit record{&page, 0, 0};
    TNhfEditorForm form(nullptr, record, env);
    richtools::SetPictureRoom(*form.rve->document(), [left] { return left; }, 64 << 20, env.texts);
    const QStringList shown = framestest::MessagesDuring([&] { form.insertText->trigger(); });
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(language->GetParam(QStringLiteral("TextTooLargeToStore")).section(QLatin1Char(':'), 0, 0)))
        << shown[0].toStdString();
    EXPECT_EQ(form.rve->toPlainText(), QString());
}

// A page with a link, copied whole in a web browser, pasted after a few
// words typed into a new region, then typed after: every run of the stored
// content has the region's font and a colour, the link's text included (it
// takes the colour typed around it), so the panel lights it as the editor
// shows it.
TEST_F(ForeignPaste, ALinkInACopiedPageTakesTheColourTypedAroundIt)
{
    NRegion* region = NewRegion(NewScreen(256, 64, 11), RegionText);
    QTest::keyClicks(RegionEditor(), QStringLiteral("Now: "));
    auto* mime = new QMimeData;
    mime->setHtml(QString::fromUtf8(ClipboardFile(QStringLiteral("browser-departures.html"))));
    Paste(RegionEditor(), mime);
    Pump();
    QTest::keyClicks(RegionEditor(), QStringLiteral(" x"));
    Pump();
    const QByteArray stored = region->document->content.Bytes();
    EXPECT_EQ(StoredRunsWithoutFontOrColour(stored).join(QLatin1Char('|')).toStdString(), "");
    EXPECT_EQ(RunsWithoutFontOrColour(*RegionEditor()->document()).join(QLatin1Char('|')).toStdString(), "");
    const QString text = StoredText(stored);
    EXPECT_TRUE(text.contains(QStringLiteral("minute. More"))) << text.toStdString();
    EXPECT_EQ(text.toStdString(), RegionEditor()->toPlainText().toStdString());
}
