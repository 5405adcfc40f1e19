#include "display/dials/ClockDial.h"

#include "tests/display/dials/DialTestSupport.h"

#include <QStringList>

namespace {

using dialtest::Attrs;
using dialtest::Lit;

// Lit pixels of img as rows of '#' and '.'.
QStringList Art(const QImage& img)
{
    QStringList rows;
    for (int y = 0; y < img.height(); ++y) {
        QString row;
        for (int x = 0; x < img.width(); ++x)
            row += Lit(img, x, y) ? u'#' : u'.';
        rows << row;
    }
    return rows;
}

TEST(DialGeometry, RadiusAndCentreFromTheRegionAndHourMarks)
{
    const struct {
        int w, h, hourRadius, radius, cx, cy;
    } cases[] = {
        {64, 64, 2, 29, 31, 31},
        {64, 48, 1, 22, 31, 23},
        {65, 65, 0, 32, 32, 32},
        {96, 64, 2, 29, 47, 31},
        {8, 8, 10, 0, 3, 3},   // marks wider than the region: no negative radius
    };
    for (const auto& c : cases) {
        const auto g = dials::DialGeometryOf(c.w, c.h, c.hourRadius);
        EXPECT_EQ(g.radius, c.radius) << c.w << "x" << c.h;
        EXPECT_EQ(g.centre, QPoint(c.cx, c.cy)) << c.w << "x" << c.h;
    }
}

TEST(DrawDisc, MidpointDiscsAndClipping)
{
    const struct {
        int radius;
        QStringList art;
    } cases[] = {
        {0, {".....", ".....", "..#..", ".....", "....."}},
        {1, {".....", "..#..", ".###.", "..#..", "....."}},
        {2, {".###.", "#####", "#####", "#####", ".###."}},
    };
    for (const auto& c : cases) {
        QImage img = dials::BlackImage(5, 5);
        dials::DrawDisc(img, 2, 2, Qt::red, c.radius);
        EXPECT_EQ(Art(img), c.art) << c.radius;
    }
    // At a corner only the visible quarter is drawn; a radius far beyond the
    // canvas fills it without working through the whole disc.
    QImage corner = dials::BlackImage(5, 5);
    dials::DrawDisc(corner, 0, 0, Qt::red, 2);
    EXPECT_EQ(Art(corner), (QStringList{"###..", "###..", "##...", ".....", "....."}));
    QImage huge = dials::BlackImage(6, 4);
    dials::DrawDisc(huge, 2, 2, Qt::green, 2000000000);
    EXPECT_EQ(dialtest::LitCount(huge), 24);
}

TEST(FillTriangle, FillsBetweenItsEdges)
{
    QImage img = dials::BlackImage(12, 12);
    dials::FillTriangle(img, {0, 0}, {10, 0}, {0, 10}, Qt::red);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            if (x + y <= 9) {
                EXPECT_TRUE(Lit(img, x, y)) << x << "," << y;
            }
            if (x + y >= 12 || x > 10 || y > 10) {
                EXPECT_FALSE(Lit(img, x, y)) << x << "," << y;
            }
        }
}

// An edge far longer than it is high has a fixed-point slope of 0; such rows
// are interpolated instead of dividing by zero.
TEST(FillTriangle, LongThinTriangleWithZeroSlopeEdges)
{
    QImage img = dials::BlackImage(400, 20);
    dials::FillTriangle(img, {0, 10}, {300, 11}, {0, 12}, Qt::red);
    for (int x = 0; x < 300; ++x)
        EXPECT_TRUE(Lit(img, x, 11)) << x;
    for (int y : {0, 9, 13, 19})
        for (int x = 0; x < 400; ++x)
            ASSERT_FALSE(Lit(img, x, y)) << x << "," << y;
    for (int x = 301; x < 400; ++x)
        ASSERT_FALSE(Lit(img, x, 11)) << x;
}

