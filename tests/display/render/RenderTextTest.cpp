/*
 * Tests the rendering of rich text content onto LED frames by NDispData::RenderText, and the
 * RichPages layout that the frame counts are checked against. Each test builds content with Text
 * or Block (or a QTextDocument written through richtext::Write), renders it into a region made by
 * Region, and reads the resulting bytes from OutStream through FrameView, one frame after another.
 * The checks cover frame counts and byte sizes, padding to a multiple of 8 columns, page breaks
 * and vertical alignment, the moving effects that cut one long strip into region-sized frames,
 * degenerate regions and content, settings read at each render, serialisation through Lock, and
 * windowed renders that reuse the previous layout.
 */
#include "display/render/NDispData.h"
#include "display/render/RichPages.h"
#include "display/richtext/RichContent.h"

#include "tests/display/render/FrameView.h"

#include <QPainter>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>
#include <thread>

using display::NDispData;
using display::RenderRegion;
using display::RichPages;

namespace {

// Plain text becomes rich content in DejaVu Sans at px pixels in colour rgb, red at 12 px by
// default; each "\n" starts a new line, which the paging tests count as one line per page.
QByteArray Text(const QString& s, int px = 12, unsigned rgb = 0xFF0000)
{
    return richtext::FromPlainText(s, QStringLiteral("DejaVu Sans"), px, rgb);
}

// One run with a red background: every pixel of the line box lights.
QByteArray Block(const QString& s, int px)
{
    QTextDocument doc;
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("DejaVu Sans")});
    f.setProperty(QTextFormat::FontPixelSize, px);
    f.setForeground(QColor(255, 0, 0));
    // The background matches the foreground, so the lit area of the text is solid rather than the
    // gaps between glyph strokes; the column tests below depend on this and expect an unbroken lit
    // band.
    f.setBackground(QColor(255, 0, 0));
    QTextCursor(&doc).insertText(s, f);
    return richtext::Write(doc);
}

// Region takes effect before valign, but the aggregate receives them in the order valign, effect;
// y is always 0. Keep this order when adding arguments, or alignment and effect get swapped
// without any error.
RenderRegion Region(int x, int w, int h, int effect = 0, int valign = 0, bool two = false)
{
    return RenderRegion{x, 0, w, h, valign, effect, two};
}

}  // namespace

// At one bit per LED a 64 x 16 frame is 64 * 16 / 8 = 128 bytes; the two-colour region doubles
// this to 256.
TEST(RenderText, ShortTextIsOneFrameOfTheRegionSize)
{
    for (bool two : {false, true}) {
        NDispData d;
        const RenderRegion r = Region(0, 64, 16, 0, 0, two);
        EXPECT_EQ(d.RenderText(Text(QStringLiteral("Hi")), &r), 1);
        EXPECT_EQ(d.OutStream().Size(), two ? 256 : 128);
        const FrameView v{d.OutStream().Bytes(), 64, 16, two};
        EXPECT_FALSE(v.FrameDark(0));
        // The fourth argument of Lit selects colour plane 1; pure red text must leave every LED of
        // that plane dark.
        if (two) {  // red text lights no green LED
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 64; ++x)
                    ASSERT_FALSE(v.Lit(0, x, y, 1));
        }
    }
}

// Alignment 0 is compared with 1 and 2: the test expects 1 to move the content down the most and 2
// to move it half as far, so 1 acts as bottom and 2 as centre.
TEST(RenderText, EachPageAlignsByItsOwnContentHeight)
{
    const QByteArray three = Text(QStringLiteral("H\nH\nH"));
    int first[3] = {};
    for (int align : {0, 1, 2}) {
        NDispData d;
        const RenderRegion r = Region(0, 32, 16, 0, align);
        // With one 12-pixel line per 16-row page, three lines give three pages, and every page
        // must place its line at the same row as page 0.
        ASSERT_EQ(d.RenderText(three, &r), 3) << "one 12-pixel line per 16-row page";
        const FrameView v{d.OutStream().Bytes(), 32, 16, false};
        first[align] = v.FirstLitRow(0);
        for (int p = 1; p < 3; ++p)
            EXPECT_EQ(v.FirstLitRow(p), first[align]) << "page " << p << " align " << align;
    }
    const int bottomShift = first[1] - first[0];
    EXPECT_GT(bottomShift, 0);
    // The centre shift is half the bottom shift under integer division: a bottom shift of 4 rows
    // expects the centred content 2 rows below the top-aligned content.
    EXPECT_EQ(first[2] - first[0], bottomShift / 2);

    // Two lines on the first page, one on the last: bottom alignment puts
    // the short last page's line where the first page's second line is.
    NDispData d;
    // A 32-row page holds two 12-pixel lines, so three lines give 2 pages and the second page
    // holds a single line.
    const RenderRegion r = Region(0, 32, 32, 0, 1);
    ASSERT_EQ(d.RenderText(three, &r), 2);
    const FrameView v{d.OutStream().Bytes(), 32, 32, false};
    // Under bottom alignment the last lit row of both pages is the same, so the single line of
    // page 1 starts lower than the first line of page 0.
    EXPECT_EQ(v.LastLitRow(1), v.LastLitRow(0));
    EXPECT_GT(v.FirstLitRow(1), v.FirstLitRow(0));
}

