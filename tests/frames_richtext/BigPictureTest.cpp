// A big photo pasted into a text region: kept as the JPEG it came as, and
// decoded once, so that painting the editor (every cursor blink) does not
// decode it again; typing beside it costs what typing beside text does.
#include "tests/support/FramesFixture.h"

#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichPanel.h"
#include "frames/text/TNTextParams.h"

#include "tests/support/CpuTime.h"
#include "tests/support/NoisePhoto.h"
#include "tests/support/TimeBudget.h"

#include "display/richtext/RichContent.h"
#include "display/richtext/StoredPicture.h"
#include "frames/richtext/RichPictures.h"

#include "document/NStream.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

using framestest::FramesTest;

// What another program offers on the clipboard: each form, and the forms
// fetched from it, in order.
class Offer : public QMimeData {
public:
    std::vector<std::pair<QString, QVariant>> forms;
    mutable QStringList fetched;

    QStringList formats() const override
    {
        QStringList out;
        for (const auto& [format, data] : forms)
            out << format;
        return out;
    }

protected:
    QVariant retrieveData(const QString& format, QMetaType) const override
    {
        for (const auto& [offered, data] : forms) {
            if (offered == format) {
                fetched << format;
                return data;
            }
        }
        return {};
    }
};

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

TEST_F(FramesTest, TypingBesideAPastedPhotoCostsWhatTypingBesideTextDoes)
{
    NFile* screen = NewScreen();
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("The quick brown fox jumps over the lazy dog 0123");
    const QByteArray text =
        richtext::FromPlainText(lines.join(QLatin1Char('\n')), QStringLiteral("DejaVu Sans"), 16, 0xFF0000);
    NRegion* withPhoto = NewRegion(screen, RegionText);
    NRegion* withText = NewRegion(screen, RegionText);
    withPhoto->document->content.Assign(text);
    withText->document->content.Assign(text);
    auto* frame = FrameOf<TNTextParams>(RegionText);
    RichEdit* edit = frame->richPanel->rve;
    frame->resize(640, 300);
    frame->show();

    control->SelectRegion(0, 0, 0);
    ASSERT_EQ(frame->shown, withPhoto);
    const QByteArray jpeg = testsupport::Encoded(testsupport::NoiseImage(2000, 1500), "JPEG", 90);
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/jpeg"), jpeg);
    QGuiApplication::clipboard()->setMimeData(mime);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    Pump();

    // Each key stores the content. The photo's 4.7 MB of base64 in it are
    // copied (about 1 ms a key), not encoded again (about 25 ms a key).
    auto keys = [&](int row) {
        control->SelectRegion(0, 0, row);
        edit->moveCursor(QTextCursor::End);
        const std::int64_t start = testsupport::ThreadCpuNs();
        for (int k = 0; k < 4; ++k)
            QTest::keyClick(edit, k % 2 ? Qt::Key_Backspace : Qt::Key_X);
        return testsupport::ThreadCpuNs() - start;
    };
    std::int64_t besidePhoto = std::numeric_limits<std::int64_t>::max();
    std::int64_t besideText = besidePhoto;
    for (int round = 0; round < 5; ++round) {
        besidePhoto = std::min(besidePhoto, keys(0));
        besideText = std::min(besideText, keys(1));
    }
    EXPECT_LT(besidePhoto, 20 * besideText)
        << "4 keys beside a photo: " << besidePhoto / 1000 << " us, beside text alone: " << besideText / 1000 << " us";

    // The photo went in at the caret, the end; what the user typed after it
    // last and the photo, as it came, are stored.
    control->SelectRegion(0, 0, 0);
    edit->moveCursor(QTextCursor::End);
    QTest::keyClick(edit, Qt::Key_Y);
    QTextDocument stored;
    ASSERT_TRUE(richtext::Read(withPhoto->document->content.Bytes(), stored));
    EXPECT_TRUE(stored.toPlainText().endsWith(QStringLiteral("0123") + QChar(QChar::ObjectReplacementCharacter) +
                                              QLatin1Char('y')))
        << stored.toPlainText().right(30).toStdString();
    const auto pictures = richtools::PicturesOf(stored);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(richtext::StoredBytes(stored, pictures[0].second.name()), jpeg);
}

TEST_F(FramesTest, APastedPictureIsFetchedOnceInTheMostCompactFormOffered)
{
    const QImage photo = testsupport::NoiseImage(400, 300);
    const QByteArray jpeg = testsupport::Encoded(photo, "JPEG", 90);
    const QByteArray png = testsupport::Encoded(photo, "PNG");
    const QByteArray bmp = testsupport::Encoded(photo, "BMP");
    const QString web = QStringLiteral("<img src=\"https://example.invalid/photo.jpg\">");
    const QString qtImage = QStringLiteral("application/x-qt-image");
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QVariant>> forms;
        QByteArray stored;    // empty: a PNG of the pixels
        QStringList fetched;  // the picture forms fetched
    };
    const Case cases[] = {
        {"a browser's copied photo",
         {{QStringLiteral("text/html"), web}, {QStringLiteral("image/png"), png}, {QStringLiteral("image/jpeg"), jpeg},
          {QStringLiteral("image/bmp"), bmp}, {qtImage, photo}},
         jpeg, {QStringLiteral("image/jpeg")}},
        {"PNG only", {{QStringLiteral("image/png"), png}, {qtImage, photo}}, png, {QStringLiteral("image/png")}},
        {"BMP offered before PNG", {{QStringLiteral("image/bmp"), bmp}, {QStringLiteral("image/png"), png}}, png,
         {QStringLiteral("image/png")}},
        {"a JPEG that does not decode, and a PNG",
         {{QStringLiteral("image/jpeg"), QByteArray("not a picture")}, {QStringLiteral("image/png"), png}}, png,
         {QStringLiteral("image/jpeg"), QStringLiteral("image/png")}},
        {"pixels only", {{qtImage, photo}}, {}, {qtImage}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NRegion* region = NewRegion(NewScreen(), RegionText);
        auto* frame = FrameOf<TNTextParams>(RegionText);
        ASSERT_EQ(frame->shown, region);
        RichEdit* edit = frame->richPanel->rve;
        auto* offer = new Offer;
        offer->forms = c.forms;
        QGuiApplication::clipboard()->setMimeData(offer);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QStringList fetchedPictures = offer->fetched;
        fetchedPictures.removeAll(QStringLiteral("text/html"));
        EXPECT_EQ(fetchedPictures.join(QLatin1Char(' ')).toStdString(), c.fetched.join(QLatin1Char(' ')).toStdString());
        // Then the user types beside it: the picture stays as it came.
        QTest::keyClick(edit, Qt::Key_Z);
        QTextDocument stored;
        ASSERT_TRUE(richtext::Read(region->document->content.Bytes(), stored));
        EXPECT_EQ(stored.toPlainText(), QString(QChar::ObjectReplacementCharacter) + QLatin1Char('z'));
        const auto pictures = richtools::PicturesOf(stored);
        ASSERT_EQ(pictures.size(), 1u);
        const QByteArray bytes = richtext::StoredBytes(stored, pictures[0].second.name());
        if (c.stored.isEmpty())
            EXPECT_EQ(QImage::fromData(bytes, "PNG").convertToFormat(QImage::Format_RGB32), photo);
        else
            EXPECT_EQ(bytes, c.stored);
    }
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
