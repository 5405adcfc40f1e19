// What is pasted into a text region, as the panel shows it afterwards: a
// picture taller than the region is said as the panel pages it, the text of
// a word processor's coloured cells stays legible on the LEDs, and a cell's
// text ends where the program ended it.
#include "tests/support/FramesFixture.h"

#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichPanel.h"
#include "frames/text/TNTextParams.h"

#include "display/render/NDispData.h"
#include "display/render/RichPages.h"
#include "display/richtext/RichContent.h"
#include "tests/display/render/FrameView.h"
#include "tests/support/SourceTree.h"
#include "tests/support/TestFiles.h"

#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <vector>

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 32;

class PastedIntoRegion : public framestest::ClipboardFramesTest {
protected:
    RichEdit* RegionEditor() { return FrameOf<TNTextParams>(RegionText)->richPanel->rve; }
    static void Paste(QWidget* editor, QMimeData* mime)
    {
        QGuiApplication::clipboard()->setMimeData(mime);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    }
    static QString ClipboardHtml(const QString& name)
    {
        return QString::fromUtf8(
            testsupport::ReadAll(testsupport::SourcePath(QStringLiteral("tests/frames_richtext/clipboard/") + name)));
    }
    static void PasteHtml(QWidget* editor, const QString& html)
    {
        auto* mime = new QMimeData;
        mime->setHtml(html);
        Paste(editor, mime);
    }
    // The screen saved, closed and opened again.
    NFile* Reopened(NFile* screen)
    {
        const QString path = screen->document->dir + screen->document->fileName;
        control->CloseFile(control->IndexOfFile(screen));
        return control->OpenFile(path);
    }
    // The frames the panel shows of the region's stored content.
    static QByteArray Rendered(const NkqRegion& stored, int* frames, QSize size = {kWidth, kHeight},
                               bool twoColor = false)
    {
        display::NDispData render;
        const display::RenderRegion rect{0, 0, size.width(), size.height(), 0, 0, twoColor};
        *frames = render.RenderText(stored.content, &rect);
        return render.OutStream().Bytes();
    }
};

}  // namespace