// Lines set closer than their height overlap in the editor; on the LEDs the
// pages still break between them, so no line is cut off below the first page.
TEST(RenderText, LinesSetCloserThanTheirHeightAllLight)
{
    // Proportional line heights of 50 and 80 percent set each line closer than its own 12-pixel
    // height.
    for (int spacing : {50, 80}) {
        SCOPED_TRACE(spacing);
        QTextDocument doc;
        QTextCharFormat f;
        f.setFontFamilies({QStringLiteral("DejaVu Sans")});
        f.setProperty(QTextFormat::FontPixelSize, 12);
        f.setForeground(QColor(255, 0, 0));
        f.setBackground(QColor(255, 0, 0)); // the whole line box lights
        QTextBlockFormat bf;
        bf.setLineHeight(spacing, QTextBlockFormat::ProportionalHeight);
        QTextCursor c(&doc);
        c.setBlockFormat(bf);
        c.insertText(QStringLiteral("H"), f);
        for (int i = 0; i < 5; ++i) {
            c.insertBlock(bf);
            c.insertText(QStringLiteral("H"), f);
        }
        const QByteArray content = richtext::Write(doc);

        // Counts the lit rows in column 2, a column inside the text's lit line box, so each line
        // contributes its full box height.
        auto litRows = [](const FrameView& v, int frame) {
            int n = 0;
            for (int y = 0; y < v.h; ++y)
                n += v.Lit(frame, 2, y) ? 1 : 0;
            return n;
        };
        NDispData tall;
        const RenderRegion whole = Region(0, 32, 128);
        ASSERT_EQ(tall.RenderText(content, &whole), 1);
        const int all = litRows(FrameView{tall.OutStream().Bytes(), 32, 128, false}, 0);
        // In one 128-row frame nothing is paged, so this gives the reference count, and it must
        // exceed 32 rows for the lines to reach beyond the first 16-row page.
        ASSERT_GT(all, 32) << "the lines do not reach below a 16-row page";

        NDispData paged;
        const RenderRegion r = Region(0, 32, 16);
        const int frames = paged.RenderText(content, &r);
        const FrameView v{paged.OutStream().Bytes(), 32, 16, false};
        int shown = 0;
        for (int p = 0; p < frames; ++p) {
            EXPECT_FALSE(v.FrameDark(p)) << "page " << p;
            shown += litRows(v, p);
        }
        // The sum over all pages may differ from the reference by at most one row per frame in
        // either direction; a larger shortfall means lines were dropped at page breaks, a larger
        // excess means lines were repeated.
        EXPECT_GE(shown, all - frames) << "lines were dropped";
        EXPECT_LE(shown, all + frames) << "lines shown twice";
    }
}

TEST(RenderText, ContentStandsAtXModEightWithDarkPadding)
{
    struct Case { int x, w, fw; };
    // Padded width: x = 5, w = 40 leaves 5 dark columns on the left, and 5 + 40 = 45 rounds up to
    // 48; x = 13, w = 20 gives 5 + 20 = 25, rounded up to 32; x = 16, w = 24 has no left padding
    // and stays 24.
    for (const Case c : {Case{5, 40, 48}, Case{13, 20, 32}, Case{16, 24, 24}}) {
        NDispData d;
        const RenderRegion r = Region(c.x, c.w, 16);
        ASSERT_GE(d.RenderText(Block(QStringLiteral("MMMMMMMMMMMMMMMMMMMM"), 12), &r), 1);
        ASSERT_EQ(d.PaddedWidth(), c.fw);
        const FrameView v{d.OutStream().Bytes(), c.fw, 16, false};
        // The region starts at column x % 8 inside the padded frame; the columns before it and
        // after left + w must stay dark.
        const int left = c.x % 8;
        for (int x = 0; x < left; ++x)
            EXPECT_TRUE(v.ColumnDark(0, x)) << "x=" << c.x << " col " << x;
        EXPECT_FALSE(v.ColumnDark(0, left));
        for (int x = left + c.w; x < c.fw; ++x)
            EXPECT_TRUE(v.ColumnDark(0, x)) << "x=" << c.x << " col " << x;
    }
}

