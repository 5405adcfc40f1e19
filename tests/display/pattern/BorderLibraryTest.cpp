/*
 * Exercises the pattern binding, which loads the border library by path at first use and forwards
 * its calls. It checks counts, sizes, pattern data and pictures by kind and index, and BMP
 * conversion of custom pictures. It also covers error texts for an absent library, and for exports
 * that the StubRimbrel.cpp library lacks, as well as loading, calling and freeing from several
 * threads. SetUp and TearDown clear the path, so each test begins from the default library beside
 * the program.
 */
#include "display/pattern/BorderLibrary.h"
#include "display/pipeline/PatternLibrarySource.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Each test starts from the library beside the test program.
class BorderLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { pattern::SetBorderLibraryPath({}); }
    void TearDown() override { pattern::SetBorderLibraryPath({}); }
};

// Encodes an image as BMP bytes in memory and wraps them in an NStream, as a custom pattern
// picture arrives.
NStream BmpStream(const QImage& img)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    return NStream(bytes);
}

TEST_F(BorderLibraryTest, LoadsRimbrelBesideTheProgramOnFirstUse)
{
    QString error;
    const int count = pattern::get_magic_border_count(1, &error);
    ASSERT_GT(count, 0) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());

    const int B = pattern::get_magic_border_width(1, 0);
    const int Lp = pattern::get_magic_border_length(1, 0);
    NStream out;
    out.Write(QByteArray("head"));
    const int n = pattern::get_magic_data(1, 0, out);
    // Two planes of B rows, each row Lp bits rounded up to whole bytes: a 12-long pattern takes 2
    // bytes per row.
    EXPECT_EQ(n, 2 * B * ((Lp + 7) / 8));
    // The 4 bytes of "head" written earlier stay, and the data is appended after them.
    EXPECT_EQ(out.Size(), 4 + n) << "appends after what the stream held";

    const QImage picture = pattern::get_magic_bitmap(1, 0);
    EXPECT_EQ(picture.size(), QSize(Lp, B));
}

TEST_F(BorderLibraryTest, FreeThenUseLoadsAgain)
{
    ASSERT_TRUE(pattern::LoadBorderLibrary());
    const int before = pattern::get_magic_border_count(0);
    pattern::FreeBorderLibrary();
    // After freeing, the next call loads the library again and reports the same count.
    EXPECT_EQ(pattern::get_magic_border_count(0), before);
}

TEST_F(BorderLibraryTest, CustomPatternPictureThroughTheBinding)
{
    QImage img(12, 2, QImage::Format_RGB32);
    img.fill(Qt::black);
    img.setPixelColor(0, 0, QColor(255, 255, 0));   // yellow: both planes
    img.setPixelColor(11, 1, QColor(0, 255, 0));    // green only
    const NStream bmp = BmpStream(img);
    EXPECT_EQ(pattern::get_magic_border_length_from_bmp(bmp), 12);
    EXPECT_EQ(pattern::get_magic_border_width_from_bmp(bmp), 2);
    NStream out;
    // 12 columns round up to 2 bytes per row, so 2 rows in 2 planes make 8 bytes. The yellow pixel
    // sets a bit in both planes and the green one only in the second.
    ASSERT_EQ(pattern::get_magic_data_from_bmp(bmp, out), 8);
    const QByteArray expected("\x80\x00\x00\x00" "\x80\x00\x00\x10", 8);
    EXPECT_EQ(out.Bytes(), expected);

    NStream none;
    // An empty BMP stream converts to 0 bytes and adds nothing to the output.
    EXPECT_EQ(pattern::get_magic_data_from_bmp(NStream(), none), 0);
    EXPECT_EQ(none.Size(), 0);
}

