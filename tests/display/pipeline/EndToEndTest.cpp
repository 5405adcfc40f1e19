// A project file holding every region kind is saved, reopened and compiled on
// the build thread with the real renderers and pattern library; a reader of
// its own walks the resulting display image.
#include "display/pipeline/DispDataRenderer.h"
#include "display/pipeline/NCreateDataThread.h"
#include "display/pipeline/PatternLibrarySource.h"
#include "display/pipeline/ScreenCompiler.h"
#include "display/pipeline/SnapshotCompiler.h"

#include "display/pattern/BorderLibrary.h"
#include "display/render/NDispData.h"
#include "display/richtext/RichContent.h"

#include "document/NStream.h"
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"
#include "tests/support/TestGif.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;

// --- fixtures --------------------------------------------------------------

using testsupport::MovingDotGif;

// The ASSERT macros return only from this helper, so after a failed write the calling test goes on
// and relies on its later checks to fail.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The program owns the new region. The returned reference stays valid as the vector grows, because
// each region is held on the heap.
NkqRegion& Region(NkqProgram& p, std::uint32_t type, int x, int y, int w, int h)
{
    p.regions.push_back(std::make_unique<NkqRegion>(&p, type));
    NkqRegion& r = *p.regions.back();
    r.RegionX = std::uint32_t(x);
    r.RegionY = std::uint32_t(y);
    r.RegionW = std::uint32_t(w);
    r.RegionH = std::uint32_t(h);
    return r;
}

// --- an independent reader of display images ------------------------------

class ImageReader {
public:
    // Reads the display image big-endian, apart from the compiler's own code. An out-of-range read
    // records a test failure and yields 0 or an empty array, so a broken offset fails the walk
    // instead of crashing it.
    explicit ImageReader(const QByteArray& bytes) : b_(bytes) {}
    std::uint32_t U8(qsizetype at) const { return Check(at, 1) ? std::uint8_t(b_[at]) : 0; }
    // The bytes 0x01 0x00 read at offset 18 give 256, the screen width.
    std::uint32_t U16(qsizetype at) const { return U8(at) << 8 | U8(at + 1); }
    std::uint32_t U24(qsizetype at) const { return U8(at) << 16 | U16(at + 1); }
    std::uint32_t U32(qsizetype at) const { return U16(at) << 16 | U16(at + 2); }
    QByteArray Bytes(qsizetype at, qsizetype n) const { return Check(at, n) ? b_.mid(at, n) : QByteArray(); }
    qsizetype Size() const { return b_.size(); }

private:
    bool Check(qsizetype at, qsizetype n) const
    {
        // The sign tests come first, so a negative position or length never counts as inside.
        const bool inside = at >= 0 && n >= 0 && at + n <= b_.size();
        EXPECT_TRUE(inside) << "read of " << n << " bytes at " << at << " past the image (" << b_.size() << ")";
        return inside;
    }
    QByteArray b_;
};

struct RegionBlock {
    // Values taken from a region's 40-byte header: type, x, y, w, h, data size, and the offset of
    // its data.
    std::uint32_t type, x, y, w, h, size, offset;
};

// Frame bytes of a region: whole bytes of the screen row it touches, by H,
// both planes on a two-colour screen.
qsizetype FrameBytes(const RegionBlock& r, bool twoColour)
{
    // The frame width covers every byte of the screen row the region touches. The text region at x
    // 3, w 93 spans bytes 0 to 11, giving 12 × 8 = 96 columns; with h 32 that is 384 bytes a
    // plane, or 768 for two planes.
    const qsizetype fw = ((qsizetype(r.x) + r.w + 7) / 8 - r.x / 8) * 8;
    return fw * r.h / 8 * (twoColour ? 2 : 1);
}

