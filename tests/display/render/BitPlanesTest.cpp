#include "display/render/NDispData.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

using display::ColorRef;
using display::NDispData;

namespace {

// Image of the given size filled with one 0x00BBGGRR colour.
QImage Filled(int w, int h, ColorRef c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    return img;
}

}  // namespace

TEST(PaddedWidth, WholeBytesTouchedByTheRegion)
{
    struct Case { int x, w, fw; };
    const Case cases[] = {
        {13, 20, 32}, {16, 24, 24}, {0, 8, 8}, {0, 1, 8}, {7, 2, 16}, {5, 3, 8}, {3, 13, 16},
        {0, 0, 0}, {-3, 8, 16} /* wraps like x = 5 */,
    };
    for (const Case& c : cases)
        EXPECT_EQ(NDispData::PaddedWidth(c.x, c.w), c.fw) << "x=" << c.x << " w=" << c.w;
}

TEST(PaddedWidth, RegionSetterClampsNegativeCoordinates)
{
    NDispData d;
    d.SetRegionRect(-13, -4, 20, -5);
    EXPECT_EQ(d.GetRegionRect().left, 0);
    EXPECT_EQ(d.GetRegionRect().top, 0);
    EXPECT_EQ(d.GetRegionRect().Width(), 20);
    EXPECT_EQ(d.GetRegionRect().Height(), 0);
    EXPECT_EQ(d.PaddedWidth(), 24);
    EXPECT_EQ(d.FrameSize(), 0);
}

TEST(BitmapToPlanes, ThresholdAndFilterPerPixel)
{
    // Column 0 carries the pixel under test; the rest stay black.
    struct Case { ColorRef pixel; int threshold; ColorRef filter; bool red, green; };
    const Case cases[] = {
        {0x0000FF, 127, 0xFFFFFF, true, false},    // pure red
        {0x00FF00, 127, 0xFFFFFF, false, true},    // pure green
        {0xFFFFFF, 127, 0xFFFFFF, false, false},   // equals the filter colour: dark
        {0xFFFFFE, 127, 0xFFFFFF, true, true},     // near white lights both
        {0x00007F, 127, 0x000000, true, false},    // R equal to the threshold lights
        {0x00007E, 127, 0x000000, false, false},   // one below does not
        {0xFF0000, 0, 0x123456, true, true},       // blue only counts for the filter; threshold 0 lights all
        {0x0000FF, 256, 0x000000, false, false},   // threshold above a byte never lights
        {0x000000, -5, 0xFFFFFF, true, true},      // negative threshold lights even black
        {0x000000, 30, 0x000000, false, false},    // black filtered with the text filter
        {0x0000FF, 30, 0xFF0000, true, false},     // filter in BGR order: 0xFF0000 is blue, not red
    };
    for (const Case& c : cases) {
        QImage img = Filled(16, 8, 0);
        const QColor col(int(c.pixel & 0xFF), int((c.pixel >> 8) & 0xFF), int((c.pixel >> 16) & 0xFF));
        for (int y = 0; y < 8; ++y)
            img.setPixelColor(0, y, col);
        NDispData d;
        d.SetTwoColor(true);
        std::vector<std::uint8_t> buf(2 * 16, 0xAA);
        ASSERT_TRUE(d.BitmapToPlanes(img, buf, c.threshold, c.filter));
        const bool blackLit = c.threshold <= 0 && c.filter != 0;
        for (int y = 0; y < 8; ++y) {
            const std::uint8_t other = blackLit ? 0xFF : 0x00;
            EXPECT_EQ(buf[2 * y] & 0x80, c.red ? 0x80 : 0) << std::hex << c.pixel << " row " << y;
            EXPECT_EQ(buf[2 * y] & 0x7F, other & 0x7F);
            EXPECT_EQ(buf[16 + 2 * y] & 0x80, c.green ? 0x80 : 0) << std::hex << c.pixel;
            EXPECT_EQ(buf[2 * y + 1], other);
        }
    }
}

