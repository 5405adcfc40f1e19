/*
 * Checks how BuildBorderData turns a border pattern into a program's border data. FakePatterns
 * stands in for the pattern library, so each test controls the bytes delivered, the size reported
 * and whether the library is available, and can see which pattern was asked for. Pattern builds
 * the BorderSettings of a pattern border, and each test compares the output stream with the bytes
 * it expects. Together the tests fix these rules: the output is replaced rather than appended to;
 * a single-colour pattern is copied into two planes by its colour bits; a multicolour or custom
 * pattern is written as delivered; and data whose size differs from BorderDataSize fails with that
 * size named in the error.
 */
#include "display/pipeline/BorderData.h"

#include "document/NStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using pipeline::BorderSettings;

// A pattern library that delivers fixed bytes and records what it was asked.
class FakePatterns : public pipeline::IBorderPatternSource {
public:
    // MagicData writes all of these bytes but reports reportedSize, so the tests can deliver more
    // or fewer bytes than reported and check truncation and padding.
    QByteArray delivered;      // bytes written into the stream
    int reportedSize = 0;      // the size MagicData returns
    // When false, both methods set the same error text and write nothing, so a test can check that
    // the library's reason reaches the caller unchanged.
    bool available = true;
    // Only MagicData records here, so an empty list after a custom pattern shows that only the
    // picture route was used.
    std::vector<std::pair<int, int>> calls;
    QByteArray pictureSeen;

    int MagicData(int kind, int index, NStream& out, QString& error) override
    {
        calls.emplace_back(kind, index);
        if (!available) {
            error = QStringLiteral("pattern library missing");
            return -1;
        }
        out.Write(delivered);
        return reportedSize;
    }
    bool MagicDataFromBmp(NStream& picture, NStream& out, QString& error) override
    {
        if (!available) {
            error = QStringLiteral("pattern library missing");
            return false;
        }
        // Reads from the picture's current position to its end, so pictureSeen shows whether the
        // caller rewound the picture first.
        QByteArray bytes(int(picture.Size() - picture.Position()), '\0');
        picture.Read(bytes.data(), bytes.size());
        pictureSeen = bytes;
        out.Write(delivered);
        return true;
    }
};

QByteArray Bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

// Three rows of 8 LEDs a plane unless told otherwise.
BorderSettings Pattern(int magicMode, int purityColor = 1, int width = 3, int length = 8)
{
    BorderSettings s;
    s.borderWidth = std::uint8_t(width);
    s.length = std::uint8_t(length);
    // Mode 2 is the pattern border; NoPatternBorderGivesEmptyData shows that modes 0, 1 and 3
    // produce no data.
    s.borderMode = 2;
    s.magicMode = std::uint8_t(magicMode);
    // Distinct ids let the tests tell which one was passed: the purity id for a single-colour
    // pattern (kind 0) and the motley id for a multicolour one (kind 1).
    s.purityId = 4;
    s.motleyId = 6;
    s.purityColor = std::uint8_t(purityColor);
    return s;
}

TEST(BorderData, SingleColourPatternIsSplitIntoPlanesByColourBits)
{
    const QByteArray plane = Bytes({0xA5, 0x0F, 0xFF});
    const QByteArray dark(3, '\0');
    struct Case {
        int colour;
        QByteArray expected;
    };
    // Bit 0 of the colour lights the first plane and bit 1 the second; for example, colour 2 gives
    // three zero bytes followed by 0xA5 0x0F 0xFF.
    for (const Case& c : {Case{1, plane + dark}, Case{2, dark + plane}, Case{3, plane + plane}, Case{0, dark + dark}}) {
        SCOPED_TRACE(c.colour);
        FakePatterns lib;
        lib.delivered = plane + Bytes({0x77});   // the library may write more than it reports
        lib.reportedSize = 3;
        NStream picture, out;
        // These stale bytes must not survive, because the expected output is exactly the six plane
        // bytes.
        out.Write(QByteArray("stale"));
        QString error;
        ASSERT_TRUE(pipeline::BuildBorderData(Pattern(0, c.colour), lib, picture, out, error));
        EXPECT_EQ(out.Bytes(), c.expected);
        ASSERT_EQ(lib.calls.size(), 1u);
        EXPECT_EQ(lib.calls[0], std::make_pair(0, 4));   // the purity id
    }
}

