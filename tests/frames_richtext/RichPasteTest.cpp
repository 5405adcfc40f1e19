// Copy and paste in the rich editors through the real frames and the real
// clipboard: pictures keep their pixels wherever they are pasted, foreign
// rich text is kept as far as the stored format can hold it, and the editor
// shows the colours the panel lights.
#include "tests/support/FramesFixture.h"
#include "tests/support/HostileFiles.h"

#include "frames/pageeditor/TNhfEditorForm.h"
#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichPanel.h"
#include "frames/table/TNTableForm.h"
#include "frames/text/TNTextParams.h"

#include "display/render/RichPages.h"
#include "document/NStream.h"
#include "display/richtext/RichContent.h"

#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <functional>
#include <set>
#include <vector>

namespace {

using framestest::FramesTest;

using framestest::MessagesDuring;
using framestest::ImportAndWait;
using framestest::WaitForPictures;

// A picture of two colours: the left half `left`, the right half `right`.
QImage TwoColours(QColor left, QColor right, int width = 8, int height = 4)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(right);
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height, left);
    return image;
}

// The pictures of a document in order, as the images their bytes decode to
// (a null image for a picture without readable data).
std::vector<QImage> Pictures(const QTextDocument& doc)
{
    std::vector<QImage> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QVariant data = doc.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()));
            for (int i = 0; i < it.fragment().length(); ++i)
                out.push_back(data.typeId() == QMetaType::QImage ? data.value<QImage>()
                                                                  : QImage::fromData(data.toByteArray()));
        }
    }
    return out;
}

std::vector<QImage> StoredPictures(const QByteArray& content)
{
    QTextDocument doc;
    EXPECT_TRUE(richtext::Read(content, doc));
    return Pictures(doc);
}

// True when `image` is the two-colour picture made by TwoColours.
bool IsPicture(const QImage& image, QColor left, QColor right)
{
    return !image.isNull() && image.size() == QSize(8, 4) && image.pixelColor(0, 0) == left &&
           image.pixelColor(7, 3) == right;
}

void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::ControlModifier)
{
    QTest::keyClick(w, key, mods);
}

class RichPaste : public framestest::ClipboardFramesTest {
protected:
    QString PictureFile(const QString& name, QColor left, QColor right)
    {
        const QString path = tmp.filePath(name);
        EXPECT_TRUE(TwoColours(left, right).save(path, "PNG"));
        return path;
    }
    TNTextParams* Frame() { return FrameOf<TNTextParams>(RegionText); }
    RichEdit* Editor() { return Frame()->richPanel->rve; }
    void InsertPicture(const QString& path)
    {
        RichTextTools& tools = *Frame()->richPanel->tools;
        tools.choosePicture = [path] { return path; };
        tools.InsertPic->click();
        WaitForPictures(tools);
    }
    void CaretToEnd()
    {
        QTextCursor c = Editor()->textCursor();
        c.movePosition(QTextCursor::End);
        Editor()->setTextCursor(c);
    }
    // A new program with one text region, shown in the frame.
    NRegion* RegionInNewProgram()
    {
        control->AddProgram();
        control->AddRegion(RegionText);
        NProgram* p = control->GetCurrentProgram();
        return p->GetRegion(p->GetRegionCount() - 1);
    }
};

}  // namespace

