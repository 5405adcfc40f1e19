/*
 * Checks the border rules against two fake pattern libraries. LimitBorderWidth must shrink the
 * settings' pattern choice to fit a maximum width. BuildBorderPattern must turn the settings into
 * a width, a length and colour planes. A library that answers nothing must leave the LED grid
 * undrawn. Both fakes answer the same BorderSource calls, so the rules run without a library file.
 */
#include "editor/core/BorderRules.h"

#include <gtest/gtest.h>

#include <map>

using namespace editor;

namespace {

// A pattern library of fixed patterns; custom pictures are "BMP" bytes whose
// first byte is the width and second byte the length.
class StubPatterns : public BorderSource {
public:
    // Widths are keyed by (kind, index), and a pair not listed reads as width 0. Pattern 0 of kind
    // 0 is 1 wide and of kind 1 is 2 wide, so both fit every limit used below.
    std::map<std::pair<int, int>, int> widths{{{0, 0}, 1}, {{0, 3}, 6}, {{1, 0}, 2}, {{1, 2}, 8}};
    int BorderWidth(int kind, int index) override
    {
        auto it = widths.find({kind, index});
        return it == widths.end() ? 0 : it->second;
    }
    int BorderLength(int, int) override { return 8; }
    int PatternData(int kind, int index, NStream& out) override
    {
        // Kind 1 writes two rows per unit of width, one set for each colour plane, so motley 0
        // gives the four bytes A0..A3. Kind 0 writes one set, so purity 3 gives A0..A5.
        const int rows = BorderWidth(kind, index) * (kind == 1 ? 2 : 1);
        for (int i = 0; i < rows; ++i)
            out.WriteByte(std::uint8_t(0xA0 + i));
        return rows;
    }
    // A picture shorter than two bytes reads as width or length 0.
    int PictureWidth(const NStream& p) override { return p.Size() > 0 ? p.Data()[0] : 0; }
    int PictureLength(const NStream& p) override { return p.Size() > 1 ? p.Data()[1] : 0; }
    void PictureData(const NStream&, NStream& out) override { out.Write(QByteArray("\xFF\x00", 2)); }
};

// The library file is absent: every call answers 0 and writes nothing.
class MissingLibrary : public BorderSource {
public:
    int BorderWidth(int, int) override { return 0; }
    int BorderLength(int, int) override { return 0; }
    int PatternData(int, int, NStream&) override { return 0; }
    int PictureWidth(const NStream&) override { return 0; }
    int PictureLength(const NStream&) override { return 0; }
    void PictureData(const NStream&, NStream&) override {}
};

} // namespace

TEST(BorderCheck, TooWidePatternsFallBackToPatternZero)
{
    StubPatterns lib;
    struct Case {
        const char* what;
        BorderSettings in;
        QByteArray picture;
        int max;
        BorderSettings want;
        bool pictureKept;
    } cases[] = {
        {"purity pattern too wide", {2, 6, 0, 3, 2, 1}, {}, 4, {2, 1, 0, 0, 0, 1}, true},
        {"motley in use, purity id kept when it fits", {2, 8, 1, 0, 2, 1}, {}, 4, {2, 2, 1, 0, 0, 1}, true},
        {"custom picture too wide is cleared", {2, 9, 2, 0, 0, 1}, QByteArray("\x09\x05", 2), 4, {2, 0, 2, 0, 0, 1}, false},
        {"custom picture that fits stays", {2, 9, 2, 0, 0, 1}, QByteArray("\x03\x05", 2), 4, {2, 3, 2, 0, 0, 1}, true},
        {"within the limit: unchanged", {2, 4, 0, 3, 2, 1}, {}, 4, {2, 4, 0, 3, 2, 1}, true},
        {"no pattern border: unchanged", {1, 9, 0, 3, 2, 1}, {}, 4, {1, 9, 0, 3, 2, 1}, true},
    };
    // In "within the limit", the stored width 4 equals the maximum, so both ids stay, even though
    // the stub makes purity pattern 3 six wide. In "no pattern border", width 9 survives because
    // the first value is 1.
    for (const auto& c : cases) {
        BorderSettings s = c.in;
        NStream picture(c.picture);
        LimitBorderWidth(s, picture, c.max, lib);
        EXPECT_EQ(s.width, c.want.width) << c.what;
        EXPECT_EQ(s.purityId, c.want.purityId) << c.what;
        EXPECT_EQ(s.motleyId, c.want.motleyId) << c.what;
        // A case given no picture counts as kept, so only the custom-picture cases test whether
        // LimitBorderWidth empties the stream.
        EXPECT_EQ(picture.Size() > 0 || c.picture.isEmpty(), c.pictureKept) << c.what;
    }
}

TEST(BorderCheck, PurityPatternSplitsIntoPlanesByColour)
{
    StubPatterns lib;
    const NStream none;
    BorderSettings s{2, 6, 0, 3, 0, 2}; // purity pattern 3, green only
    BorderPattern p = BuildBorderPattern(s, none, true, lib);
    EXPECT_EQ(p.width, 6);
    EXPECT_EQ(p.length, 8);
    // Purity colour 2 leaves the first plane as six zero bytes and puts the pattern in the second.
    // Colour 3, set next, puts the same bytes in both planes.
    EXPECT_EQ(p.planes, QByteArray(6, '\0') + QByteArray("\xA0\xA1\xA2\xA3\xA4\xA5"));
    s.purityColor = 3;
    p = BuildBorderPattern(s, none, true, lib);
    EXPECT_EQ(p.planes.left(6), p.planes.mid(6));

    s = {2, 2, 1, 0, 0, 1}; // motley 0: passed on unchanged
    p = BuildBorderPattern(s, none, true, lib);
    // The stub already wrote both planes for kind 1, so the four bytes come through as they are.
    EXPECT_EQ(p.planes, QByteArray("\xA0\xA1\xA2\xA3"));

    s = {2, 3, 2, 0, 0, 1};
    p = BuildBorderPattern(s, NStream(QByteArray("\x03\x05", 2)), false, lib);
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.length, 5);

    s.mode = 0;
    // Mode 0 gives length 0, which DrawBorderOnGrid treats as nothing to draw.
    EXPECT_EQ(BuildBorderPattern(s, none, true, lib).length, 0);
}

TEST(BorderCheck, MissingLibraryGivesNoRingAndNoWidth)
{
    MissingLibrary lib;
    BorderSettings s{2, 6, 0, 3, 0, 1};
    NStream picture;
    LimitBorderWidth(s, picture, 4, lib);
    EXPECT_EQ(s.width, 0);
    const BorderPattern p = BuildBorderPattern(s, picture, false, lib);
    // With every width 0, the limit sets the width to 0, and the resulting pattern draws exactly
    // the plain 32 x 16 grid.
    EXPECT_EQ(DrawBorderOnGrid(1, 32, 16, p), DrawGrid(1, 32, 16));
}