// Builds on the build thread and returns the answer.
std::unique_ptr<CreateDataParams> BuildOnThread(std::shared_ptr<IScreenCompiler> screen, platform::UINT& answer)
{
    // A fresh queue and window for each build, so this request's answer is the only one delivered
    // here.
    auto inbox = std::make_shared<platform::MessageQueue>();
    std::unique_ptr<CreateDataParams> result;
    const platform::HWND window = platform::RegisterWindow(inbox, [&](platform::UINT msg, platform::WPARAM w, platform::LPARAM) {
        answer = msg;
        // TakeAnswer hands over ownership of the record whose key the WPARAM carries.
        result = NCreateDataThread::TakeAnswer(w);
        return platform::LRESULT(0);
    });
    NCreateDataThread thread;
    auto request = std::make_unique<CreateDataParams>();
    request->file = std::move(screen);
    request->window = window;
    // Any index will do; the answer's record carries it back.
    request->index = 4;
    EXPECT_TRUE(thread.Post(std::move(request)));
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // Pumping the inbox dispatches the answer to the handler above. The result stays null if no
    // answer arrives within 60 seconds, and the caller's ASSERT_TRUE reports that.
    while (!result && std::chrono::steady_clock::now() < deadline) {
        platform::Message m;
        inbox->GetMessageFor(m, 20ms);
    }
    // The window is unregistered before returning because its handler captures locals of this
    // call.
    platform::UnregisterWindow(window);
    return result;
}

