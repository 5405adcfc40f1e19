#include "editor/core/LedPictures.h"

#include <gtest/gtest.h>

using namespace editor;

namespace {
QRgb Px(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }
QRgb Rgb(const QColor& c) { return c.rgb() & 0xFFFFFF; }
} // namespace

TEST(LedGrid, SizeAndDotPlacementPerZoom)
{
    EXPECT_EQ(GridSize(1, 64, 16), QSize(64, 16));
    EXPECT_EQ(GridSize(2, 64, 16), QSize(129, 33));
    EXPECT_EQ(GridSize(3, 64, 16), QSize(193, 49));

    const QImage z1 = DrawGrid(1, 4, 2);
    EXPECT_EQ(Px(z1, 3, 1), Rgb(kLedOff));

    const QImage z2 = DrawGrid(2, 4, 2);
    EXPECT_EQ(Px(z2, 0, 0), Rgb(kLedBackground));
    EXPECT_EQ(Px(z2, 1, 1), Rgb(kLedOff));
    EXPECT_EQ(Px(z2, 2, 1), Rgb(kLedBackground));
    EXPECT_EQ(Px(z2, 7, 3), Rgb(kLedOff));
    EXPECT_EQ(Px(z2, 8, 4), Rgb(kLedBackground));

    const QImage z3 = DrawGrid(3, 4, 2);
    for (auto [x, y] : {std::pair{1, 1}, {2, 1}, {1, 2}, {2, 2}, {10, 4}, {11, 5}})
        EXPECT_EQ(Px(z3, x, y), Rgb(kLedOff)) << x << "," << y;
    for (auto [x, y] : {std::pair{0, 0}, {3, 1}, {1, 3}, {12, 6}})
        EXPECT_EQ(Px(z3, x, y), Rgb(kLedBackground)) << x << "," << y;
}

TEST(LedGrid, BorderRingRunsClockwiseWithOwnCorners)
{
    // Width 2, length 5: ring 0 pattern 10000 (only position 0 lit), ring 1
    // 01000. One byte per row; red rows, then green rows all off.
    BorderPattern p;
    p.length = 5;
    p.width = 2;
    p.twoColor = false;
    p.planes = QByteArray("\x80\x40", 2);
    const QImage img = DrawBorderOnGrid(1, 32, 16, p);
    const QRgb red = Rgb(kLedRed), off = Rgb(kLedOff);
    // Top ring 0: columns 0..30 at positions k mod 5; column 31 belongs to the right edge.
    EXPECT_EQ(Px(img, 0, 0), red);
    EXPECT_EQ(Px(img, 5, 0), red);
    EXPECT_EQ(Px(img, 30, 0), red);
    EXPECT_EQ(Px(img, 7, 0), off);
    // Right edge ring 0: column 31, rows k, position k mod 5 (row 0 lit, row 5 lit).
    EXPECT_EQ(Px(img, 31, 0), red);
    EXPECT_EQ(Px(img, 31, 5), red);
    EXPECT_EQ(Px(img, 31, 4), off);
    // Bottom ring 0: row 15, columns 1..31 at (31 - k) mod 5: column 31 -> 0, 26 -> 0.
    EXPECT_EQ(Px(img, 26, 15), red);
    EXPECT_EQ(Px(img, 27, 15), off);
    // Left ring 0: column 0, rows 1..15 at (15 - k) mod 5: row 15 lit, row 10 lit.
    EXPECT_EQ(Px(img, 0, 10), red);
    EXPECT_EQ(Px(img, 0, 11), off);
    // Ring 1 covers columns 1..29 of row 1; column 7 is position 2 (off), column 6 position 1 (lit).
    EXPECT_EQ(Px(img, 6, 1), red);
    EXPECT_EQ(Px(img, 7, 1), off);
    EXPECT_EQ(Px(img, 1, 1), red);
    EXPECT_EQ(Px(img, 30, 1), red) << "column 30 of ring 1 is the right edge, row 1 -> position 1";
    // Inside the rings stays a plain grid.
    EXPECT_EQ(Px(img, 10, 8), off);
}

