// A big photo pasted into a text region: kept as the JPEG it came as, and
// decoded once, so that painting the editor (every cursor blink) does not
// decode it again.
#include "tests/frames_richtext/FramesFixture.h"

#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichPanel.h"
#include "frames/text/TNTextParams.h"

#include "tests/support/NoisePhoto.h"
#include "tests/support/TimeBudget.h"

#include "document/NStream.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>

namespace {

using framesb::FramesTest;

std::uint32_t Crc32(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= std::uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small PNG whose head claims `width` x `height` pixels.
QByteArray PngClaiming(std::uint32_t width, std::uint32_t height)
{
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(Qt::red);
    QByteArray png = testsupport::Encoded(one, "PNG", -1);
    // Signature (8), IHDR length (4), "IHDR" (4), then width and height.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char(width >> (24 - 8 * i));
        png[20 + i] = char(height >> (24 - 8 * i));
    }
    const std::uint32_t crc = Crc32(png.mid(12, 4 + 13));
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char(crc >> (24 - 8 * i));
    return png;
}

TEST_F(FramesTest, APastedPhotoIsStoredAsItCameAndPaintsWithoutDecodingAgain)
{
    NRegion* region = NewRegion(NewScreen(), RegionText);
    ASSERT_TRUE(region);
    auto* frame = FrameOf<TNTextParams>(RegionText);
    ASSERT_TRUE(frame);
    RichEdit* edit = frame->richPanel->rve;
    frame->resize(640, 300);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));

    const QByteArray jpeg = testsupport::Encoded(testsupport::NoiseImage(4000, 3000), "JPEG", 90);
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/jpeg"), jpeg);
    QGuiApplication::clipboard()->setMimeData(mime);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    Pump();
    // Taken whole; only its size against the region's is said.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("A picture of 4000 x 3000 pixels is larger than the region")))
        << messages[0].toStdString();

    // The content holds the picture as base64 of its bytes, and little else.
    const qint64 stored = region->document->content.Size();
    EXPECT_GT(stored, jpeg.size());
    EXPECT_LT(stored, jpeg.size() * 4 / 3 + 4096) << "the JPEG is stored, not a PNG of its pixels";

    // Decoding the photo takes a good part of a second each time; drawing
    // what is decoded takes milliseconds.
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 10; ++i)
        edit->viewport()->repaint();
    EXPECT_LT(clock.elapsed(), testsupport::Budget(2000)) << "10 paints of the editor";
}

// A PNG claiming far more pixels than a picture may have, pasted: refused
// in one message whose every sentence starts as a sentence does, and the
// editor takes typing after it as before.
TEST_F(FramesTest, APastedPictureTooLargeIsRefusedInOneWellFormedSentence)
{
    NRegion* region = NewRegion(NewScreen(), RegionText);
    ASSERT_TRUE(region);
    auto* frame = FrameOf<TNTextParams>(RegionText);
    ASSERT_TRUE(frame);
    RichEdit* edit = frame->richPanel->rve;
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));

    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/png"), PngClaiming(100000, 100000));
    QGuiApplication::clipboard()->setMimeData(mime);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    Pump();
    ASSERT_EQ(messages.size(), 1);
    const QString told = messages[0];
    EXPECT_TRUE(told.startsWith(QStringLiteral("Nothing was pasted"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("100000 x 100000"))) << told.toStdString();
    // Each sentence or line begins with a capital letter.
    for (const QString& line : told.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_TRUE(line.at(0).isUpper()) << line.toStdString();
    static const QRegularExpression sentenceStart(QStringLiteral("[.!?]\\s+(\\S)"));
    for (auto it = sentenceStart.globalMatch(told); it.hasNext();) {
        const QString first = it.next().captured(1);
        EXPECT_TRUE(first.at(0).isUpper()) << told.toStdString();
    }

    QTest::keyClicks(edit, QStringLiteral("ok"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("ok"));
}

}  // namespace
