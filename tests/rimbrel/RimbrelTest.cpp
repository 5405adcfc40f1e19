/*
 * Checks the rimbrel code that turns a BMP picture into bit planes, and the built-in purity and
 * motley patterns. Sink gathers what the library writes through a rimbrel_stream callback. The 10
 * x 3 Sample picture must read back as kSamplePlanes whether bmpfix builds it in 24- or 32-bit,
 * bottom-up, top-down or bitfield form or Qt saves it. Damaged or unsupported headers give 0 and
 * write nothing. Built-in patterns are checked for the size of their data and for a picture that
 * reads back as the same planes.
 */
#include "rimbrel/rimbrel.h"

#include "tests/rimbrel/BmpFixtures.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bmpfix::Layout;
using bmpfix::Rgb;

// Collects everything the library writes: stream carries this Sink as context and Write as
// callback, which appends size bytes and reports all of them taken. The stream keeps this object's
// address, so a copy would still write into the original.
struct Sink {
    std::vector<std::uint8_t> bytes;
    rimbrel_stream stream{this, &Sink::Write};
    static int32_t Write(void* ctx, const void* data, int32_t size)
    {
        auto* self = static_cast<Sink*>(ctx);
        const auto* p = static_cast<const std::uint8_t*>(data);
        self->bytes.insert(self->bytes.end(), p, p + size);
        return size;
    }
};

// A 10 x 3 pattern: row 0 red at x 0 and 9, row 1 green at x 1 and 8,
// row 2 yellow at x 2; everything else black. Rows of 2 bytes per plane.
Rgb Sample(int x, int y)
{
    if (y == 0 && (x == 0 || x == 9)) return {255, 0, 0};
    if (y == 1 && (x == 1 || x == 8)) return {0, 255, 0};
    if (y == 2 && x == 2) return {255, 255, 0};
    return {0, 0, 0};
}

// Each 10-pixel row fills 2 bytes, first pixel in the top bit: x 0 is 0x80 of byte 0, while x 8 is
// 0x80 and x 9 is 0x40 of byte 1. The red plane precedes the green one, and yellow lights both; 2
// planes of 3 rows of 2 bytes make 12.
const std::vector<std::uint8_t> kSamplePlanes{
    // red: row 0 bits 0 and 9; row 1 none; row 2 bit 2
    0x80, 0x40, 0x00, 0x00, 0x20, 0x00,
    // green: row 0 none; row 1 bits 1 and 8; row 2 bit 2
    0x00, 0x00, 0x40, 0x80, 0x20, 0x00,
};

struct PictureCase {
    const char* name;
    int bits;
    Layout layout;
    bool bitfields;
};

class PatternPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PatternPicture, ReadsSizeAndPlanesInEveryStoredForm)
{
    const PictureCase& c = GetParam();
    // The picture's width comes back as the border length and its height as the border width.
    const auto bmp = bmpfix::Make(10, 3, c.bits, c.layout, Sample, c.bitfields);
    const int32_t size = int32_t(bmp.size());
    EXPECT_EQ(get_magic_border_length_from_bmp(bmp.data(), size), 10);
    EXPECT_EQ(get_magic_border_width_from_bmp(bmp.data(), size), 3);
    Sink sink;
    // The result is the count of bytes written, all 12 of kSamplePlanes.
    EXPECT_EQ(get_magic_data_from_bmp(bmp.data(), size, &sink.stream), 12);
    EXPECT_EQ(sink.bytes, kSamplePlanes);
}

INSTANTIATE_TEST_SUITE_P(Forms, PatternPicture,
                         ::testing::Values(PictureCase{"rgb24_bottom_up", 24, Layout::BottomUp, false},
                                           PictureCase{"rgb24_top_down", 24, Layout::TopDown, false},
                                           PictureCase{"rgb32_bottom_up", 32, Layout::BottomUp, false},
                                           PictureCase{"rgb32_top_down", 32, Layout::TopDown, false},
                                           PictureCase{"bitfields32", 32, Layout::BottomUp, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The custom pattern editor saves its picture with Qt; whatever format Qt
// picks for an opaque and for an alpha image must read back.
TEST(PatternPicture, ReadsWhatQtWrites)
{
    // Opaque, alpha and packed 24-bit images each go through Qt's BMP writer and back through the
    // reader.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGB888}) {
        QImage img(10, 3, format);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 10; ++x) {
                const Rgb c = Sample(x, y);
                img.setPixelColor(x, y, QColor(c.r, c.g, c.b));
            }
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        ASSERT_TRUE(img.save(&buf, "BMP"));
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
        Sink sink;
        EXPECT_EQ(get_magic_data_from_bmp(data, int32_t(bytes.size()), &sink.stream), 12) << format;
        EXPECT_EQ(sink.bytes, kSamplePlanes) << format;
    }
}

TEST(PatternPicture, RefusesWhatItCannotReadSafely)
{
    const auto good = bmpfix::Make(10, 3, 24, Layout::BottomUp, Sample);
    // Copies the good file and overwrites bytes from offset at; in Make's layout 10 is the pixel
    // offset, 14 the info header size, 18 the width, 22 the height, 28 the bits per pixel and 30
    // the compression.
    auto patched = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
        auto b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + std::ptrdiff_t(at));
        return b;
    };
    // 0xF6 0xFF 0xFF 0xFF reads as -10, 0x7FFFFFFF is the largest height and 0x80000000 the most
    // negative one.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"not a BMP", patched(0, {'P', 'K'})},
        {"truncated pixel rows", std::vector<std::uint8_t>(good.begin(), good.end() - 4)},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 54)},
        {"8 bits per pixel", patched(28, {8, 0})},
        {"run-length compressed", patched(30, {1, 0, 0, 0})},
        {"zero width", patched(18, {0, 0, 0, 0})},
        {"zero height", patched(22, {0, 0, 0, 0})},
        {"negative width", patched(18, {0xF6, 0xFF, 0xFF, 0xFF})},
        {"huge height", patched(22, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"most negative height", patched(22, {0x00, 0x00, 0x00, 0x80})},
        {"pixel offset past the end", patched(10, {0xFF, 0xFF, 0x00, 0x00})},
        {"info header larger than the file", patched(14, {0xFF, 0xFF, 0x00, 0x00})},
    };
    for (const auto& c : cases) {
        // The empty case passes a null pointer with size 0.
        const auto* data = c.bytes.empty() ? nullptr : c.bytes.data();
        const int32_t size = int32_t(c.bytes.size());
        Sink sink;
        // Each refused input must give 0 from all three readers and leave the sink untouched.
        EXPECT_EQ(get_magic_data_from_bmp(data, size, &sink.stream), 0) << c.what;
        EXPECT_TRUE(sink.bytes.empty()) << c.what;
        EXPECT_EQ(get_magic_border_width_from_bmp(data, size), 0) << c.what;
        EXPECT_EQ(get_magic_border_length_from_bmp(data, size), 0) << c.what;
    }
}