TEST(LedGrid, BorderColoursAndBadPatterns)
{
    BorderPattern two;
    two.length = 8;
    two.width = 1;
    two.twoColor = true;
    two.planes = QByteArray("\xC0\x60", 2); // red 11000000, green 01100000
    const QImage img = DrawBorderOnGrid(2, 16, 16, two);
    EXPECT_EQ(Px(img, 1, 1), Rgb(kLedRed));
    EXPECT_EQ(Px(img, 3, 1), Rgb(kLedYellow));
    EXPECT_EQ(Px(img, 5, 1), Rgb(kLedGreen));
    EXPECT_EQ(Px(img, 7, 1), Rgb(kLedOff));

    const QImage plain = DrawGrid(1, 32, 16);
    BorderPattern bad = two;
    bad.length = 0;
    EXPECT_EQ(DrawBorderOnGrid(1, 32, 16, bad), plain) << "length 0";
    bad = two;
    bad.planes.chop(1);
    EXPECT_EQ(DrawBorderOnGrid(1, 32, 16, bad), plain) << "green plane missing";
    bad = two;
    bad.width = 3;
    EXPECT_EQ(DrawBorderOnGrid(1, 32, 16, bad), plain) << "fewer rows than the width";
}

TEST(LedPages, PageSizeFollowsPaddedWidth)
{
    EXPECT_EQ(PaddedWidth(3, 10), 16);
    EXPECT_EQ(PageSize(3, 10, 8, false), 16);
    EXPECT_EQ(PageSize(3, 10, 8, true), 32);
    EXPECT_EQ(PaddedWidth(0, 64), 64);
    EXPECT_EQ(PaddedWidth(8, 9), 16);
    EXPECT_EQ(PageSize(0, 0, 8, false), 0);
}

TEST(LedPages, DecodesBitsAtTheRegionsOffset)
{
    // Region at X = 3, W = 10, H = 8, two colours: rows of 2 bytes; LED column
    // j sits at bit 7 - ((j + 3) mod 8) of byte (j + 3) / 8.
    QByteArray page(32, '\0');
    page[0] = char(0x10);      // row 0, t = 3 -> j = 0 red
    page[16 + 0] = char(0x10); // and green -> yellow
    page[1] = char(0x80);      // row 0, t = 8 -> j = 5 red only
    page[16 + 2] = char(0x40); // row 1, t = 1 is padding -> not drawn
    page[16 + 3] = char(0x04); // row 1, t = 13 -> j = 10 is past W: padding
    page[16 + 2] |= char(0x01); // row 1, t = 7 -> j = 4 green
    const QImage z1 = DrawPagePicture(page, 1, 3, 10, 8, true);
    ASSERT_EQ(z1.size(), QSize(10, 8));
    EXPECT_EQ(Px(z1, 0, 0), Rgb(kLedYellow));
    EXPECT_EQ(Px(z1, 5, 0), Rgb(kLedRed));
    EXPECT_EQ(Px(z1, 4, 1), Rgb(kLedGreen));
    EXPECT_EQ(Px(z1, 1, 0), Rgb(kLedOff));

    const QImage z2 = DrawPagePicture(page, 2, 3, 10, 8, true);
    ASSERT_EQ(z2.size(), QSize(20, 16));
    EXPECT_EQ(Px(z2, 1, 1), Rgb(kLedYellow));
    EXPECT_EQ(Px(z2, 0, 0), Rgb(kLedBackground));
    EXPECT_EQ(Px(z2, 11, 1), Rgb(kLedRed));

    // One colour: every set bit is red.
    QByteArray mono(16, '\0');
    mono[0] = char(0x10);
    EXPECT_EQ(Px(DrawPagePicture(mono, 1, 3, 10, 8, false), 0, 0), Rgb(kLedRed));
    // A short page draws only the background.
    EXPECT_EQ(Px(DrawPagePicture(mono.left(10), 1, 3, 10, 8, false), 0, 0), Rgb(kLedBackground));
}