TEST(RenderText, HorizontalMoveCutsTheLineIntoRegionWidths)
{
    const QByteArray line = Block(QStringLiteral("A line of text well wider than the region"), 12);
    // The width the line takes when nothing wraps it; the strip of the moving effects is this
    // wide.
    const int natural = RichPages(line, 0).NaturalWidth();
    const int W = 64;
    for (int effect : {202, 203}) {
        NDispData d;
        const RenderRegion r = Region(3, W, 16, effect);
        const int frames = d.RenderText(line, &r);
        // One frame per region width, rounded up: a natural width of 300 at W = 64 gives (300 +
        // 63) / 64 = 5 frames.
        ASSERT_EQ(frames, (natural + W - 1) / W);
        ASSERT_GE(frames, 3);
        // Frame width 72 comes from x % 8 = 3 plus 64 = 67, rounded up to a multiple of 8.
        const FrameView v{d.OutStream().Bytes(), 72, 16, false};
        ASSERT_EQ(v.Frames(), frames);
        // Joined end to end, the frames show one unbroken lit band from the
        // strip's left edge to the end of the text, and dark after it.
        for (int k = 0; k < frames; ++k)
            for (int c = 0; c < W; ++c) {
                // Column c of frame k shows column k * W + c of the strip, so the lit band must
                // end exactly at the natural width.
                const int strip = k * W + c;
                EXPECT_EQ(!v.ColumnDark(k, 3 + c), strip < natural) << "strip column " << strip;
            }
        // Columns 0 to 2 are the left padding and 67 to 71 the right padding; both stay dark in
        // every frame.
        for (int k = 0; k < frames; ++k)
            for (int x : {0, 1, 2, 67, 68, 71})
                EXPECT_TRUE(v.ColumnDark(k, x));
    }
}

// A moving text whose paragraphs fit the region's height keeps them stacked;
// one whose paragraphs do not fit shows them on one line, a space between
// them: no paragraph is dropped and the strip holds no dark stretch.
TEST(RenderText, HorizontalMoveStacksParagraphsThatFitElseJoinsThem)
{
    const QString longLine = QStringLiteral("x").repeated(200);
    const int W = 64;

    // "Hi" above a long line in a 16-row region: only one line fits.
    NDispData joined;
    const RenderRegion low = Region(0, W, 16, 202);
    const int frames = joined.RenderText(Text(QStringLiteral("Hi\n") + longLine), &low);
    const QByteArray shown = joined.OutStream().Bytes();
    NDispData single;
    // Two lines that do not fit the 16-row height must give the same bytes as the same text typed
    // on one line with a space between the lines.
    ASSERT_EQ(single.RenderText(Text(QStringLiteral("Hi ") + longLine), &low), frames);
    EXPECT_TRUE(shown == single.OutStream().Bytes()) << "not the frames of the text typed on one line";
    const FrameView j{shown, W, 16, false};
    for (int k = 0; k < frames; ++k)
        EXPECT_FALSE(j.FrameDark(k)) << "frame " << k << " of " << frames;

    // In a 32-row region both lines fit: stacked, the strip as wide as the long line.
    const QByteArray stacked = Text(QStringLiteral("Hi\n") + longLine.left(30));
    // In the 32-row region both lines are stacked, so the strip is as wide as the longer line,
    // here the one of 30 characters.
    const int natural = RichPages(stacked, 0).NaturalWidth();
    NDispData tall;
    const RenderRegion high = Region(0, W, 32, 203);
    ASSERT_EQ(tall.RenderText(stacked, &high), (natural + W - 1) / W);
    const FrameView t{tall.OutStream().Bytes(), W, 32, false};
    // Rows 14 and 16 separate the two lines of the stacked strip: the first line is lit near the
    // top, the second below row 16.
    EXPECT_LT(t.FirstLitRow(0), 14) << "Hi on the first line";
    EXPECT_GT(t.LastLitRow(0), 16) << "the second line below it";
}