TEST(BorderData, MulticolourPatternIsWrittenAsDelivered)
{
    FakePatterns lib;
    lib.delivered = Bytes({1, 2, 3, 4, 5, 6, 7});
    lib.reportedSize = 6;
    NStream picture, out;
    QString error;
    ASSERT_TRUE(pipeline::BuildBorderData(Pattern(1), lib, picture, out, error));
    // The seventh byte lies beyond the reported size of 6 and is dropped; 6 is also BorderDataSize
    // for width 3 and length 8 (2 × 3 × 1).
    EXPECT_EQ(out.Bytes(), Bytes({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(lib.calls.at(0), std::make_pair(1, 6));   // the motley id
}

TEST(BorderData, ShortDeliveryIsPaddedNotOverRead)
{
    FakePatterns lib;
    lib.delivered = Bytes({0xF0});
    lib.reportedSize = 3;
    NStream picture, out;
    QString error;
    ASSERT_TRUE(pipeline::BuildBorderData(Pattern(0, 3), lib, picture, out, error));
    // One byte is delivered but 3 are reported, so each plane is that byte followed by two zeros;
    // colour 3 sets both bits, so both planes are filled.
    EXPECT_EQ(out.Bytes(), Bytes({0xF0, 0, 0, 0xF0, 0, 0}));
}

TEST(BorderData, CustomPatternReadsThePictureFromItsStart)
{
    FakePatterns lib;
    lib.delivered = Bytes({9, 8, 7, 6});
    NStream picture(QByteArray("BMpicture"));
    // Moving the position away from the start shows that BuildBorderData rewinds the picture
    // before handing it to the library.
    picture.Seek(5);
    NStream out;
    QString error;
    // Width 1 and length 16 give BorderDataSize 2 × 1 × 2 = 4, which matches the four bytes
    // delivered.
    ASSERT_TRUE(pipeline::BuildBorderData(Pattern(2, 1, 1, 16), lib, picture, out, error));
    EXPECT_EQ(lib.pictureSeen, QByteArray("BMpicture"));
    EXPECT_EQ(out.Bytes(), Bytes({9, 8, 7, 6}));
    EXPECT_TRUE(lib.calls.empty());
}

TEST(BorderData, NoPatternBorderGivesEmptyData)
{
    for (std::uint32_t mode : {0u, 1u, 3u}) {
        SCOPED_TRACE(mode);
        FakePatterns lib;
        lib.delivered = Bytes({1});
        lib.reportedSize = 1;
        BorderSettings s = Pattern(1);
        s.borderMode = mode;
        NStream picture, out;
        out.Write(QByteArray("old border"));
        QString error;
        // Any mode other than 2 succeeds, empties the output and never asks the library.
        ASSERT_TRUE(pipeline::BuildBorderData(s, lib, picture, out, error));
        EXPECT_EQ(out.Size(), 0);
        EXPECT_TRUE(lib.calls.empty());
    }
}

TEST(BorderData, DataOfTheWrongSizeFailsRatherThanShiftTheGreenPlane)
{
    struct Case {
        const char* label;
        int magicMode;
        QByteArray delivered;
        int reported;
        int width, length;
    };
    // The expected sizes are: width 2, length 8 gives 4; width 3, length 8 gives 6, with 3 bytes
    // per plane; width 3, length 16 gives 12. Each delivery misses its size, and the error must
    // name the expected number.
    const Case cases[] = {
        {"unreadable picture gives nothing", 2, {}, 0, 2, 8},
        {"picture of another size", 2, QByteArray(6, '\x01'), 0, 2, 8},
        {"single colour pattern of another width", 0, QByteArray(4, '\x01'), 4, 3, 8},
        {"multicolour pattern of another length", 1, QByteArray(6, '\x01'), 6, 3, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FakePatterns lib;
        lib.delivered = c.delivered;
        lib.reportedSize = c.reported;
        NStream picture(QByteArray("BM")), out;
        QString error;
        EXPECT_FALSE(pipeline::BuildBorderData(Pattern(c.magicMode, 3, c.width, c.length), lib, picture, out, error));
        EXPECT_TRUE(error.contains(QString::number(pipeline::BorderDataSize(Pattern(c.magicMode, 3, c.width, c.length)))))
            << error.toStdString();
        EXPECT_EQ(out.Size(), 0);
    }
    // A length of 17 rounds up to 3 bytes a row, giving 2 planes × 5 rows × 3 = 30.
    EXPECT_EQ(pipeline::BorderDataSize(Pattern(0, 1, 5, 17)), 2 * 5 * 3);
}

TEST(BorderData, MissingLibraryFailsWithItsReason)
{
    for (int magicMode : {0, 1, 2}) {
        SCOPED_TRACE(magicMode);
        FakePatterns lib;
        lib.available = false;
        NStream picture, out;
        out.Write(QByteArray("old border"));
        QString error;
        // Every kind must fail, pass the library's error text through unchanged and leave the
        // output empty.
        EXPECT_FALSE(pipeline::BuildBorderData(Pattern(magicMode), lib, picture, out, error));
        EXPECT_EQ(error, QStringLiteral("pattern library missing"));
        EXPECT_EQ(out.Size(), 0);
    }
}

} // namespace
