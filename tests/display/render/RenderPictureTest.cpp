#include "display/render/NDispData.h"
#include "tests/support/CpuTime.h"
#include "tests/support/TimeBudget.h"
#include "display/richtext/RichContent.h"

#include "document/FileRead.h"
#include "tests/display/render/FrameView.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestGif.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using display::NDispData;
using display::RenderItemSpec;
using display::RenderRegion;

namespace {

// A GIF89a with a 4-colour table (black, red, green, white) and one image per
// entry of `frames`, each a full-canvas index map. Every frame keeps what the
// earlier ones drew (disposal "leave in place") and index 0 is transparent in
// the later frames, so each adds to the picture. LZW codes stay 3 bits wide by
// clearing the table after every second pixel.
QByteArray Gif(int w, int h, const std::vector<std::vector<std::uint8_t>>& frames)
{
    QByteArray g("GIF89a");
    auto u16 = [&g](int v) { g.append(char(v & 0xFF)); g.append(char((v >> 8) & 0xFF)); };
    u16(w);
    u16(h);
    g.append(char(0x81));  // global table, 4 entries
    g.append(char(0));
    g.append(char(0));
    const unsigned char table[] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 255};
    g.append(reinterpret_cast<const char*>(table), 12);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const bool transparent = f > 0;
        const char gce[] = {'\x21', '\xF9', 4, char(0x04 | (transparent ? 1 : 0)), 10, 0, 0, 0};
        g.append(gce, 8);
        g.append(char(0x2C));
        u16(0);
        u16(0);
        u16(w);
        u16(h);
        g.append(char(0));
        g.append(char(2));  // minimum code size
        std::vector<std::uint8_t> data;
        std::uint32_t acc = 0;
        int bits = 0;
        auto put = [&](int code) {
            acc |= std::uint32_t(code) << bits;
            bits += 3;
            while (bits >= 8) {
                data.push_back(std::uint8_t(acc & 0xFF));
                acc >>= 8;
                bits -= 8;
            }
        };
        const auto& px = frames[f];
        for (std::size_t i = 0; i < px.size(); ++i) {
            if (i % 2 == 0)
                put(4);  // clear
            put(px[i]);
        }
        put(5);  // end
        if (bits > 0)
            data.push_back(std::uint8_t(acc & 0xFF));
        for (std::size_t i = 0; i < data.size(); i += 255) {
            const std::size_t n = std::min<std::size_t>(255, data.size() - i);
            g.append(char(n));
            g.append(reinterpret_cast<const char*>(data.data() + i), qsizetype(n));
        }
        g.append(char(0));
    }
    g.append(char(0x3B));
    return g;
}

using testsupport::WriteFile;

QByteArray Png(const QImage& img)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// 2 x 1: left red, right black.
QImage HalfRed()
{
    QImage img(2, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(255, 0, 0));
    img.setPixel(1, 0, qRgb(0, 0, 0));
    return img;
}

}  // namespace

TEST(RenderPicture, StretchedToTheRegionAtXModEight)
{
    NDispData d;
    d.SetRegionRect(3, 0, 16, 8);
    const QImage img = HalfRed();
    ASSERT_EQ(d.RenderPicture(QString(), &img), 1);
    ASSERT_EQ(d.OutStream().Size(), 24);
    const FrameView v{d.OutStream().Bytes(), 24, 8, false};
    for (int x = 0; x < 24; ++x)
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(v.Lit(0, x, y), x >= 3 && x < 11) << x << "," << y;
}

TEST(RenderPicture, GifImagesBecomeFramesComposedOverEachOther)
{
    // 5 images of 10 x 8; image k adds a red column at x = 2k.
    const int w = 10, h = 8;
    std::vector<std::vector<std::uint8_t>> frames;
    for (int k = 0; k < 5; ++k) {
        std::vector<std::uint8_t> px(std::size_t(w * h), 0);
        for (int y = 0; y < h; ++y)
            px[std::size_t(y * w + 2 * k)] = 1;
        frames.push_back(px);
    }
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("anim.gif"), Gif(w, h, frames));
    NDispData d;
    d.SetRegionRect(0, 0, 40, 8);  // each GIF column becomes 4 LEDs
    ASSERT_EQ(d.RenderPicture(path), 5);
    const FrameView v{d.OutStream().Bytes(), 40, 8, false};
    ASSERT_EQ(v.Frames(), 5);
    for (int f = 0; f < 5; ++f)
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(!v.ColumnDark(f, 8 * k + 1), k <= f) << "frame " << f << " bar " << k;
}