// A line break inside a paragraph and the cells of a table make lines just as
// paragraphs do; they join the same way, and pictures come along.
TEST(RenderText, HorizontalMoveJoinsLineBreaksTableCellsAndPictures)
{
    using Fill = std::function<void(QTextDocument&, QTextCursor&, const QTextCharFormat&)>;
    // Builds a document holding a 6 x 6 red image resource named "dot", sets the block format to
    // red 12-pixel text, and lets fill add the content before writing it as rich content.
    auto rich = [](const Fill& fill) {
        QTextDocument doc;
        QImage dot(6, 6, QImage::Format_RGB32);
        dot.fill(Qt::red);
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("dot")), dot);
        QTextCharFormat f;
        f.setFontFamilies({QStringLiteral("DejaVu Sans")});
        f.setProperty(QTextFormat::FontPixelSize, 12);
        f.setForeground(QColor(255, 0, 0));
        QTextCursor c(&doc);
        c.setBlockCharFormat(f);
        fill(doc, c, f);
        return richtext::Write(doc);
    };
    // The picture merges the text format, so its surroundings are formatted like the text around
    // it.
    auto picture = [](QTextCursor& c, const QTextCharFormat& f) {
        QTextImageFormat img;
        img.merge(f);
        img.setName(QStringLiteral("dot"));
        c.insertImage(img);
    };
    const QString tail = QStringLiteral("x").repeated(40);
    // The reference: "Hi", the picture and the tail typed on one line, with the space that the
    // join puts between lines.
    const QByteArray typed = rich([&](QTextDocument&, QTextCursor& c, const QTextCharFormat& f) {
        c.insertText(QStringLiteral("Hi "), f);
        picture(c, f);
        c.insertText(tail, f);
    });
    struct Case {
        const char* name;
        QByteArray content;
    };
    const Case cases[] = {
        {"line break", rich([&](QTextDocument&, QTextCursor& c, const QTextCharFormat& f) {
             c.insertText(QStringLiteral("Hi") + QChar(QChar::LineSeparator), f);
             picture(c, f);
             c.insertText(tail, f);
         })},
        {"table cells", rich([&](QTextDocument&, QTextCursor& c, const QTextCharFormat& f) {
             QTextTable* t = c.insertTable(2, 1);
             QTextCursor first = t->cellAt(0, 0).firstCursorPosition();
             first.insertText(QStringLiteral("Hi"), f);
             QTextCursor second = t->cellAt(1, 0).firstCursorPosition();
             picture(second, f);
             second.insertText(tail, f);
         })},
    };
    const RenderRegion r = Region(0, 64, 16, 202);
    NDispData reference;
    // Each case must give this frame count and the same bytes, byte for byte.
    const int frames = reference.RenderText(typed, &r);
    for (const Case& c : cases) {
        NDispData d;
        EXPECT_EQ(d.RenderText(c.content, &r), frames) << c.name;
        EXPECT_TRUE(d.OutStream().Bytes() == reference.OutStream().Bytes()) << c.name;
    }
}

TEST(RenderText, VerticalMoveCutsTheStripIntoRegionHeights)
{
    const QByteArray text = Text(QStringLiteral("one\ntwo\nthree\nfour\nfive"));
    // Content height laid out at width 48; the assertion that follows makes sure the last frame is
    // only partly filled.
    const int height = RichPages(text, 48).ContentHeight();
    const int H = 16;
    ASSERT_NE(height % H, 0);
    NDispData d;
    const RenderRegion r = Region(0, 48, H, 204);
    const int frames = d.RenderText(text, &r);
    // One frame per region height, rounded up: a content height of 70 at H = 16 gives 5 frames,
    // the last one lit at most in its first 70 % 16 = 6 rows.
    EXPECT_EQ(frames, (height + H - 1) / H);
    const QByteArray top = d.OutStream().Bytes();
    const FrameView v{top, 48, H, false};
    EXPECT_EQ(v.Frames(), frames);
    EXPECT_FALSE(v.FrameDark(0));
    // The strip's tail past the content is dark.
    EXPECT_LT(v.LastLitRow(frames - 1), height % H);

    // Centred in the strip: the dark rows are shared above and below.
    const RenderRegion mid = Region(0, 48, H, 205, 2);
    // Effect 205 with alignment 2 keeps the frame count but centres the content in the strip, so
    // the first lit row moves down.
    ASSERT_EQ(d.RenderText(text, &mid), frames);
    const FrameView m{d.OutStream().Bytes(), 48, H, false};
    EXPECT_GT(m.FirstLitRow(0), v.FirstLitRow(0));
}