TEST_F(BorderLibraryTest, MissingLibraryIsReportedAndNothingIsCalled)
{
    // A path with no file behind it: loading fails, and every later call returns 0 or a null
    // picture without touching the output.
    pattern::SetBorderLibraryPath(QStringLiteral("/nonexistent/librimbrel.so"));
    QString error;
    EXPECT_FALSE(pattern::LoadBorderLibrary(&error));
    EXPECT_TRUE(error.startsWith(QLatin1String("library missing"))) << error.toStdString();
    EXPECT_EQ(pattern::get_magic_border_count(0, &error), 0);
    EXPECT_TRUE(error.startsWith(QLatin1String("library missing"))) << error.toStdString();

    NStream out;
    out.Write(QByteArray("keep"));
    EXPECT_EQ(pattern::get_magic_data(0, 0, out), 0);
    EXPECT_EQ(pattern::get_magic_data_from_bmp(NStream(QByteArray("BM")), out), 0);
    // The failed data calls leave the output's earlier "keep" bytes untouched.
    EXPECT_EQ(out.Bytes(), QByteArray("keep"));
    EXPECT_TRUE(pattern::get_magic_bitmap(0, 0).isNull());
    EXPECT_EQ(pattern::get_magic_border_width_from_bmp(NStream()), 0);
}

TEST_F(BorderLibraryTest, MissingExportsAndMisreportedSizesOfAStandIn)
{
    // The stub exports only the count (7 for kind 0), the width (-5) and the data call (writes 4
    // bytes but returns 1000).
    pattern::SetBorderLibraryPath(QStringLiteral(STUB_RIMBREL_PATH));
    // Starts with a non-empty error so the test shows that a successful call clears it.
    QString error = QStringLiteral("stale");
    EXPECT_EQ(pattern::get_magic_border_count(0, &error), 7);
    EXPECT_TRUE(error.isEmpty());

    // An export the stub lacks makes the call return 0 with an error that names the export.
    EXPECT_EQ(pattern::get_magic_border_length(0, 0, &error), 0);
    EXPECT_EQ(error, QStringLiteral("missing export: get_magic_border_length"));
    EXPECT_TRUE(pattern::get_magic_bitmap(0, 0).isNull());

    // A negative width is no width.
    EXPECT_EQ(pattern::get_magic_border_width(0, 0), 0);

    // The library claims 1000 bytes but wrote 4: only what was written arrives.
    NStream out;
    // The result is the number of bytes actually received through the stream, not the count the
    // library returns.
    EXPECT_EQ(pattern::get_magic_data(0, 0, out), 4);
    EXPECT_EQ(out.Bytes(), QByteArray("\x01\x02\x03\x04", 4));
}

// The editor asks the library for pictures and sizes while the build thread
// takes pattern data: a failure of one call says nothing about the next.
TEST_F(BorderLibraryTest, AnEarlierCallsMissingExportDoesNotFailALaterPatternBuild)
{
    pattern::SetBorderLibraryPath(QStringLiteral(STUB_RIMBREL_PATH));
    pipeline::PatternLibrarySource source;
    // This failure must leave no error behind for the source's next call.
    EXPECT_EQ(pattern::get_magic_border_length(0, 0), 0);   // not exported by the stand-in

    NStream out;
    QString error;
    // PatternLibrarySource reports through its own error argument. The data export exists, so the
    // error stays empty even after the failed length call.
    EXPECT_EQ(source.MagicData(0, 0, out, error), 4) << error.toStdString();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();

    // A call that does fail names its own export.
    NStream picture(QByteArray("BM"));
    EXPECT_FALSE(source.MagicDataFromBmp(picture, out, error));
    EXPECT_EQ(error, QStringLiteral("missing export: get_magic_data_from_bmp"));
}

// The editor and the build thread use the binding at once; loading, calling
// and freeing from several threads must stay consistent.
TEST_F(BorderLibraryTest, CallsFromSeveralThreads)
{
    // Loads the library once up front so every thread knows the right count.
    const int expected = pattern::get_magic_border_count(1);
    ASSERT_GT(expected, 0);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Thread 0 frees the library at iterations 0, 50, 100 and 150 while the others
                // keep calling. Each call must reload as needed and still give the full count and
                // positive data.
                if (t == 0 && i % 50 == 0)
                    pattern::FreeBorderLibrary();
                NStream out;
                // Any wrong count or empty data is tallied in an atomic counter, since four
                // threads update it at once.
                if (pattern::get_magic_border_count(1) != expected || pattern::get_magic_data(1, 0, out) <= 0)
                    ++wrong;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