// Every image of a GIF is decoded at the size of its whole canvas: a 46 KB
// file of 2,000 one-pixel images on a 5000 x 5000 canvas would keep the
// program busy for half a minute. The first images are shown, at once; an
// animation of a usual size keeps all of its images.
TEST(RenderPicture, GifImagesAreBoundedByTheirCanvas)
{
    struct Case {
        const char* what;
        int side, images;
        bool allShown;
    };
    const Case cases[] = {
        {"2,000 images on 5000 x 5000", 5000, 2000, false},
        {"500 images on 256 x 256", 256, 500, true},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = WriteFile(dir, QStringLiteral("dots.gif"), testsupport::DotsOnLargeCanvas(c.side, c.side, c.images));
        NDispData d;
        testsupport::ThreadCpuTimer clock;
        const int frames = d.RenderItem(RenderRegion{0, 0, 64, 16, 0, 0, false}, RenderItemSpec{path, 0, 0});
        EXPECT_LT(clock.elapsed(), testsupport::Budget(5000));
        if (c.allShown) {
            EXPECT_EQ(frames, c.images);
        } else {
            EXPECT_GE(frames, 1);
            EXPECT_LE(qint64(frames) * c.side * c.side, NDispData::kMaxAnimationPixels);
        }
    }
}

// A GIF of one-pixel images is counted before any image is drawn: more
// images than an item may give are refused by their count, at once and with
// nothing drawn; fewer are bounded by what drawing them at the region's size
// costs, not by their one-pixel canvas.
TEST(RenderPicture, GifFramesAreCountedBeforeTheyAreDrawn)
{
    const struct Case {
        const char* what;
        int images;
        RenderRegion region;
        int frames;  // expected: the count refused, or at most what the region allows
        bool refused;
    } cases[] = {
        {"300,000 images of 1 x 1", 300000, RenderRegion{0, 0, 64, 16, 0, 0, false}, 300000, true},
        {"20,000 images of 1 x 1 over 512 x 256", 20000, RenderRegion{0, 0, 512, 256, 0, 0, false},
         int(NDispData::kMaxAnimationPixels / (512 * 256)), false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = WriteFile(dir, QStringLiteral("dots.gif"), testsupport::MovingDotGif(1, 1, c.images));
        NDispData d;
        testsupport::ThreadCpuTimer clock;
        const int frames = d.RenderItem(c.region, RenderItemSpec{path, 0, 0});
        EXPECT_LT(clock.elapsed(), testsupport::Budget(3000));
        if (c.refused) {
            EXPECT_EQ(frames, c.frames);
            EXPECT_GT(frames, NDispData::kMaxItemFrames);
            EXPECT_EQ(d.OutStream().Size(), 0);
            EXPECT_TRUE(d.LastError().contains(QString::number(NDispData::kMaxItemFrames)))
                << d.LastError().toStdString();
        } else {
            EXPECT_GE(frames, 1);
            EXPECT_LE(frames, c.frames);
        }
    }
}

TEST(RenderItem, PicksTheRendererByExtensionInAnyCase)
{
    QTemporaryDir dir;
    const QByteArray png = Png(HalfRed());
    const QByteArray page = richtext::FromPlainText(QStringLiteral("A\nB\nC"), QStringLiteral("DejaVu Sans"), 12, 0xFF0000);
    struct Case { QString name; QByteArray bytes; int frames; };
    const Case cases[] = {
        {QStringLiteral("PHOTO.JPG"), png, 1},  // content decides the decoder; the name only routes
        {QStringLiteral("photo.Png"), png, 1},
        {QStringLiteral("pic.jpeg"), png, 1},
        {QStringLiteral("pic.BMP"), png, 1},
        {QStringLiteral("pages.HF"), page, 3},
        {QStringLiteral("notes.txt"), QByteArray("text"), 0},
        {QStringLiteral("noext"), png, 0},
    };
    const RenderRegion region{0, 0, 16, 16, 0, 0, false};
    for (const Case& c : cases) {
        NDispData d;
        d.RenderText(QByteArray(), &region);  // leaves one frame behind
        const QString path = WriteFile(dir, c.name, c.bytes);
        EXPECT_EQ(d.RenderItem(region, RenderItemSpec{path, 0, 0}), c.frames) << c.name.toStdString();
        EXPECT_EQ(d.OutStream().Size(), c.frames * 32) << c.name.toStdString();
    }
}

TEST(RenderItem, MissingFileFailsNamingItAndDropsEarlierFrames)
{
    QTemporaryDir dir;
    const QString gone = dir.filePath(QStringLiteral("deleted.png"));
    NDispData d;
    const RenderRegion region{0, 0, 16, 16, 0, 0, false};
    const QImage img = HalfRed();
    d.SetRegion(region);
    d.RenderPicture(QString(), &img);
    ASSERT_GT(d.OutStream().Size(), 0);
    EXPECT_EQ(d.RenderItem(region, RenderItemSpec{gone, 0, 0}), -1);
    EXPECT_EQ(d.OutStream().Size(), 0);
    EXPECT_TRUE(d.LastError().contains(gone));
    EXPECT_EQ(d.RenderItem(region, RenderItemSpec{dir.path(), 0, 0}), -1) << "a folder is no item file";
}

TEST(RenderItem, UnreadableFileRaisesAnErrorNamingIt)
{
    QTemporaryDir dir;
    const QString names[] = {QStringLiteral("broken.png"), QStringLiteral("broken.gif"), QStringLiteral("broken.hf")};
    const RenderRegion region{0, 0, 16, 16, 0, 0, false};
    for (const QString& name : names) {
        const QString path = WriteFile(dir, name, QByteArray("\x89 not really a picture or a page", 32));
        NDispData d;
        try {
            d.RenderItem(region, RenderItemSpec{path, 0, 0});
            ADD_FAILURE() << "no error for " << name.toStdString();
        } catch (const display::RenderError& e) {
            EXPECT_NE(std::string(e.what()).find(path.toStdString()), std::string::npos) << e.what();
        }
        EXPECT_EQ(d.OutStream().Size(), 0);
    }
}

// A phone photo of 6000 x 6000 pixels is more than Qt decodes whole by
// default; the LEDs need only the region's size of it.
TEST(RenderItem, BigPhotoIsDecodedAtTheSizeItIsShown)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    {
        QImage photo(6000, 6000, QImage::Format_RGB32);
        photo.fill(QColor(255, 0, 0));
        ASSERT_TRUE(photo.save(path, "JPG", 50));
    }
    NDispData d;
    const RenderRegion region{0, 0, 16, 8, 0, 0, false};
    ASSERT_EQ(d.RenderItem(region, RenderItemSpec{path, 0, 0}), 1) << d.LastError().toStdString();
    const FrameView v{d.OutStream().Bytes(), 16, 8, false};
    for (int x = 0; x < 16; ++x)
        EXPECT_TRUE(v.Lit(0, x, 4)) << x;
}