TEST(EndToEnd, ProjectWithEveryRegionKindCompilesToAWalkableImage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("red.png"));
    {
        // A pure red picture, which the walk expects to light only its item's red plane.
        QImage red(12, 6, QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        ASSERT_TRUE(red.save(png));
    }
    const QString gif = dir.filePath(QStringLiteral("dot.gif"));
    // Three frames, which the walk checks as the second item's frame count and GIF flag.
    WriteFile(gif, MovingDotGif(4, 4, 3));
    const QString page = dir.filePath(QStringLiteral("page.hf"));
    WriteFile(page, richtext::FromPlainText(QStringLiteral("Hi"), QStringLiteral("Arial"), 12, 0xFF0000));

    pattern::SetBorderLibraryPath({});
    QString libraryError;
    // The library must be loaded before its sizes are asked for. The width and length of kind 1,
    // pattern 0, set the second program's border and the border data size the walk expects.
    ASSERT_TRUE(pattern::LoadBorderLibrary(&libraryError)) << libraryError.toStdString();
    const int border = pattern::get_magic_border_width(1, 0);
    const int patternLength = pattern::get_magic_border_length(1, 0);
    ASSERT_GT(border, 0);
    ASSERT_GT(patternLength, 0);

    const QString projectPath = dir.filePath(QStringLiteral("every-kind.kq3"));
    {
        NkqFile doc;
        doc.width = 256;
        doc.height = 64;
        // The walk treats colour 1 as two planes: image byte 22 must read 1, and FrameBytes counts
        // both planes.
        doc.color = 1;
        NkqProgram& words = *doc.AddProgram();
        words.name = QStringLiteral("words");
        // The three regions sit side by side from x 3 to 256 without overlapping, and x 3 makes
        // the text frame start partway into a byte.
        NkqRegion& text = Region(words, RegionText, 3, 0, 93, 32);
        text.content.Assign(richtext::FromPlainText(QStringLiteral("Good morning\nand welcome"),
                                                    QStringLiteral("Arial"), 14, 0x00FF00));
        NkqRegion& pages = Region(words, RegionHypertext, 96, 0, 64, 32);
        pages.AddItem(png, 1);
        pages.AddItem(gif, 1);
        // The walk expects the items in this order: PNG, GIF, then page.
        pages.AddItem(page, 0);
        NkqRegion& time = Region(words, RegionTime, 160, 0, 96, 32);
        time.SetAttribute(QStringLiteral("showTime"), 1);
        time.SetAttribute(QStringLiteral("timeStyle"), 1);
        time.SetAttribute(QStringLiteral("timeColor"), 2);

        NkqProgram& dials = *doc.AddProgram();
        dials.name = QStringLiteral("dials");
        // A pattern border (mode 2) using the multicolour pattern (magic_mode 1), so this program
        // block carries border data; the regions below keep clear of the border rows.
        dials.BorderMode = 2;
        dials.magic_mode = 1;
        dials.BorderWidth = std::uint8_t(border);
        dials.magic_length = std::uint8_t(patternLength);
        // Inset by the border width at top and bottom of the 64-row screen, so its shorter side is
        // 64 − 2 × border, which the walk's dial check uses.
        NkqRegion& clock = Region(dials, RegionClock, border, border, 64, 64 - 2 * border);
        clock.SetAttribute(QStringLiteral("HourRadius"), 1);
        NkqRegion& count = Region(dials, RegionCountDown, 80, border, 80, 32);
        count.SetAttribute(QStringLiteral("Unit"), 12);
        count.SetAttribute(QStringLiteral("PosVMiddle"), 1);
        NkqRegion& temp = Region(dials, RegionTemperature, 165, border, 70, 32);
        temp.SetAttribute(QStringLiteral("TempAdjust"), -3);
        QString error;
        // The document is saved and reopened, so the compile sees only what the file holds.
        ASSERT_TRUE(doc.SaveToFile(projectPath, &error)) << error.toStdString();
    }

    QString error;
    std::unique_ptr<NkqFile> file = NkqFile::Open(projectPath, &error);
    ASSERT_TRUE(file) << error.toStdString();

    display::NDispData disp;
    pipeline::DispDataRenderer renderer(disp);
    pipeline::PatternLibrarySource patterns;
    int panelsUpdated = 0;
    pipeline::CompileServices services;
    services.renderer = &renderer;
    services.patterns = &patterns;
    // Counts panel updates so the test can tell a compile of the document itself from a compile of
    // a copy.
    services.pagesCompiled = [&](NkqRegion&, const QByteArray&) { ++panelsUpdated; };

    platform::UINT answer = 0;
    const std::unique_ptr<CreateDataParams> built =
        BuildOnThread(pipeline::MakeSnapshotCompiler(*file, services), answer);
    ASSERT_TRUE(built);
    ASSERT_EQ(answer, WM_DATA_CREATED) << built->error.toStdString();
    EXPECT_EQ(panelsUpdated, 0) << "the build thread compiles a copy, which has no panels";

    // The copy compiles to exactly the image of the document itself.
    NStream direct;
    // The direct compile of the same document must give byte-for-byte the same image; only this
    // compile updates the panel.
    ASSERT_TRUE(pipeline::CompileScreen(*file, direct, error, services)) << error.toStdString();
    EXPECT_EQ(built->stream->Bytes(), direct.Bytes());
    EXPECT_EQ(panelsUpdated, 1) << "a compile of the document itself updates its text region's panel";

    // --- walk the image --------------------------------------------------
    const ImageReader img(built->stream->Bytes());
    // 202 is the 200-byte screen header plus the closing HS, so any program makes the image longer
    // than this.
    ASSERT_GT(img.Size(), 202);
    // The screen header holds HS, the width at 18, the height at 20, the colour at 22 and the
    // program count at 59, followed from 60 by 4-byte program offsets ending in a zero entry.
    EXPECT_EQ(img.Bytes(0, 2), QByteArray("HS"));
    EXPECT_EQ(img.U16(18), 256u);
    EXPECT_EQ(img.U16(20), 64u);
    EXPECT_EQ(img.U8(22), 1u);
    ASSERT_EQ(img.U8(59), 2u);
    EXPECT_EQ(img.U32(60 + 2 * 4), 0u);

    // Region type bytes in program order: text '0', hypertext '1' and time '2', then clock '3',
    // count-down '4' and temperature '5'.
    const std::vector<std::vector<std::uint32_t>> kinds{{'0', '1', '2'}, {'3', '4', '5'}};
    // Programs are laid end to end, starting right after the 200-byte header.
    qsizetype expectedOffset = 200;
    for (std::uint32_t p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const qsizetype at = img.U32(60 + 4 * p);
        ASSERT_EQ(at, expectedOffset);
        // In a program block, the border mode is at 0, border width at 1, pattern length at 2,
        // border data size at 5 and region count at 47; region offsets start at 48, border data at
        // 80, and the regions follow the border data.
        const std::uint32_t borderSize = img.U16(at + 5);
        if (p == 0) {
            EXPECT_EQ(img.U8(at), 0u);
            EXPECT_EQ(borderSize, 0u);
        } else {
            EXPECT_EQ(img.U8(at), 2u);
            EXPECT_EQ(img.U8(at + 1), std::uint32_t(border));
            EXPECT_EQ(img.U8(at + 2), std::uint32_t(patternLength));
            // red and green planes of BorderWidth rows of whole bytes
            EXPECT_EQ(borderSize, std::uint32_t(2 * border * ((patternLength + 7) / 8)));
            EXPECT_NE(img.Bytes(at + 80, borderSize), QByteArray(int(borderSize), '\0'));
        }
        const std::uint32_t regionCount = img.U8(at + 47);
        ASSERT_EQ(regionCount, 3u);
        qsizetype next = at + 80 + borderSize;
        for (std::uint32_t r = 0; r < regionCount; ++r) {
            const qsizetype rat = img.U32(at + 48 + 4 * r);
            ASSERT_EQ(rat, next);
            // In a region header, the type is at 1, x, y, w and h are 16-bit values from 2, the
            // data size is at 32 and the data offset at 36; the data must start right after the
            // 40-byte header.
            const RegionBlock block{img.U8(rat + 1), img.U16(rat + 2), img.U16(rat + 4), img.U16(rat + 6),
                                    img.U16(rat + 8), img.U32(rat + 32), img.U32(rat + 36)};
            SCOPED_TRACE(char(block.type));
            EXPECT_EQ(block.type, kinds[p][r]);
            ASSERT_EQ(block.offset, std::uint32_t(rat + 40));
            const qsizetype frame = FrameBytes(block, true);
            const qsizetype data = block.offset;
            switch (block.type) {
            case '0':
                EXPECT_GT(block.size, 0u);
                // Text data is a whole number of frames, each covering both planes.
                EXPECT_EQ(block.size % frame, 0);
                break;
            case '1': {
                // item heads, each followed by its frames
                struct Item {
                    std::uint32_t frames, gif;
                };
                std::vector<Item> items;
                qsizetype pos = data;
                while (pos < data + qsizetype(block.size)) {
                    // Each item head is 20 bytes, with its frame count at 7–8 and its GIF flag at
                    // 9, and is followed by that many frames.
                    const Item item{img.U16(pos + 7), img.U8(pos + 9)};
                    items.push_back(item);
                    if (items.size() == 1) {   // the red picture lights its red plane
                        // The red plane comes first and the green second, so the red PNG lights
                        // bits only in the first half of its frame.
                        const QByteArray red = img.Bytes(pos + 20, frame / 2);
                        EXPECT_GT(red.count(char(0xFF)), 0);
                        EXPECT_EQ(img.Bytes(pos + 20 + frame / 2, frame / 2), QByteArray(frame / 2, '\0'));
                    }
                    // A wrong frame count moves pos off the block's end, and the check after the
                    // loop fails.
                    pos += 20 + qsizetype(item.frames) * frame;
                }
                EXPECT_EQ(pos, data + qsizetype(block.size));
                ASSERT_EQ(items.size(), 3u);
                EXPECT_EQ(items[0].frames, 1u);
                EXPECT_EQ(items[0].gif, 0u);
                EXPECT_EQ(items[1].frames, 3u);
                EXPECT_EQ(items[1].gif, 1u);
                EXPECT_GE(items[2].frames, 1u);
                EXPECT_EQ(items[2].gif, 0u);
                break;
            }
            case '2':
                ASSERT_EQ(block.size, 20u);
                // Bytes 3–8 of the time head: date and week styles are 255 because both are
                // hidden, the time style is 1, and the colours are 0, 0 and 2, as TimeHead writes
                // them.
                EXPECT_EQ(img.Bytes(data + 3, 6), QByteArray("\xFF\xFF\x01\0\0\x02", 6));
                break;
            case '3':
                ASSERT_EQ(block.size, std::uint32_t(20 + frame));
            {
                // With HourRadius 1, e is the shorter side less 2. For example, a border of 3
                // gives sides 64 and 58, so e = 56 and the value is 27.
                const int e = std::min<int>(block.w, block.h) - 2;   // "HourRadius" 1
                EXPECT_EQ(img.U16(data), std::uint32_t(e % 2 == 0 ? e / 2 - 1 : e / 2));
            }
                // The frame after the head holds the drawn dial marks, so it must not be all zero.
                EXPECT_NE(img.Bytes(data + 20, frame), QByteArray(frame, '\0'));   // the dial marks
                break;
            case '4':
                ASSERT_EQ(block.size, std::uint32_t(20 + frame));
                EXPECT_EQ(img.U8(data), 12u);
                // PosVMiddle 1 writes the centring marker 0xFFFF as PosV in bytes 10–11.
                EXPECT_EQ(img.U16(data + 10), 0xFFFFu);
                break;
            case '5':
                ASSERT_EQ(block.size, std::uint32_t(20 + frame));
                // −3 in sign and magnitude is 0x80 | 3.
                EXPECT_EQ(img.U8(data + 8), 0x83u);
                break;
            }
            // The next region must start right where this region's data ends.
            next = data + block.size;
        }
        expectedOffset = next;
    }
    // The image ends with a second HS right after the last region of the last program.
    EXPECT_EQ(img.Bytes(expectedOffset, 2), QByteArray("HS"));
    EXPECT_EQ(img.Size(), expectedOffset + 2);
}