TEST(RenderText, TinyRegionGivesDarkFramesNotGarbage)
{
    NDispData d;
    // A previous render leaves lit frames behind in the renderer's buffers.
    const RenderRegion big = Region(0, 64, 16);
    // Lit frames from a normal render stay in the buffers and would show up if a later render
    // reused them.
    d.RenderText(Block(QStringLiteral("MMMMMMMMMM"), 12), &big);
    // Heights of 4, 1, 7 and 5 rows are all smaller than a 12-pixel line, for still and moving
    // effects alike; each must still give at least one frame, and every byte must be zero.
    for (const RenderRegion r : {Region(0, 16, 4), Region(3, 60, 1), Region(0, 64, 7, 202), Region(0, 16, 5, 204)}) {
        const int frames = d.RenderText(Block(QStringLiteral("MMMMMMMMMM"), 12), &r);
        EXPECT_GE(frames, 1);
        // The output holds exactly frames * FrameSize bytes, with nothing left over from the
        // earlier render.
        EXPECT_EQ(d.OutStream().Size(), frames * d.FrameSize());
        for (char b : d.OutStream().Bytes())
            ASSERT_EQ(b, 0);
    }
    // A zero-width region gives no frames and an empty stream.
    const RenderRegion empty = Region(0, 0, 16);
    EXPECT_EQ(d.RenderText(Text(QStringLiteral("x")), &empty), 0);
    EXPECT_EQ(d.OutStream().Size(), 0);
}

TEST(RenderText, EmptyAndForeignContent)
{
    NDispData d;
    const RenderRegion r = Region(0, 32, 16);
    // Empty content still gives one dark frame: 32 * 16 / 8 = 64 bytes.
    EXPECT_EQ(d.RenderText(QByteArray(), &r), 1);
    EXPECT_EQ(d.OutStream().Size(), 64);
    // Bytes that are not rich content are refused with a RenderError, not drawn as text.
    EXPECT_THROW(d.RenderText(QByteArray("\x01\x02 old binary page", 18), &r), display::RenderError);
}

TEST(RenderText, SettingsAreReadAtEachRender)
{
    display::ConversionSettings s;
    // The settings provider captures s by reference and is called at each render, so a change to s
    // between renders takes effect without a new NDispData.
    NDispData d([&s] { return s; });
    const RenderRegion r = Region(0, 32, 16);
    const QByteArray red = Block(QStringLiteral("MM"), 12);
    d.RenderText(red, &r);
    const QByteArray lit = d.OutStream().Bytes();
    // The first render must light LEDs; otherwise the all-dark result after the filter would prove
    // nothing.
    EXPECT_NE(lit, QByteArray(64, 0));
    s.textFilterColor = 0x0000FF;  // filter out exactly the text's red
    d.RenderText(red, &r);
    // With the filter colour set, the same content gives 64 zero bytes.
    EXPECT_EQ(d.OutStream().Bytes(), QByteArray(64, 0));
}

TEST(RenderText, RendersFromTwoThreadsAreSerialised)
{
    NDispData d;
    const QByteArray a = Text(QStringLiteral("first region\nwith two pages"));
    const QByteArray b = Block(QStringLiteral("second, moving"), 12);
    const RenderRegion ra = Region(5, 40, 16);
    const RenderRegion rb = Region(0, 32, 16, 202, 0, true);
    // The expected bytes for each region are rendered one after the other, before any thread
    // starts.
    d.RenderText(a, &ra);
    const QByteArray wantA = d.OutStream().Bytes();
    d.RenderText(b, &rb);
    const QByteArray wantB = d.OutStream().Bytes();

    auto worker = [&d](const QByteArray& content, const RenderRegion& r, const QByteArray& want, int* bad) {
        for (int i = 0; i < 15; ++i) {
            // The lock is held across both the render and the read of OutStream, so the other
            // thread cannot replace the output between them.
            auto lock = d.Lock();
            d.RenderText(content, &r);
            if (d.OutStream().Bytes() != want)
                ++*bad;
        }
    };
    int badA = 0, badB = 0;
    // std::cref passes references into the thread; both workers share the same NDispData d.
    std::thread t1(worker, std::cref(a), std::cref(ra), std::cref(wantA), &badA);
    std::thread t2(worker, std::cref(b), std::cref(rb), std::cref(wantB), &badB);
    t1.join();
    t2.join();
    EXPECT_EQ(badA, 0);
    EXPECT_EQ(badB, 0);
}