// A picture taller than the region, pasted in front of a line of text that
// it pushes onto the next line: the panel pages through it, and the message counts the pages that show it. A
// picture with nothing after it is one page cut at its foot, as said before.
TEST_F(PastedIntoRegion, APictureTallerThanTheRegionIsSaidAsThePanelPagesIt)
{
    const struct Case {
        const char* what;
        QSize picture;
        bool textAfter;
        const char* key;
    } cases[] = {
        {"taller, text after", {120, 200}, true, "PictureTallerPagedThrough"},
        {"wider and taller, text after", {400, 300}, true, "PictureLargerPagedThrough"},
        {"taller, alone", {120, 200}, false, "PictureTallerThanRegion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NRegion* region = NewRegion(NewScreen(kWidth, kHeight), RegionText);
        RichEdit* editor = RegionEditor();
        if (c.textAfter) {
            QTest::keyClicks(editor, QStringLiteral("next"));
            QTest::keyClick(editor, Qt::Key_Home);
        }
        QImage image(c.picture, QImage::Format_RGB32);
        image.fill(Qt::red);
        auto* mime = new QMimeData;
        mime->setImageData(image);
        messages.clear();
        Paste(editor, mime);
        Pump();

        int frames = 0;
        const QByteArray bytes = Rendered(*region->document, &frames);
        const FrameView v{bytes, kWidth, kHeight, false};
        ASSERT_EQ(v.Frames(), frames);
        // Column 110 is lit by the picture only: the text is far narrower.
        int showing = 0;
        for (int f = 0; f < frames; ++f)
            for (int y = 0; y < kHeight; ++y)
                if (v.Lit(f, 110, y)) {
                    ++showing;
                    break;
                }
        if (c.textAfter) {
            EXPECT_GT(showing, 1);
        }
        QString expected = language->GetParam(QString::fromLatin1(c.key))
                               .arg(c.picture.width())
                               .arg(c.picture.height())
                               .arg(kWidth)
                               .arg(kHeight);
        if (c.textAfter)
            expected = expected.arg(showing);
        EXPECT_EQ(messages.join(QLatin1Char('\n')).toStdString(), expected.toStdString());
    }
}

// The cells of a table a word processor copied end where their text ends,
// in the project saved and opened again: its markup's line breaks between
// a cell's paragraph and the cell's end are no space. A centred header
// cell is drawn where the same header without those breaks is drawn.
TEST_F(PastedIntoRegion, CellsEndWhereTheirTextEnds)
{
    NFile* screen = NewScreen(kWidth, kHeight);
    NewRegion(screen, RegionText);
    PasteHtml(RegionEditor(), ClipboardHtml(QStringLiteral("office-notices.html")));
    Pump();
    // What the user does next: a word after the table.
    QTest::keyClick(RegionEditor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(RegionEditor(), QStringLiteral("x"));
    Pump();
    NFile* again = Reopened(screen);
    ASSERT_NE(again, nullptr);
    QTextDocument stored;
    ASSERT_TRUE(richtext::Read(again->programs.at(0)->regions.at(0)->document->content.Bytes(), stored));
    std::vector<QString> cells;
    for (QTextFrame* frame : stored.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            for (int c = 0; c < table->columns(); ++c) {
                QTextCursor text = table->cellAt(0, c).firstCursorPosition();
                text.setPosition(table->cellAt(0, c).lastPosition(), QTextCursor::KeepAnchor);
                cells.push_back(text.selectedText());
            }
    EXPECT_EQ(cells, (std::vector<QString>{QStringLiteral("no service"), QStringLiteral("delays"),
                                           QStringLiteral("on time")}));
    control->CloseFile(control->IndexOfFile(again));

    // A header centred in a cell as wide as the region.
    const QString header = QStringLiteral(
        "<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\"><tr><th width=\"100%\">"
        "<p align=\"center\">Line</p>%1</th></tr></table>");
    std::vector<QByteArray> shown;
    for (const QString& between : {QStringLiteral("\n\t\t"), QString()}) {
        NRegion* region = NewRegion(NewScreen(kWidth, kHeight), RegionText);
        PasteHtml(RegionEditor(), header.arg(between));
        Pump();
        int frames = 0;
        shown.push_back(Rendered(*region->document, &frames));
        ASSERT_EQ(frames, 1);
        const FrameView v{shown.back(), kWidth, kHeight, false};
        ASSERT_FALSE(v.FrameDark(0));
    }
    EXPECT_TRUE(shown[0] == shown[1]) << "the header written with line breaks before its cell's end is drawn elsewhere";
}

// A word processor's table of coloured cells whose text has no colour of its
// own (it drew it dark on a light cell): pasted into a region typing in the
// colour of one of the cells, then saved and opened again, every cell's text
// stands out from its cell on the panel, on a screen of one colour and on
// one of two, and no message calls that text unlit.
TEST_F(PastedIntoRegion, TextWithoutItsOwnColourStandsOutFromItsCell)
{
    const QSize size(256, 96);
    for (const bool twoColor : {false, true}) {
        SCOPED_TRACE(twoColor ? "two colours" : "one colour");
        NFile* screen = NewScreen(std::uint32_t(size.width()), std::uint32_t(size.height()));
        screen->document->color = twoColor ? 1 : 0;
        NewRegion(screen, RegionText);
        RichEdit* editor = RegionEditor();
        // Typing in green, the colour of the "on time" cell; on a screen of
        // one colour green lights nothing, as the green cell does not.
        QTextCharFormat green;
        green.setForeground(QColor(0, 255, 0));
        editor->mergeCurrentCharFormat(green);
        messages.clear();
        PasteHtml(editor, ClipboardHtml(QStringLiteral("office-notices.html")));
        Pump();
        // Only the blue heading is said to light no LED.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("7 characters came in a colour"))) << messages[0].toStdString();
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("x"));
        Pump();

        NFile* again = Reopened(screen);
        ASSERT_NE(again, nullptr);
        const NkqRegion& stored = *again->programs.at(0)->regions.at(0)->document;
        int frames = 0;
        const QByteArray bytes = Rendered(stored, &frames, size, twoColor);
        ASSERT_EQ(frames, 1);
        const FrameView v{bytes, size.width(), size.height(), twoColor};

        // Where the panel lays each cell's text out.
        display::RichPages pages(stored.content.Bytes(), size.width());
        QTextDocument& laid = pages.Document();
        QTextTable* table = nullptr;
        for (QTextFrame* frame : laid.rootFrame()->childFrames())
            if (auto* t = qobject_cast<QTextTable*>(frame))
                table = t;
        ASSERT_NE(table, nullptr);
        // The first cell's text is white of its own; the others have none.
        for (int c = 1; c < table->columns(); ++c) {
            const QTextBlock block = laid.findBlock(table->cellAt(0, c).firstPosition());
            SCOPED_TRACE(block.text().toStdString());
            const QRect text = laid.documentLayout()->blockBoundingRect(block).toAlignedRect() & QRect({0, 0}, size);
            ASSERT_FALSE(text.isEmpty());
            // Some of the text's LEDs differ from the cell's around it.
            const auto leds = [&](int x, int y) {
                return std::pair(v.Lit(0, x, y, 0), twoColor && v.Lit(0, x, y, 1));
            };
            bool stands = false;
            for (int y = text.top(); y <= text.bottom() && !stands; ++y)
                for (int x = text.left(); x <= text.right() && !stands; ++x)
                    stands = leds(x, y) != leds(text.left(), text.top());
            EXPECT_TRUE(stands) << "the text is the colour of its cell";
        }
        control->CloseFile(control->IndexOfFile(again));
    }
}
