// A big photo pasted into a text region: kept as the JPEG it came as, and
// decoded once, so that painting the editor (every cursor blink) does not
// decode it again.
#include "tests/support/FramesFixture.h"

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
#include <QTest>

namespace {

using framestest::FramesTest;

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

}  // namespace