TEST(RenderText, GlyphsAreDrawnWithoutAntialiasing)
{
    // Soft glyph edges would cross the low text threshold and widen every
    // stroke: the drawn page holds only the text colour and black.
    for (const char* family : {"Arial", "SimSun", "DejaVu Sans"}) {
        const QByteArray content = richtext::FromPlainText(QString::fromUtf8("Agy 8 \xE4\xB8\xAD\xE6\x96\x87"),
                                                           QString::fromLatin1(family), 16, 0xFF0000);
        RichPages pages(content, 128);
        QImage img(128, 32, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        // The first page of a pagination at height 32 is drawn onto a black image with a plain
        // QPainter, the same drawing the LED frames come from.
        pages.DrawPage(p, 0, 0, pages.Paginate(32).front());
        p.end();
        int lit = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y) & 0xFFFFFF;
                // Each pixel must be either black or exactly the text red; any blended edge colour
                // fails for that family.
                ASSERT_TRUE(c == 0 || c == 0xFF0000) << family << " pixel " << std::hex << c;
                lit += c != 0;
            }
        // At least 21 lit pixels, so a page that draws nothing does not pass.
        EXPECT_GT(lit, 20) << family;
    }
}

TEST(RenderText, OversizedRegionFailsWithAnError)
{
    // A hand-edited project can carry any size; the render reports it
    // instead of writing through a missing image.
    NDispData d;
    // A region of 2^30 x 2^20 pixels must raise a RenderError and leave the stream empty.
    const RenderRegion huge = Region(0, 1 << 30, 1 << 20);
    EXPECT_THROW(d.RenderText(Text(QStringLiteral("x")), &huge), display::RenderError);
    EXPECT_EQ(d.OutStream().Size(), 0);
    const QImage img(8, 8, QImage::Format_RGB32);
    // RenderPicture is given no region here, so the huge region stays in effect, and it too must
    // throw and write nothing.
    EXPECT_THROW(d.RenderPicture(QString(), &img), display::RenderError);
    EXPECT_EQ(d.OutStream().Size(), 0);
}