// Region A holds a red/yellow picture, region B of another program a
// green/blue one, region C none. Copying A and pasting into B and C gives
// each the red/yellow pixels under a name of its own; a picture inserted
// after the paste is a third, separate picture. The same holds after the
// project is saved and opened again.
TEST_F(RichPaste, PicturesKeepTheirPixelsWhereverTheyArePasted)
{
    const QColor red(255, 0, 0), yellow(255, 255, 0), green(0, 255, 0), blue(0, 0, 255);
    const QString redYellow = PictureFile(QStringLiteral("a.png"), red, yellow);
    const QString greenBlue = PictureFile(QStringLiteral("b.png"), green, blue);
    NFile* screen = NewScreen();
    NRegion* a = NewRegion(screen, RegionText);
    InsertPicture(redYellow);
    NRegion* b = RegionInNewProgram();
    InsertPicture(greenBlue);
    NRegion* c = RegionInNewProgram();
    QTest::keyClicks(Editor(), QStringLiteral("x"));

    a->ShowFrame();
    Key(Editor(), Qt::Key_A);
    Key(Editor(), Qt::Key_C);
    b->ShowFrame();
    CaretToEnd();
    Key(Editor(), Qt::Key_V);
    c->ShowFrame();
    CaretToEnd();
    Key(Editor(), Qt::Key_V);
    InsertPicture(greenBlue);
    // The editor shows what is stored.
    {
        const std::vector<QImage> shown = Pictures(*Editor()->document());
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_TRUE(IsPicture(shown[0], red, yellow));
        EXPECT_TRUE(IsPicture(shown[1], green, blue));
    }
    NFile* otherScreen = NewScreen();
    NRegion* d = NewRegion(otherScreen, RegionText);
    Key(Editor(), Qt::Key_V);
    Pump();
    {
        const std::vector<QImage> inD = StoredPictures(d->document->content.Bytes());
        ASSERT_EQ(inD.size(), 1u);
        EXPECT_TRUE(IsPicture(inD[0], red, yellow)) << "pasted on another screen";
    }

    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const std::vector<QImage> inB = StoredPictures(b->document->content.Bytes());
        ASSERT_EQ(inB.size(), 2u);
        EXPECT_TRUE(IsPicture(inB[0], green, blue));
        EXPECT_TRUE(IsPicture(inB[1], red, yellow)) << "the pasted picture";
        const std::vector<QImage> inC = StoredPictures(c->document->content.Bytes());
        ASSERT_EQ(inC.size(), 2u);
        EXPECT_TRUE(IsPicture(inC[0], red, yellow)) << "the pasted picture";
        EXPECT_TRUE(IsPicture(inC[1], green, blue)) << "inserted after the paste";
        const std::vector<QImage> inA = StoredPictures(a->document->content.Bytes());
        ASSERT_EQ(inA.size(), 1u);
        EXPECT_TRUE(IsPicture(inA[0], red, yellow));
    };
    check("in the regions");

    const QString path = screen->document->dir + screen->document->fileName;
    control->CloseFile(control->IndexOfFile(otherScreen));
    control->CloseFile(control->IndexOfFile(screen));
    NFile* again = control->OpenFile(path);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->GetProgramCount(), 3);
    a = again->programs[0]->regions[0].get();
    b = again->programs[1]->regions[0].get();
    c = again->programs[2]->regions[0].get();
    check("after reopening");
}

// A picture copied in a frame pastes into the page editor with its pixels;
// an image put on the clipboard by another program is pasted as a picture;
// of foreign HTML only embedded pictures come in: pictures it names by a
// file or address are neither read nor stored.
TEST_F(RichPaste, PageEditorPastesPicturesAndClipboardImages)
{
    const QColor red(255, 0, 0), yellow(255, 255, 0), green(0, 255, 0), blue(0, 0, 255);
    NewRegion(NewScreen(), RegionText);
    InsertPicture(PictureFile(QStringLiteral("a.png"), red, yellow));
    Key(Editor(), Qt::Key_A);
    Key(Editor(), Qt::Key_C);
    // Other programs get the pixels too: a lone picture as an image, and
    // embedded in the HTML.
    EXPECT_TRUE(IsPicture(QGuiApplication::clipboard()->image(), red, yellow));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->html().contains(QStringLiteral("data:image/png;base64,")));

    PageEditorEnv env;
    env.texts.lookup = [this](const QString& key) { return language->GetParam(key); };
    env.projDir = tmp.path();
    env.confirm = [](QWidget*, const QString&) { return true; };
    NStream page;
    NStreamEdit record{&page, 0, 0};
    {
        TNhfEditorForm form(nullptr, record, env);
        // The page has a picture of its own under the first name.
        const QString own = PictureFile(QStringLiteral("own.png"), green, blue);
        env.chooseFile = [own](QWidget*, const QString&) { return own; };
        ASSERT_TRUE(ImportAndWait(*form.tools, own));
        Key(form.rve, Qt::Key_V);
        QGuiApplication::clipboard()->setImage(TwoColours(blue, red));
        Key(form.rve, Qt::Key_V);
        auto* html = new QMimeData;
        QByteArray png;
        {
            QBuffer buf(&png);
            buf.open(QIODevice::WriteOnly);
            TwoColours(yellow, green).save(&buf, "PNG");
        }
        const QString picture = tmp.filePath(QStringLiteral("on-disk.png"));
        ASSERT_TRUE(TwoColours(red, red).save(picture, "PNG"));
        html->setHtml(QStringLiteral("<p>before<img src=\"%1\">after<img src=\"data:image/png;base64,%2\">"
                                     "<img src=\"missing.png\"></p>")
                          .arg(QUrl::fromLocalFile(picture).toString(), QString::fromLatin1(png.toBase64())));
        QGuiApplication::clipboard()->setMimeData(html);
        // The two pictures it names by file are left out, and the user told.
        const QStringList said = framestest::MessagesDuring([&] { Key(form.rve, Qt::Key_V); });
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said[0].startsWith(QStringLiteral("2 pictures were left out"))) << said[0].toStdString();
        form.done(QDialog::Accepted);
    }
    QTextDocument stored;
    ASSERT_TRUE(richtext::Read(page.Bytes(), stored));
    const std::vector<QImage> pictures = Pictures(stored);
    ASSERT_EQ(pictures.size(), 4u);
    EXPECT_TRUE(IsPicture(pictures[0], green, blue));
    EXPECT_TRUE(IsPicture(pictures[1], red, yellow));
    EXPECT_TRUE(IsPicture(pictures[2], blue, red));
    EXPECT_TRUE(IsPicture(pictures[3], yellow, green)) << "embedded in the HTML";
    EXPECT_TRUE(stored.toPlainText().endsWith(QStringLiteral("beforeafter") + QChar::ObjectReplacementCharacter))
        << stored.toPlainText().toStdString();
}