TEST(DrawHand, LinesPointAtTheValueAndSkipTheHub)
{
    const QPoint centre(31, 31);
    const int R = 29;  // hour hand 17, minute hand 22, second hand 26 long
    const struct {
        const char* what;
        dials::Hand hand;
        QTime time;
        QPoint step;
        int length;
    } cases[] = {
        {"hour at 3", dials::Hand::Hour, QTime(15, 59, 0), {1, 0}, 17},
        {"hour at 12", dials::Hand::Hour, QTime(0, 30, 0), {0, -1}, 17},
        {"minute at 30", dials::Hand::Minute, QTime(7, 30, 0), {0, 1}, 22},
        {"second at 45", dials::Hand::Second, QTime(7, 0, 45), {-1, 0}, 26},
    };
    for (const auto& c : cases) {
        QImage img = dials::BlackImage(64, 64);
        dials::DrawHand(img, centre, Qt::red, c.hand, 0, R, c.time);
        EXPECT_EQ(dialtest::LitCount(img), c.length) << c.what;
        for (int i = 1; i <= c.length; ++i) {
            const QPoint p = centre + c.step * i;
            EXPECT_TRUE(Lit(img, p.x(), p.y())) << c.what << " at " << i;
        }
        EXPECT_FALSE(Lit(img, centre.x(), centre.y())) << c.what;
    }
}

// A wide hand on a large dial pointing at 3 o'clock: its long edges have a
// zero fixed-point slope.
TEST(DrawHand, WideHandOnALargeDialPointingSideways)
{
    QImage img = dials::BlackImage(400, 400);
    const QPoint centre(199, 199);
    dials::DrawHand(img, centre, Qt::green, dials::Hand::Minute, 1, 199, QTime(10, 15, 0));
    const int length = int(0.75f * 199 + 0.5f);
    for (int x = centre.x(); x <= centre.x() + length; ++x)
        EXPECT_TRUE(Lit(img, x, centre.y())) << x;
    EXPECT_FALSE(Lit(img, centre.x() + length + 1, centre.y()));
    EXPECT_FALSE(Lit(img, centre.x() - 2, centre.y()));
}

TEST(DrawClock, MarksWithoutHandsAreTheSameAtAnyTime)
{
    const auto region = dialtest::Region(64, 64, Attrs({{"hourColor", 1}, {"secondColor", 0}}));
    const QImage a = dials::DrawClock(region, false, QTime(1, 2, 3));
    const QImage b = dials::DrawClock(region, false, QTime(17, 40, 0));
    EXPECT_EQ(a, b);
    EXPECT_EQ(dialtest::LitCount(a), 60);
    // R = 31 about (31, 31): the 12 o'clock mark is an hour mark (green), the
    // one after it a minute mark (red).
    EXPECT_EQ(a.pixel(31, 0) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(a.pixel(62, 31) & 0xFFFFFF, 0x00FF00u);
    int green = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            green += (a.pixel(x, y) & 0xFFFFFF) == 0x00FF00u;
    EXPECT_EQ(green, 12);
    EXPECT_FALSE(Lit(a, 31, 31));

    const QImage hands = dials::DrawClock(region, true, QTime(3, 0, 30));
    EXPECT_GT(dialtest::LitCount(hands), 60);
    EXPECT_TRUE(Lit(hands, 40, 31));  // the hour hand towards 3
}

TEST(RenderClock, OneFrameAtThePaddedWidth)
{
    display::NDispData disp;
    auto region = dialtest::Region(20, 16, Attrs({{"HourRadius", 1}}), 13);
    QImage bitmap;
    EXPECT_EQ(dials::RenderClock(disp, region, &bitmap, false), 1);
    EXPECT_EQ(bitmap.size(), QSize(20, 16));
    ASSERT_EQ(disp.OutStream().Size(), 32 * 16 / 8);
    // Columns left of the region's start in its first byte (X mod 8 = 5) stay dark.
    for (int row = 0; row < 16; ++row)
        EXPECT_EQ(disp.OutStream().Data()[row * 4] & 0xF8, 0) << row;
}

}  // namespace