// A text rendered after each edit from the layout of the render before
// (what the panel's worker does after each pause in typing) gives the
// frames a render afresh gives, whichever paragraphs the edit changed: the
// first, one in the middle, several, all; paragraphs split, joined,
// emptied, taller or shorter; a picture; a table (laid out afresh).
TEST(RenderText, ALayoutFollowedThroughEditsGivesTheFramesOfOneMadeAfresh)
{
    // Forty paragraphs in red 12-pixel text; those with p % 9 == 4 (4, 13, 22, 31) stay empty.
    QTextDocument doc;
    {
        QTextCursor c(&doc);
        QTextCharFormat f;
        f.setFontFamilies({QStringLiteral("DejaVu Sans")});
        f.setProperty(QTextFormat::FontPixelSize, 12);
        f.setForeground(QColor(255, 0, 0));
        for (int p = 0; p < 40; ++p) {
            if (p > 0)
                c.insertBlock(QTextBlockFormat(), f);
            else
                c.setBlockCharFormat(f);
            if (p % 9 != 4)  // some paragraphs empty
                c.insertText(QStringLiteral("Paragraph %1 of a text typed into a region").arg(p), f);
        }
    }
    const auto block = [&](int n) { return doc.findBlockByNumber(n); };
    const auto cursorAt = [&](int n, int offset) {
        QTextCursor c(&doc);
        c.setPosition(block(n).position() + offset);
        return c;
    };
    // `followed`: the layout before is kept and changed, not made afresh.
    struct Edit {
        const char* what;
        std::function<void()> apply;
        // followed defaults to true; only the table edits below expect the layout to be made
        // afresh.
        bool followed = true;
    };
    const std::vector<Edit> edits{
        {"a letter in the middle", [&] { cursorAt(20, 5).insertText(QStringLiteral("x")); }},
        {"a letter in the first paragraph", [&] { cursorAt(0, 0).insertText(QStringLiteral("Hello ")); }},
        {"a paragraph split", [&] { cursorAt(10, 9).insertBlock(); }},
        {"two paragraphs joined", [&] { cursorAt(15, 0).deletePreviousChar(); }},
        {"a paragraph emptied",
         [&] {
             QTextCursor c = cursorAt(7, 0);
             c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
             c.removeSelectedText();
         }},
        {"a run made tall",
         [&] {
             QTextCursor c = cursorAt(12, 2);
             c.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
             QTextCharFormat f;
             f.setProperty(QTextFormat::FontPixelSize, 30);
             f.setFontWeight(QFont::Bold);
             c.mergeCharFormat(f);
         }},
        {"a line height", [&] {
             QTextBlockFormat f;
             f.setLineHeight(200, QTextBlockFormat::ProportionalHeight);
             cursorAt(25, 0).mergeBlockFormat(f);
         }},
        {"a centred paragraph", [&] {
             QTextBlockFormat f;
             f.setAlignment(Qt::AlignHCenter);
             cursorAt(30, 0).mergeBlockFormat(f);
         }},
        {"a picture", [&] {
             QImage picture(40, 20, QImage::Format_RGB32);
             picture.fill(Qt::green);
             doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("p1")), picture);
             QTextImageFormat f;
             f.setName(QStringLiteral("p1"));
             cursorAt(18, 3).insertImage(f);
         }},
        {"paragraphs across two blocks deleted",
         [&] {
             QTextCursor c = cursorAt(5, 3);
             c.setPosition(block(8).position() + 2, QTextCursor::KeepAnchor);
             c.removeSelectedText();
         }},
        {"the first paragraph deleted",
         [&] {
             QTextCursor c = cursorAt(0, 0);
             c.setPosition(block(1).position(), QTextCursor::KeepAnchor);
             c.removeSelectedText();
         }},
        {"paragraphs added at the end",
         [&] {
             QTextCursor c(&doc);
             c.movePosition(QTextCursor::End);
             c.insertText(QStringLiteral("\nOne more\nAnd another at the end"));
         }},
        {"a table", [&] { cursorAt(3, 0).insertTable(2, 2); }, false},
        {"a letter beside the table", [&] { cursorAt(2, 1).insertText(QStringLiteral("y")); }, false},
        {"the table taken back", [&] { doc.undo(); doc.undo(); }, false},
        {"every paragraph another", [&] {
             doc.setPlainText(QStringLiteral("A new text\nwith its own\nthree paragraphs"));
         }},
    };

    NDispData fresh;
    NDispData windowed;
    // One layout shared by every windowed render, across edits and across both regions;
    // RenderTextWindow either keeps it or replaces it.
    std::unique_ptr<RichPages> layout;
    for (const RenderRegion& region : {Region(0, 64, 16), Region(3, 48, 32, 0, 2)}) {
        // Reset for each region, because the first render at a new width has no layout before it
        // at that width to compare with.
        bool laidOut = false;  // at this region's width
        for (const Edit& edit : edits) {
            SCOPED_TRACE(edit.what);
            // The edits change the same document one after another, so each starts from the text
            // the earlier ones left.
            edit.apply();
            const QByteArray content = richtext::Write(doc);
            // A full render from scratch gives the reference frames and the total count.
            const int total = fresh.RenderText(content, &region);
            const QByteArray all = fresh.OutStream().Bytes();
            const RichPages* before = layout.get();
            // Each window asks for 4 frames at position shown (0, 5 and -1); held reports which
            // frames were actually kept.
            for (int shown : {0, 5, -1}) {
                const NDispData::FramesHeld held =
                    windowed.RenderTextWindow(content, region, {shown, 4}, layout);
                ASSERT_TRUE(layout);
                // After the first render at this width, the first window of a followed edit must
                // keep the same RichPages object, and an edit laid out afresh must replace it.
                if (shown == 0 && laidOut) {
                    EXPECT_EQ(layout.get() == before, edit.followed) << "the layout before was not followed";
                }
                EXPECT_EQ(held.total, total);
                const qsizetype size = windowed.FrameSize();
                // The windowed bytes must equal the slice of the fresh render from held.first *
                // size that is held.held frames long.
                EXPECT_EQ(windowed.OutStream().Bytes(), all.mid(held.first * size, held.held * size))
                    << "frames " << held.first << " .. " << held.first + held.held - 1 << " of " << total;
            }
            laidOut = true;
        }
    }
}