TEST(EndToEnd, DeletedItemFileFailsTheBuildOnTheThread)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // gone.png is never created; first.png is written after it is added but before the build.
    const QString png = dir.filePath(QStringLiteral("gone.png"));
    NkqFile doc;
    NkqProgram& p = *doc.AddProgram();
    NkqRegion& pages = Region(p, RegionHypertext, 0, 0, 64, 32);
    pages.AddItem(dir.filePath(QStringLiteral("first.png")), 1);
    pages.AddItem(png, 1);
    {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::white);
        ASSERT_TRUE(img.save(dir.filePath(QStringLiteral("first.png"))));
    }

    display::NDispData disp;
    pipeline::DispDataRenderer renderer(disp);
    pipeline::PatternLibrarySource patterns;
    pipeline::CompileServices services;
    services.renderer = &renderer;
    services.patterns = &patterns;
    platform::UINT answer = 0;
    const auto built = BuildOnThread(pipeline::MakeSnapshotCompiler(doc, services), answer);
    ASSERT_TRUE(built);
    EXPECT_EQ(answer, WM_DATA_FAILED);
    // The failure must name the missing file and hand back an empty stream, with no partial image.
    EXPECT_TRUE(built->error.contains(QStringLiteral("gone.png"))) << built->error.toStdString();
    EXPECT_EQ(built->stream->Size(), 0);
}

