/*
 * Checks the binary display image that CreateData builds. A 200-byte screen head holds the program
 * count at byte 59 and 35 four-byte program offset slots from byte 60. Each program then has an
 * 80-byte head with its region count at +47 and eight region offset slots from +48, followed by
 * its border bytes. Each region has a 40-byte head with its data size at +32 and data offset at
 * +36, followed by its data, and "HS" closes the image. Numbers are written big-endian, and every
 * refusal leaves the stream as it was and has a text.
 */
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NLanguage.h"
#include "document/NkqRegion.h"
#include "document/FileRead.h"
#include "lanpost/TransferSizes.h"
#include "platform/BoundedRead.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drops the spaces and reads the rest as hex, so a group such as "005460" gives three bytes and
// the spaces only mark field edges.
QByteArray Hex(const char* spaced) { return QByteArray::fromHex(QByteArray(spaced).replace(' ', "")); }
QByteArray Zeros(int n) { return QByteArray(n, '\0'); }

// Builds the image into a new stream; a refusal is recorded as a test failure, but whatever bytes
// were written are still returned.
QByteArray Image(const NkqFile& f)
{
    NStream out;
    ImageError error = ImageError::None;
    EXPECT_TRUE(f.CreateData(out, &error));
    EXPECT_EQ(error, ImageError::None);
    return out.Bytes();
}

// A default screen (model 11, 128x32) with a fixed image id.
struct Screen {
    NkqFile file;
    // A set id makes bytes 16 and 17 of the head predictable (AB CD).
    Screen() { file.imageId = 0xABCD; }
    NkqProgram* Program() { return file.AddProgram(); }
};

// The image of one program without border data holding one text region with
// 100 bytes of data, every byte spelled out.
TEST(DisplayImage, WorkedLayoutByteForByte)
{
    Screen s;
    NkqRegion* r = s.Program()->AddRegion(RegionText);
    QByteArray data;
    for (int i = 0; i < 100; ++i)
        data.append(char(i + 1));
    r->data.Assign(data);

    QByteArray expected;
    // image head
    expected += Hex("48 53 0B 32 01 00 03 00 00 00") + Zeros(6);
    // From byte 16: image id, then width 128 and height 32 as two bytes each. Start time 21600
    // (005460) sits at 27 and 79200 (013560) at 30. Three-byte fields follow at 42, 45 and 48, the
    // last being lumiTime2.
    expected += Hex("AB CD 00 80 00 20 00 00 01 05 00 005460 013560 00 00 31 00 00 00 31 31 31 000000 000000 000000");
    // Byte 59 is the program count; the first offset slot at 60 holds 200 (C8), where the program
    // head starts, and the other 34 slots stay zero.
    expected += Zeros(8) + Hex("01 000000C8") + Zeros(200 - 64);
    // program head at 200
    expected += Hex("00 00 00 00 09 0000 00 000000 01517F 00 000258 FF C9 0004 00 00") + Zeros(23);
    // Region count 1 at byte 247, then the region head's offset 280 (00000118) in the first of
    // eight slots.
    expected += Hex("01 00000118") + Zeros(28);
    // region head at 280
    expected += Hex("00 30 0000 0000 0080 0020 00 C8 001E C8 0014") + Zeros(14);
    // Dwell time 3, data size 100 (64) at +32, and data offset 320 (0140) at +36, right after this
    // 40-byte head.
    expected += Hex("03 00000064 00000140");
    expected += data;
    expected += "HS";

    const QByteArray image = Image(s.file);
    // 200 + 80 + 40 + 100 data bytes + 2 for "HS" = 422.
    ASSERT_EQ(expected.size(), 422);
    // Comparing hex text shows a failing byte among its neighbours rather than as a raw array.
    EXPECT_EQ(image.toHex(' '), expected.toHex(' '));
}

TEST(DisplayImage, ScreenWithoutPrograms)
{
    Screen s;
    const QByteArray image = Image(s.file);
    // Only the 200-byte head and the closing "HS": count 0 at byte 59 and all 35 offset slots
    // zero.
    ASSERT_EQ(image.size(), 202);
    EXPECT_EQ(image[59], 0);
    EXPECT_EQ(image.mid(60, 140), Zeros(140));
    EXPECT_EQ(image.right(2), QByteArray("HS"));
}