TEST(BitmapToPlanes, BitOrderRowsAndPlanes)
{
    // 16 x 8: a red pixel at (1,0), green at (14,7), yellow at (8,3).
    QImage img = Filled(16, 8, 0);
    img.setPixelColor(1, 0, Qt::red);
    img.setPixelColor(14, 7, Qt::green);
    img.setPixelColor(8, 3, Qt::yellow);
    NDispData d;
    d.SetTwoColor(true);
    std::vector<std::uint8_t> buf(32, 0xEE);
    ASSERT_TRUE(d.BitmapToPlanes(img, buf, 127, 0xFFFFFF));
    std::vector<std::uint8_t> want(32, 0);
    want[0] = 0x40;                  // red plane row 0, byte 0, bit 6
    want[3 * 2 + 1] = 0x80;          // red row 3, byte 1, bit 7 (yellow)
    want[16 + 3 * 2 + 1] = 0x80;     // green row 3 (yellow)
    want[16 + 7 * 2 + 1] = 0x02;     // green row 7, byte 1, bit 1
    EXPECT_EQ(buf, want);
}

TEST(BitmapToPlanes, SingleColourWritesRedPlaneOnly)
{
    QImage img = Filled(8, 8, 0x00FFFF);
    NDispData d;
    std::vector<std::uint8_t> buf(16, 0x55);
    ASSERT_TRUE(d.BitmapToPlanes(img, buf, 127, 0xFFFFFF));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(buf[i], 0xFF);
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(buf[i], 0x55) << "green bytes of a single-colour frame are never written";
}

TEST(BitmapToPlanes, RejectsBadSizesAndLeavesBufferAlone)
{
    struct Case { int w, h; std::size_t buf; };
    const Case cases[] = {{20, 8, 64}, {4, 8, 64}, {8, 7, 64}, {0, 0, 64}, {16, 8, 15}};
    NDispData d;
    for (const Case& c : cases) {
        QImage img = c.w > 0 ? Filled(c.w, c.h, 0x0000FF) : QImage();
        std::vector<std::uint8_t> buf(c.buf, 0x5A);
        EXPECT_FALSE(d.BitmapToPlanes(img, buf, 30, 0)) << c.w << "x" << c.h;
        EXPECT_EQ(buf, std::vector<std::uint8_t>(c.buf, 0x5A));
    }
}

TEST(BitmapToPlanes, ConvertsOtherPixelFormats)
{
    QImage img(8, 8, QImage::Format_Indexed8);
    img.setColorTable({qRgb(0, 0, 0), qRgb(200, 0, 0)});
    img.fill(1);
    NDispData d;
    std::vector<std::uint8_t> buf(8, 0);
    ASSERT_TRUE(d.BitmapToPlanes(img, buf, 127, 0xFFFFFF));
    EXPECT_EQ(buf, std::vector<std::uint8_t>(8, 0xFF));
}

TEST(ColorOfIndex, RedGreenAndYellowForTheRest)
{
    EXPECT_EQ(NDispData::ColorOfIndex(0), 0x0000FFu);
    EXPECT_EQ(NDispData::ColorOfIndex(1), 0x00FF00u);
    for (int i : {2, 5, -1, 255})
        EXPECT_EQ(NDispData::ColorOfIndex(i), 0x00FFFFu) << i;
    EXPECT_EQ(NDispData::QColorOfIndex(0), QColor(255, 0, 0));
}

TEST(VerticalOffset, TopBottomAndTruncatingMiddle)
{
    struct Case { int align, box, endAt, want; };
    const Case cases[] = {{0, 32, 10, 0}, {1, 32, 10, 22}, {2, 32, 11, 10}, {7, 32, 11, 10},
                          {2, 16, 21, -2} /* -5/2 truncates toward zero */, {1, 16, 20, -4}};
    for (const Case& c : cases)
        EXPECT_EQ(NDispData::VerticalOffset(c.align, c.box, c.endAt), c.want) << c.align << " " << c.endAt;
}