// Hostile files as pictures and pages of a hypertext region: each refused
// at once, naming the file.
TEST(RenderItem, HostileFilesAreRefusedAtOnceNamingThem)
{
    QTemporaryDir dir;
    const RenderRegion region{0, 0, 16, 16, 0, 0, false};
    for (const auto& [extension, kind] : {std::pair{".png", fileread::Kind::Picture}, {".hf", fileread::Kind::Page}})
        for (const std::string& hostile : testsupport::HostileKinds()) {
            SCOPED_TRACE(hostile + extension);
            const QString path = dir.filePath(QString::fromStdString(hostile) + QLatin1String(extension));
            const std::string name = QFile::encodeName(path).toStdString();
            testsupport::MakeHostileFile(hostile, name, std::uint64_t(fileread::Limit(kind)) + 1);
            testsupport::FifoWatchdog watchdog({name}, std::chrono::seconds(3));
            QElapsedTimer clock;
            clock.start();
            NDispData d;
            QString told;
            try {
                const int frames = d.RenderItem(region, RenderItemSpec{path, 0, 0});
                if (frames < 0)
                    told = d.LastError();
            } catch (const display::RenderError& e) {
                told = QString::fromUtf8(e.what());
            }
            EXPECT_LT(clock.elapsed(), testsupport::Budget(2000));
            EXPECT_FALSE(watchdog.Fired());
            EXPECT_TRUE(told.contains(path)) << told.toStdString();
            // Something is there: never reported as missing.
            if (hostile == "fifo" || hostile == "devzero") {
                EXPECT_TRUE(told.contains(QStringLiteral("not a regular file"))) << told.toStdString();
            }
            std::error_code ec;
            std::filesystem::remove_all(name, ec);
            std::filesystem::remove(name + ".other", ec);
        }
}

TEST(RenderItem, ItemEffectAndAlignmentSteerThePage)
{
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("wide.hf"),
                                   richtext::FromPlainText(QStringLiteral("a rather long single line"),
                                                           QStringLiteral("DejaVu Sans"), 12, 0xFF0000));
    NDispData d;
    const RenderRegion region{0, 0, 16, 16, 0, 0, false};
    const int paged = d.RenderItem(region, RenderItemSpec{path, 0, 0});
    const int moving = d.RenderItem(region, RenderItemSpec{path, 202, 0});
    EXPECT_GT(moving, 1);
    EXPECT_NE(moving, paged);
}