TEST(DisplayImage, ClassicEffectOnlyWithAClassicBorder)
{
    const struct {
        std::uint32_t borderMode;
        std::uint8_t classicEffect;
        std::uint8_t byte19;
    } cases[] = {{0, 7, 201}, {2, 7, 201}, {1, 7, 7}, {1, 200, 200}, {3, 7, 201}};
    for (const auto& c : cases) {
        Screen s;
        NkqProgram* p = s.Program();
        p->BorderMode = c.borderMode;
        p->classic_effect = c.classicEffect;
        const QByteArray image = Image(s.file);
        EXPECT_EQ(std::uint8_t(image[200 + 19]), c.byte19) << "border mode " << c.borderMode;
        // Byte 0 of the program head is the border mode's low byte.
        EXPECT_EQ(std::uint8_t(image[200]), std::uint8_t(c.borderMode));
    }
}

TEST(DisplayImage, WideValuesKeepTheirLowBytes)
{
    Screen s;
    // 79200 is 0x013560 and fits the three bytes at 27; lumiTime2 0x01ABCDEF keeps only ABCDEF at
    // 48.
    s.file.startTime = 79200;
    s.file.lumiTime2 = 0x01ABCDEF;
    const QByteArray image = Image(s.file);
    EXPECT_EQ(image.mid(27, 3), Hex("013560"));
    EXPECT_EQ(image.mid(16, 2), Hex("ABCD"));
    EXPECT_EQ(image.mid(48, 3), Hex("ABCDEF"));
    EXPECT_EQ(std::uint8_t(image[51]), 0); // the next field is not touched
}