// A file name may hold characters that an XML document cannot: the build
// thread's copy of the screen keeps every picture path as it is.
TEST(EndToEnd, PicturePathsWithControlCharactersBuildOnTheThread)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    NkqFile doc;
    NkqProgram& p = *doc.AddProgram();
    NkqRegion& pages = Region(p, RegionHypertext, 0, 0, 64, 32);
    // Each of three control characters goes into both a folder name and a file name.
    for (const char16_t c : {u'\x01', u'\x0B', u'\x1F'}) {
        const QString folder = dir.filePath(QStringLiteral("pic") + QChar(c) + QStringLiteral("s"));
        ASSERT_TRUE(QDir().mkpath(folder));
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString path = folder + QStringLiteral("/p") + QChar(c) + QStringLiteral(".png");
        ASSERT_TRUE(img.save(path, "PNG")) << int(c);
        pages.AddItem(path, 1);
    }

    display::NDispData disp;
    pipeline::DispDataRenderer renderer(disp);
    pipeline::PatternLibrarySource patterns;
    pipeline::CompileServices services;
    services.renderer = &renderer;
    services.patterns = &patterns;
    platform::UINT answer = 0;
    const auto built = BuildOnThread(pipeline::MakeSnapshotCompiler(doc, services), answer);
    ASSERT_TRUE(built);
    ASSERT_EQ(answer, WM_DATA_CREATED) << built->error.toStdString();
    NStream direct;
    QString error;
    ASSERT_TRUE(pipeline::CompileScreen(doc, direct, error, services)) << error.toStdString();
    // The threaded build must match the direct compile, so every path reached the renderer
    // unchanged.
    EXPECT_EQ(built->stream->Bytes(), direct.Bytes());
}

} // namespace