namespace {

// Properties of a format as text, in the order of their ids.
QString Props(const QTextFormat& f)
{
    QStringList out;
    const QMap<int, QVariant> props = f.properties();
    for (auto it = props.begin(); it != props.end(); ++it) {
        if (it.key() == QTextFormat::ObjectIndex)
            continue;
        QString value = it.value().toString();
        if (it.value().typeId() == QMetaType::QBrush)
            value = it.value().value<QBrush>().color().name(QColor::HexArgb);
        else if (it.value().typeId() == QMetaType::QStringList)
            value = it.value().toStringList().join(QLatin1Char(','));
        out << QStringLiteral("%1=%2").arg(it.key(), 0, 16).arg(value);
    }
    return out.join(QLatin1Char(' '));
}

// The document as the editor lays it out: each paragraph with its format and
// list, each run with its format and text, tables by their cells.
QString Describe(const QTextDocument& doc)
{
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        out += QStringLiteral("\n[p %1%2]").arg(Props(b.blockFormat()), b.textList() ? QStringLiteral(" list") : QString());
        for (auto it = b.begin(); !it.atEnd(); ++it)
            out += QStringLiteral("\n  (%1) '%2'").arg(Props(it.fragment().charFormat()), it.fragment().text());
    }
    return out;
}

}  // namespace