TEST(BuiltInPatterns, DataHasOnePlaneForPurityAndTwoForMotley)
{
    for (int kind : {RIMBREL_PURITY, RIMBREL_MOTLEY}) {
        const int count = get_magic_border_count(kind);
        ASSERT_GT(count, 0) << kind;
        for (int i = 0; i < count; ++i) {
            const int B = get_magic_border_width(kind, i);
            const int Lp = get_magic_border_length(kind, i);
            ASSERT_GT(B, 0);
            ASSERT_GT(Lp, 0);
            Sink sink;
            const int n = get_magic_data(kind, i, &sink.stream);
            const int planes = kind == RIMBREL_PURITY ? 1 : 2;
            // Each of B rows takes Lp bits rounded up to whole bytes, per plane: Lp 10 and B 3
            // give 6 bytes, or 12 for a motley pattern.
            EXPECT_EQ(n, planes * B * ((Lp + 7) / 8)) << kind << "/" << i;
            EXPECT_EQ(int(sink.bytes.size()), n);
            // Something is lit: an all-dark pattern would be a mistake.
            EXPECT_TRUE(std::any_of(sink.bytes.begin(), sink.bytes.end(), [](auto b) { return b != 0; }));
        }
    }
}

// The picture of a pattern is the pattern: read back as a custom picture it
// gives the same planes (a purity pattern's picture is red).
TEST(BuiltInPatterns, PictureReadsBackAsTheSameData)
{
    for (int kind : {RIMBREL_PURITY, RIMBREL_MOTLEY}) {
        for (int i = 0; i < get_magic_border_count(kind); ++i) {
            Sink picture;
            // The pattern's picture is a BMP whose width is the border length and whose height is
            // the border width.
            ASSERT_GT(get_magic_bitmap(kind, i, &picture.stream), 0);
            const QImage img = QImage::fromData(picture.bytes.data(), int(picture.bytes.size()), "BMP");
            EXPECT_EQ(img.width(), get_magic_border_length(kind, i));
            EXPECT_EQ(img.height(), get_magic_border_width(kind, i));

            Sink data, fromPicture;
            const int n = get_magic_data(kind, i, &data.stream);
            get_magic_data_from_bmp(picture.bytes.data(), int32_t(picture.bytes.size()), &fromPicture.stream);
            if (kind == RIMBREL_MOTLEY) {
                EXPECT_EQ(fromPicture.bytes, data.bytes);
            } else {
                // A purity picture reads back as two planes; only the first n bytes, its red
                // plane, must match the data.
                ASSERT_EQ(int(fromPicture.bytes.size()), 2 * n);
                EXPECT_EQ(std::vector<std::uint8_t>(fromPicture.bytes.begin(), fromPicture.bytes.begin() + n),
                          data.bytes);
            }
        }
    }
}

TEST(BuiltInPatterns, UnknownPatternsGiveNothing)
{
    const int purity = get_magic_border_count(RIMBREL_PURITY);
    // Kinds 2 and -1 are unknown, index -1 lies before the first pattern and index purity is one
    // past the last.
    const struct {
        int kind, index;
    } cases[] = {{2, 0}, {-1, 0}, {RIMBREL_PURITY, -1}, {RIMBREL_PURITY, purity}};
    EXPECT_EQ(get_magic_border_count(2), 0);
    for (const auto& c : cases) {
        Sink sink;
        EXPECT_EQ(get_magic_border_width(c.kind, c.index), 0);
        EXPECT_EQ(get_magic_border_length(c.kind, c.index), 0);
        EXPECT_EQ(get_magic_data(c.kind, c.index, &sink.stream), 0);
        EXPECT_EQ(get_magic_bitmap(c.kind, c.index, &sink.stream), 0);
        EXPECT_TRUE(sink.bytes.empty());
    }
    // A missing sink is not written through.
    EXPECT_EQ(get_magic_data(RIMBREL_PURITY, 0, nullptr), 0);
}

}  // namespace
