// What is pasted into a text region, as the panel shows it afterwards: a
// picture taller than the region is said as the panel pages it, the text of
// a word processor's coloured cells stays legible on the LEDs, and a cell's
// text ends where the program ended it.
#include "tests/support/FramesFixture.h"

#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichPanel.h"
#include "frames/text/TNTextParams.h"

#include "display/render/NDispData.h"
#include "display/richtext/RichContent.h"
#include "tests/display/render/FrameView.h"

#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QTextDocument>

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
    // The frames the panel shows of the region's stored content.
    static QByteArray Rendered(const NkqRegion& stored, int* frames)
    {
        display::NDispData render;
        const display::RenderRegion rect{0, 0, kWidth, kHeight, 0, 0, false};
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