// Rich text from another program, pasted or dropped into a text region, is
// what the region stores: the editor, the stored content and the reopened
// content agree, and no text is lost.
TEST_F(RichPaste, ForeignRichTextIsKeptAsTheStoredFormatHoldsIt)
{
    const struct Case {
        const char* html;
        const char* words; // text that must survive, space-separated
    } cases[] = {
        {"<ul><li>one</li><li>two</li></ul>", "\u2022 one two"},
        {"<ol><li>first</li><li>second</li></ol>", "1. first 2. second"},
        {"<p style=\"margin-left:40px; text-indent:20px\">indented</p><blockquote>quoted</blockquote>", "indented quoted"},
        {"<s>struck</s> <span style=\"text-decoration: line-through overline\">over</span>", "struck over"},
        {"x<sup>2</sup> H<sub>2</sub>O", "x2 H2O"},
        {"see <a href=\"http://example.invalid/page\">the link</a> here", "see the link here"},
        {"<b style=\"color:#00ff00; font-size:20pt; font-family:Courier\">big</b> <i>it</i> <u>un</u>", "big it un"},
        {"<h1>Heading</h1><pre>fixed  text</pre>", "Heading fixed  text"},
        {"<p align=\"center\" style=\"line-height:150%\">middle</p><p dir=\"rtl\">back</p>", "middle back"},
    };
    NRegion* region = NewRegion(NewScreen(), RegionText);
    for (const Case& c : cases) {
        for (const bool drop : {false, true}) {
            SCOPED_TRACE(std::string(c.html) + (drop ? " (dropped)" : " (pasted)"));
            // Each case types into a new paragraph: one emptied by Ctrl+A,
            // Delete keeps the direction of the last paragraph deleted, and
            // in a right-to-left paragraph the typed word's trailing space
            // stands left of it, where the pixel of the caret is as near the
            // place before the space as after it (which one depends on the
            // face's widths) and the drop would land inside the typed text.
            Editor()->clear();
            QTest::keyClicks(Editor(), QStringLiteral("start "));
            auto* mime = new QMimeData;
            mime->setHtml(QString::fromUtf8(c.html));
            if (drop) {
                const QPoint at = Editor()->cursorRect().center();
                QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(Editor()->viewport(), &enter);
                QDropEvent dropped(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(Editor()->viewport(), &dropped);
                delete mime;
            } else {
                QGuiApplication::clipboard()->setMimeData(mime);
                Key(Editor(), Qt::Key_V);
            }
            Pump();
            QTextDocument reopened;
            ASSERT_TRUE(richtext::Read(region->document->content.Bytes(), reopened));
            EXPECT_EQ(Describe(*Editor()->document()).toStdString(), Describe(reopened).toStdString());
            for (const QString& word : QString::fromUtf8(c.words).split(QLatin1Char(' ')))
                EXPECT_TRUE(reopened.toPlainText().contains(word)) << word.toStdString() << " in " << reopened.toPlainText().toStdString();
            EXPECT_TRUE(reopened.toPlainText().contains(QStringLiteral("start ")));
        }
    }

    // A link becomes its text, in the format typed around it.
    Key(Editor(), Qt::Key_A);
    Key(Editor(), Qt::Key_Delete, Qt::NoModifier);
    auto* link = new QMimeData;
    link->setHtml(QStringLiteral("<p>see <a href=\"http://example.invalid/\">the link</a></p>"));
    QGuiApplication::clipboard()->setMimeData(link);
    Key(Editor(), Qt::Key_V);
    Pump();
    QTextDocument reopened;
    ASSERT_TRUE(richtext::Read(region->document->content.Bytes(), reopened));
    ASSERT_EQ(reopened.blockCount(), 1);
    const QTextFragment run = reopened.begin().begin().fragment();
    EXPECT_EQ(run.text(), QStringLiteral("see the link")) << Describe(reopened).toStdString();
}

namespace {

std::set<QRgb> Colours(const QImage& image, QColor background)
{
    std::set<QRgb> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background.rgb())
                out.insert(image.pixel(x, y) & 0xFFFFFF);
    return out;
}

// The colours the editor paints its content in (without smoothing, as the
// panel draws).
std::set<QRgb> EditorColours(const QTextEdit& edit)
{
    std::unique_ptr<QTextDocument> doc(edit.document()->clone());
    QTextCursor all(doc.get());
    all.select(QTextCursor::Document);
    QTextCharFormat hard;
    hard.setFontStyleStrategy(QFont::NoAntialias);
    all.mergeCharFormat(hard);
    doc->setTextWidth(300);
    QImage image(300, int(doc->size().height()) + 1, QImage::Format_RGB32);
    const QColor background = edit.palette().color(QPalette::Base);
    image.fill(background);
    QPainter p(&image);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette = edit.palette();
    doc->documentLayout()->draw(&p, ctx);
    p.end();
    return Colours(image, background);
}

// The colours the panel lights for stored content.
std::set<QRgb> PanelColours(const QByteArray& content)
{
    display::RichPages pages(content, 300);
    QImage image(300, pages.ContentHeight() + 1, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    pages.Draw(p, 0, 0, 0, image.height());
    p.end();
    return Colours(image, Qt::black);
}

std::string Names(const std::set<QRgb>& colours)
{
    std::string out;
    for (QRgb c : colours)
        out += QColor(c).name().toStdString() + " ";
    return out;
}

}  // namespace

// Text typed after deleting everything, and text typed into a table put
// right after a picture, show in the editor in the colour the panel lights.
TEST_F(RichPaste, EditorShowsTheColoursThePanelLights)
{
    const QColor red(255, 0, 0);
    NRegion* region = NewRegion(NewScreen(), RegionText);
    QTest::keyClicks(Editor(), QStringLiteral("old text"));
    Key(Editor(), Qt::Key_A);
    Key(Editor(), Qt::Key_Delete, Qt::NoModifier);
    QTest::keyClicks(Editor(), QStringLiteral("new"));
    Pump();
    const std::set<QRgb> lit = PanelColours(region->document->content.Bytes());
    EXPECT_FALSE(lit.empty());
    EXPECT_EQ(Names(EditorColours(*Editor())), Names(lit)) << "after deleting everything";
    EXPECT_EQ(Frame()->richPanel->tools->EditColor->currentText(), language->GetParam(QStringLiteral("Red")));

    PageEditorEnv env;
    env.texts.lookup = [](const QString& key) { return key; };
    env.projDir = tmp.path();
    env.newTable = [](QWidget* parent, QTextEdit* editor) {
        TNTableForm form(parent, editor, {});
        form.btnOk->click();
    };
    NStream page;
    NStreamEdit record{&page, 0, 0};
    std::set<QRgb> shown;
    {
        TNhfEditorForm form(nullptr, record, env);
        QTest::keyClicks(form.rve, QStringLiteral("a"));
        // A picture in the colour of the text, so that only the cell text
        // can bring another colour in.
        ASSERT_TRUE(ImportAndWait(*form.tools, PictureFile(QStringLiteral("red.png"), red, red)));
        form.tmNew->trigger();
        QTextCursor cell = form.rve->textCursor();
        QTextTable* table = cell.currentTable();
        ASSERT_NE(table, nullptr);
        form.rve->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
        QTest::keyClicks(form.rve, QStringLiteral("cell"));
        const QTextCharFormat typed = form.rve->currentCharFormat();
        EXPECT_FALSE(typed.isImageFormat());
        EXPECT_FALSE(typed.hasProperty(QTextFormat::ImageName)) << "the cell takes the picture's format";
        shown = EditorColours(*form.rve);
        form.done(QDialog::Accepted);
    }
    EXPECT_EQ(Names(shown), Names(PanelColours(page.Bytes()))) << "a table after a picture";
}

// A pasted picture takes the first free name in the content; no file of
// that name is opened to find it, wherever the program was started from.
TEST_F(RichPaste, NamingAPastedPictureOpensNoFileOfThatName)
{
    const QColor red(255, 0, 0), yellow(255, 255, 0);
    const QString startedIn = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    const std::string fifo = QFile::encodeName(tmp.filePath(QStringLiteral("picture1"))).toStdString();
    testsupport::MakeHostileFile("fifo", fifo, 0);
    ASSERT_TRUE(TwoColours(yellow, yellow).save(tmp.filePath(QStringLiteral("picture2")), "PNG"));
    {
        testsupport::FifoWatchdog watchdog({fifo}, std::chrono::seconds(3));
        NewRegion(NewScreen(), RegionText);
        QGuiApplication::clipboard()->setImage(TwoColours(red, yellow));
        Key(Editor(), Qt::Key_V);
        EXPECT_FALSE(watchdog.Fired()) << "the paste waited on the FIFO";
    }
    QDir::setCurrent(startedIn);

    const QTextDocument& doc = *Editor()->document();
    QStringList names;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                names << it.fragment().charFormat().toImageFormat().name();
    EXPECT_EQ(names.join(QLatin1Char(' ')).toStdString(), "picture1");
    const std::vector<QImage> pictures = Pictures(doc);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_TRUE(IsPicture(pictures[0], red, yellow));
}

// HTML from a word processor or a browser that names its pictures by a file
// or web address: the text and the pictures it holds itself come in, and
// the user is told how many named pictures were left out, in the singular
// and the plural. HTML whose pictures are all held says nothing.
TEST_F(RichPaste, PastedHtmlSaysWhichPicturesItLeftOut)
{
    const QColor red(255, 0, 0), yellow(255, 255, 0);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(TwoColours(red, yellow).save(&buffer, "PNG"));
    }
    const QString held = QStringLiteral("<img src=\"data:image/png;base64,%1\">").arg(QString::fromLatin1(png.toBase64()));
    const QString named = QStringLiteral("<img src=\"file:///nowhere/photo.jpg\">");
    const QString web = QStringLiteral("<img src=\"http://example.invalid/photo.jpg\">");
    struct Case {
        const char* what;
        QString html;
        const char* key;  // the text told, or none
        int count;
    };
    const std::vector<Case> cases = {
        {"one named", QStringLiteral("<p>a%1b%2c</p>").arg(named, held), "CutPictureWithoutData", 1},
        {"two named", QStringLiteral("<p>a%1b%2c%3</p>").arg(named, web, held), "CutPicturesWithoutData", 2},
        {"all held", QStringLiteral("<p>a%1b</p>").arg(held), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewRegion(NewScreen(), RegionText);
        auto* mime = new QMimeData;
        mime->setHtml(c.html);
        QGuiApplication::clipboard()->setMimeData(mime);
        messages.clear();
        Key(Editor(), Qt::Key_V);
        Pump();
        EXPECT_TRUE(Editor()->toPlainText().contains(QStringLiteral("b"))) << Editor()->toPlainText().toStdString();
        const std::vector<QImage> pictures = Pictures(*Editor()->document());
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_TRUE(IsPicture(pictures[0], red, yellow));
        if (!c.key) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
            continue;
        }
        const QString text = language->GetParam(QString::fromLatin1(c.key));
        const QString told = c.count == 1 ? text : text.arg(c.count);
        ASSERT_FALSE(told.isEmpty()) << "no text for " << c.key;
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(told)) << messages[0].toStdString();
    }
}