// The head has one byte for the model and two for each size: a model or
// size a controller cannot show would reach it cut, so nothing is written.
TEST(DisplayImage, ModelAndSizeTheModelCannotShowWriteNothing)
{
    struct Case {
        const char* name;
        std::uint32_t type, width, height;
    } cases[] = {
        {"model without a row", 0x1234, 128, 32},
        {"width past 16 bits", 11, 0x12345, 32},
        {"width past the model", 11, 1537, 32},
        {"height 0", 11, 128, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        s.file.type = c.type;
        s.file.width = c.width;
        s.file.height = c.height;
        NStream out;
        ImageError error = ImageError::None;
        // A refusal writes no byte at all, not even a partial head.
        EXPECT_FALSE(s.file.CreateData(out, &error));
        EXPECT_EQ(error, ImageError::ScreenSizeOutOfRange);
        EXPECT_EQ(out.Size(), 0);
    }
}

TEST(DisplayImage, TwoProgramsAndEmptyRegionData)
{
    Screen s;
    s.file.type = 12;
    NkqProgram* first = s.Program();
    first->BorderMode = 2;
    first->borderData.Assign(QByteArray(30, '\x5A'));
    first->AddRegion(RegionText)->data.Assign(QByteArray(10, '\x11'));
    first->AddRegion(RegionTime); // no data
    NkqProgram* second = s.Program();
    second->AddRegion(RegionClock)->data.Assign(QByteArray(3, '\x22'));

    const QByteArray image = Image(s.file);
    // Head 200, program head 80, 30 border bytes, then a 40-byte region head with 10 data bytes
    // and one with none: the second program starts at 400 (0x190).
    const std::uint32_t secondAt = 200 + 80 + 30 + (40 + 10) + (40 + 0); // 400
    EXPECT_EQ(image.mid(59, 9), Hex("02 000000C8") + Hex("00000190"));
    EXPECT_EQ(image.size(), int(secondAt + 80 + 40 + 3 + 2));

    // first program: border size, region table, then its border bytes
    EXPECT_EQ(image.mid(200 + 5, 2), Hex("001E"));
    // Region offsets 310 (0x136) and 360 (0x168): the border bytes come before the first region
    // head.
    EXPECT_EQ(image.mid(200 + 47, 9), Hex("02 00000136 00000168"));
    EXPECT_EQ(image.mid(280, 30), QByteArray(30, '\x5A'));
    // the empty region: size 0, data offset = the next block's offset
    EXPECT_EQ(image.mid(360 + 32, 8), Hex("00000000 00000190"));
    // second program
    EXPECT_EQ(image.mid(int(secondAt) + 47, 5), Hex("01 000001E0"));
    EXPECT_EQ(image.mid(480 + 36, 4), Hex("00000208"));
    EXPECT_EQ(image.mid(520, 3), Hex("222222"));
}

TEST(DisplayImage, ProgramBlockMovesOnlyItsOffsets)
{
    Screen s;
    NkqProgram* p = s.Program();
    p->borderData.Assign(QByteArray(4, '\x01'));
    p->AddRegion(RegionText)->data.Assign(QByteArray(5, '\x02'));
    p->AddRegion(RegionTime)->data.Assign(QByteArray(6, '\x03'));

    NStream at0, at200;
    // CreateData returns the offset just past the block: 80 + 4 border bytes + (40 + 5) + (40 + 6)
    // = 175 from 0, or 375 when placed at 200.
    ASSERT_EQ(p->CreateData(at0, 0), std::optional<std::uint32_t>(80 + 4 + 45 + 46));
    ASSERT_EQ(p->CreateData(at200, 200), std::optional<std::uint32_t>(200 + 80 + 4 + 45 + 46));
    QByteArray a = at0.Bytes(), b = at200.Bytes();
    ASSERT_EQ(a.size(), b.size());
    // Region heads at 84 and 129 from base 0 move by exactly 200, to 284 (0x11C) and 329 (0x149).
    EXPECT_EQ(a.mid(48, 8), Hex("00000054 00000081"));
    EXPECT_EQ(b.mid(48, 8), Hex("0000011C 00000149"));
    EXPECT_EQ(a.mid(84 + 36, 4), Hex("0000007C"));
    EXPECT_EQ(b.mid(84 + 36, 4), Hex("00000144"));
    // Everything else is the same.
    for (int at : {48, 52, 84 + 36, 129 + 36})
        for (int i = 0; i < 4; ++i)
            a[at + i] = b[at + i] = 0;
    // With the two region offsets and each region's data offset at +36 cleared, no other byte may
    // depend on the base.
    EXPECT_EQ(a, b);
}

TEST(DisplayImage, WritesAtTheStreamPosition)
{
    Screen s;
    NStream out(QByteArray("prefix"));
    out.Seek(6);
    // The image goes at the stream position, after "prefix"; the first check also shows the head
    // itself begins with the bytes "HS".
    ASSERT_TRUE(s.file.CreateData(out));
    EXPECT_EQ(out.Size(), 6 + 202);
    EXPECT_EQ(out.Bytes().left(8), QByteArray("prefixHS"));
}

// A hand-made project file may hold more than the image's heads have room for.
TEST(DisplayImage, RefusesWhatTheLayoutCannotHold)
{
    struct Case {
        const char* what;
        void (*build)(NkqFile&);
        ImageError error;
    };
    const Case cases[] = {
        {"36 programs",
         [](NkqFile& f) {
             // Pushed into the list directly; the head's 35 offset slots cannot hold a 36th
             // program.
             for (int i = 0; i < 36; ++i)
                 f.programs.push_back(std::make_unique<NkqProgram>(&f));
         },
         ImageError::TooManyPrograms},
        {"9 regions",
         [](NkqFile& f) {
             NkqProgram* p = f.AddProgram();
             // The program head has eight region offset slots.
             for (int i = 0; i < 9; ++i)
                 p->regions.push_back(std::make_unique<NkqRegion>(p, RegionText));
         },
         ImageError::TooManyRegions},
        {"65536 bytes of border data",
         [](NkqFile& f) {
             f.AddProgram();
             // The border size field at +5 has two bytes, so 65535 is the most it holds; the
             // oversized border is on the second program, so later programs are checked too.
             f.AddProgram()->borderData.Assign(QByteArray(65536, '\0'));
         },
         ImageError::BorderDataTooLarge},
    };
    for (const Case& c : cases) {
        NkqFile f;
        c.build(f);
        NStream out(QByteArray("keep"));
        ImageError error = ImageError::None;
        EXPECT_FALSE(f.CreateData(out, &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(out.Bytes(), QByteArray("keep")) << c.what;
        // Even without a language, each refusal has a text.
        EXPECT_FALSE(ImageErrorText(error, nullptr).isEmpty());
    }
}

TEST(DisplayImage, RefusalTextComesFromTheLanguageWhenItHasOne)
{
    QTemporaryDir tmp;
    QFile f(tmp.filePath(NLanguage::FileName(NLanguage::English)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<language><Item name=\"ImageTooManyRegions\">Too many regions</Item></language>");
    f.close();
    // The language reads its file from the temporary directory, which holds only the
    // too-many-regions key.
    const NLanguage language(NLanguage::English, tmp.path());
    EXPECT_EQ(ImageErrorText(ImageError::TooManyRegions, &language), QStringLiteral("Too many regions"));
    // A key the language lacks still gives a text.
    EXPECT_FALSE(ImageErrorText(ImageError::TooManyPrograms, &language).isEmpty());
    // No error gives no text.
    EXPECT_TRUE(ImageErrorText(ImageError::None, &language).isEmpty());
}

TEST(DisplayImage, LargestLayoutStillFits)
{
    NkqFile f;
    for (int i = 0; i < 35; ++i) {
        auto p = std::make_unique<NkqProgram>(&f);
        // Only the last program is at every limit: border size FFFF and all eight region slots;
        // the 34 before it are bare 80-byte heads.
        if (i == 34) {
            p->borderData.Assign(QByteArray(65535, '\0'));
            for (int r = 0; r < 8; ++r)
                p->regions.push_back(std::make_unique<NkqRegion>(p.get(), RegionText));
        }
        f.programs.push_back(std::move(p));
    }
    NStream out;
    ASSERT_TRUE(f.CreateData(out));
    const QByteArray image = out.Bytes();
    EXPECT_EQ(std::uint8_t(image[59]), 35);
    // The 35th offset slot is at 60 + 34 * 4 = 196.
    EXPECT_EQ(image.mid(196, 4), Hex("00000B68")); // 200 + 34 * 80
    const int last = 200 + 34 * 80;
    EXPECT_EQ(image.mid(last + 5, 2), Hex("FFFF"));
    EXPECT_EQ(std::uint8_t(image[last + 47]), 8);
    // 2920 + 80 + 65535 + 320 + 2 = 68857 bytes.
    EXPECT_EQ(image.size(), last + 80 + 65535 + 8 * 40 + 2);
}

// The largest image made is the largest a controller takes (serial or
// Ethernet) and the largest Export .kqs writes: one byte more is refused
// before the image is put together, in words that give the limit.
TEST(DisplayImage, LargestImageIsWhatATransferCarries)
{
    constexpr qint64 kFixed = 200 + 80 + 40 + 2; // heads of one program and one region, "HS"
    const qint64 limit = qint64(lanpost::kMaxImageSize);
    // Exactly the limit and one byte over, sized through the region data.
    for (const qint64 size : {limit, limit + 1}) {
        SCOPED_TRACE(size);
        NkqFile f;
        NkqProgram* p = f.AddProgram();
        p->regions.push_back(std::make_unique<NkqRegion>(p, RegionText));
        // size - 322 data bytes make the whole image exactly `size` bytes.
        p->regions.back()->data.Assign(QByteArray(size - kFixed, '\x55'));
        NStream out(QByteArray("keep"));
        out.Seek(4);
        ImageError error = ImageError::None;
        const bool made = f.CreateData(out, &error);
        if (size <= limit) {
            ASSERT_TRUE(made);
            // Written after the four bytes "keep", so the stream grows by exactly the image size.
            EXPECT_EQ(out.Size(), 4 + size);
            EXPECT_TRUE(fileread::Fits(fileread::Kind::Image, size)) << "an image made that cannot be written or sent";
        } else {
            EXPECT_FALSE(made);
            EXPECT_EQ(error, ImageError::ImageTooLarge);
            // Refused before anything is written: "keep" stays and nothing is appended.
            EXPECT_EQ(out.Bytes(), QByteArray("keep"));
            EXPECT_FALSE(fileread::Fits(fileread::Kind::Image, size));
            const QString text = ImageErrorText(error, nullptr);
            // The text names the limit as platform::SizeText spells it.
            EXPECT_TRUE(text.contains(QString::fromStdString(platform::SizeText(lanpost::kMaxImageSize))))
                << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("4 GB"))) << text.toStdString();
        }
    }
}

} // namespace