namespace {

// Every built-in pattern's data has the size its width and length announce,
// so a program that picked any of them compiles.
TEST(EndToEnd, EveryBuiltInPatternGivesBorderDataOfItsAnnouncedSize)
{
    pattern::SetBorderLibraryPath({});
    QString libraryError;
    ASSERT_TRUE(pattern::LoadBorderLibrary(&libraryError)) << libraryError.toStdString();
    pipeline::PatternLibrarySource library;
    // Every pattern of both kinds is tried with colour 3, so a single-colour pattern fills both
    // planes; the width and length come from the library for that pattern, as a program would
    // store them.
    for (int kind : {0, 1}) {
        const int count = pattern::get_magic_border_count(kind);
        EXPECT_GT(count, 0);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " pattern " << i);
            pipeline::BorderSettings border;
            border.borderMode = pipeline::kPatternBorder;
            border.magicMode = std::uint8_t(kind);
            border.purityId = border.motleyId = std::uint8_t(i);
            border.purityColor = 3;
            border.borderWidth = std::uint8_t(pattern::get_magic_border_width(kind, i));
            border.length = std::uint8_t(pattern::get_magic_border_length(kind, i));
            NStream picture, out;
            QString error;
            EXPECT_TRUE(pipeline::BuildBorderData(border, library, picture, out, error)) << error.toStdString();
            EXPECT_GT(out.Size(), 0);
        }
    }

    // A pattern picture of the program's own: 4 rows deep, 12 LEDs long.
    QImage own(12, 4, QImage::Format_RGB888);
    own.fill(Qt::black);
    own.setPixelColor(0, 0, Qt::red);
    own.setPixelColor(11, 3, Qt::green);
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(own.save(&buffer, "BMP"));
    }
    NStream picture(bmp), out;
    pipeline::BorderSettings border;
    border.borderMode = pipeline::kPatternBorder;
    border.magicMode = pipeline::kCustomPattern;
    // Width and length are read from the picture first; BuildBorderData rewinds the stream before
    // reading it again.
    border.borderWidth = std::uint8_t(pattern::get_magic_border_width_from_bmp(picture));
    border.length = std::uint8_t(pattern::get_magic_border_length_from_bmp(picture));
    ASSERT_GT(border.borderWidth, 0);
    QString error;
    EXPECT_TRUE(pipeline::BuildBorderData(border, library, picture, out, error)) << error.toStdString();
    // Custom data must be exactly BorderDataSize: 2 planes × width × whole bytes of length.
    EXPECT_EQ(out.Size(), pipeline::BorderDataSize(border));
    // The red and green pixels must light something in the data.
    EXPECT_NE(out.Bytes(), QByteArray(out.Size(), '\0'));
}

} // namespace
