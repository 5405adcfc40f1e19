// A picture in stored content is drawn from the bytes stored with it, never
// from a file of its name: the name is anything a file says, a FIFO that
// would block the program or a picture of someone else's that would light
// the LEDs. Bytes that are no picture leave the picture out.
#include "display/render/NDispData.h"
#include "display/richtext/RichContent.h"

#include "tests/display/render/FrameView.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TimeBudget.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

using display::NDispData;
using display::RenderRegion;

namespace {

QByteArray Png(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QImage White(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// One paragraph holding one picture named `name`, stored with `data`.
QByteArray PictureContent(const QString& name, const QByteArray& data)
{
    return "<tavrel-rich version=\"1\"><p><img name=\"" + name.toUtf8() + "\">" + data.toBase64() +
           "</img></p></tavrel-rich>";
}

struct Named {
    const char* what;
    QString path;
};

}  // namespace

TEST(PictureNames, StoredBytesThatAreNoPictureNeverOpenTheFileOfTheirName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
    testsupport::MakeHostileFile("fifo", QFile::encodeName(fifo).toStdString(), 0);
    const QString lit = dir.filePath(QStringLiteral("lit.png"));
    ASSERT_TRUE(White(64).save(lit, "PNG"));

    const RenderRegion region{0, 0, 64, 16, 0, 0, false};
    for (const Named& named : {Named{"a FIFO", fifo}, Named{"a readable picture", lit}}) {
        SCOPED_TRACE(named.what);
        const QByteArray content = PictureContent(named.path, "not a picture");

        // Read: the picture is left out, the content still reads.
        QTextDocument doc;
        ASSERT_TRUE(richtext::Read(content, doc));
        EXPECT_FALSE(richtext::Write(doc).contains("<img")) << richtext::Write(doc).constData();

        // Drawn for the LEDs: at once, and nothing of the named file lights.
        testsupport::FifoWatchdog watchdog({QFile::encodeName(fifo).toStdString()}, std::chrono::seconds(3));
        QElapsedTimer clock;
        clock.start();
        NDispData d;
        const int frames = d.RenderText(content, &region);
        EXPECT_LT(clock.elapsed(), testsupport::Budget(1000));
        EXPECT_FALSE(watchdog.Fired()) << "the renderer waited on the FIFO";
        const FrameView v{d.OutStream().Bytes(), 64, 16, false};
        ASSERT_GE(frames, 1);
        for (int f = 0; f < v.Frames(); ++f)
            EXPECT_TRUE(v.FrameDark(f)) << "frame " << f << " shows the file of the picture's name";
    }
}

// The other side: a picture whose stored bytes decode is shown from them,
// whatever its name names on disk.
TEST(PictureNames, StoredPicturesAreShownFromTheirOwnBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
    testsupport::MakeHostileFile("fifo", QFile::encodeName(fifo).toStdString(), 0);
    const QByteArray content = PictureContent(fifo, Png(White(16)));

    QTextDocument doc;
    ASSERT_TRUE(richtext::Read(content, doc));
    EXPECT_TRUE(richtext::Write(doc).contains(Png(White(16)).toBase64()));

    testsupport::FifoWatchdog watchdog({QFile::encodeName(fifo).toStdString()}, std::chrono::seconds(3));
    NDispData d;
    const RenderRegion region{0, 0, 64, 16, 0, 0, false};
    ASSERT_GE(d.RenderText(content, &region), 1);
    EXPECT_FALSE(watchdog.Fired());
    const FrameView v{d.OutStream().Bytes(), 64, 16, false};
    EXPECT_FALSE(v.FrameDark(0));
}
