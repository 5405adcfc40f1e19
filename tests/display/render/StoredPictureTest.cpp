// Pictures of rich content are decoded once when the content is read: the
// LEDs show exactly what drawing the stored bytes showed, on the window's
// thread and on a worker, and writing the content back gives its bytes.
#include "display/render/RichPages.h"
#include "display/richtext/RichContent.h"
#include "document/PictureBudget.h"

#include "tests/support/NoisePhoto.h"

#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

using display::RichPages;
using testsupport::Encoded;

constexpr int kWidth = 96;
constexpr int kHeight = 64;

// One paragraph: text, the picture of `bytes` (at its own size, or at
// width x height when given), text.
std::unique_ptr<QTextDocument> WithPicture(const QByteArray& bytes, int width, int height)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("picture1")), bytes);
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("DejaVu Sans")});
    f.setProperty(QTextFormat::FontPixelSize, 10);
    f.setForeground(QColor(255, 0, 0));
    QTextCursor c(doc.get());
    c.insertText(QStringLiteral("a"), f);
    QTextImageFormat img;
    img.merge(f);
    img.setName(QStringLiteral("picture1"));
    if (width > 0) {
        img.setWidth(width);
        img.setHeight(height);
    }
    c.insertImage(img);
    c.insertText(QStringLiteral("b"), f);
    return doc;
}

QImage FirstPage(RichPages& pages)
{
    QImage page(kWidth, kHeight, QImage::Format_RGB32);
    page.fill(Qt::black);
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing, false);
    pages.DrawPage(p, 0, 0, pages.Paginate(kHeight).front());
    return page;
}

int LitPixels(const QImage& page)
{
    int lit = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            lit += (page.pixel(x, y) & 0xFFFFFF) != 0;
    return lit;
}

// The first page as the bytes drawn straight from the stored form, and as
// the content read (pictures decoded) draws it.
std::pair<QImage, QImage> BothWays(const QByteArray& bytes, int width, int height)
{
    const QByteArray content = richtext::Write(*WithPicture(bytes, width, height));
    RichPages fromBytes(WithPicture(bytes, width, height), kWidth);
    RichPages fromContent(content, kWidth);
    return {FirstPage(fromBytes), FirstPage(fromContent)};
}

TEST(StoredPicture, TheLedsShowWhatTheStoredBytesShowed)
{
    QImage translucent(30, 20, QImage::Format_ARGB32);
    translucent.fill(QColor(0, 255, 0, 128));
    QImage indexed = testsupport::NoiseImage(30, 20).convertToFormat(QImage::Format_Indexed8);
    const QImage photo = testsupport::NoiseImage(12, 8).scaled(60, 40, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    struct Case {
        const char* name;
        QByteArray bytes;
        int width = 0;
        int height = 0;
    };
    const Case cases[] = {
        {"JPEG", Encoded(photo, "JPEG", 80)},
        {"JPEG drawn smaller", Encoded(photo, "JPEG", 80), 25, 17},
        {"PNG with alpha", Encoded(translucent, "PNG")},
        {"PNG of a palette", Encoded(indexed, "PNG")},
        {"BMP", Encoded(photo, "BMP")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const auto [before, now] = BothWays(c.bytes, c.width, c.height);
        EXPECT_EQ(before, now) << "on the window's thread";
        EXPECT_GT(LitPixels(now), 300) << "the picture is drawn, not only the two letters";
        // The preview draws on a worker, where Qt draws images, not pixmaps.
        std::pair<QImage, QImage> worker;
        std::thread([&] { worker = BothWays(c.bytes, c.width, c.height); }).join();
        EXPECT_EQ(worker.first, worker.second) << "on a worker";
        EXPECT_EQ(worker.second, now);

        // Read and written back, the content keeps the picture's bytes.
        const QByteArray content = richtext::Write(*WithPicture(c.bytes, c.width, c.height));
        QTextDocument read;
        ASSERT_TRUE(richtext::Read(content, read));
        EXPECT_EQ(richtext::Write(read), content);
    }
}

// The picture drawn for stored bytes, as reading its content decodes it.
QImage ReadPicture(const QByteArray& bytes)
{
    QTextDocument read;
    EXPECT_TRUE(richtext::Read(richtext::Write(*WithPicture(bytes, 0, 0)), read));
    return read.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("picture1"))).value<QImage>();
}

// A content read again (at each render of a preview after an edit) does not
// decode its photos again, and bytes of the same length but another
// picture never take the decoded picture of the first.
TEST(StoredPicture, APictureReadAgainIsDecodedOnceAndOnlyForItsOwnBytes)
{
    const QImage first = testsupport::NoiseImage(40, 30);
    QImage second = first;
    second.setPixel(20, 15, qRgb(255, 255, 255));
    const QByteArray a = Encoded(first, "BMP");
    const QByteArray b = Encoded(second, "BMP");
    ASSERT_EQ(a.size(), b.size());
    ASSERT_NE(a, b);

    const QImage once = ReadPicture(a);
    const QImage again = ReadPicture(a);
    EXPECT_EQ(once.constBits(), again.constBits()) << "decoded again";
    EXPECT_EQ(ReadPicture(b).pixel(20, 15), qRgb(255, 255, 255)) << "another picture's pixels";
    EXPECT_NE(ReadPicture(a).pixel(20, 15), qRgb(255, 255, 255));
    // On a worker, as the preview reads.
    QImage onWorker;
    std::thread([&] { onWorker = ReadPicture(b); }).join();
    EXPECT_EQ(onWorker.convertToFormat(QImage::Format_RGB32), second.convertToFormat(QImage::Format_RGB32));
}

// A picture too large for the cache of recent decodes, read by two documents
// (the region's editor and its preview), is decoded once; its memory counts
// against the budget of decoded pictures until the last document holding it
// goes, on whichever thread, and is then given back whole.
TEST(StoredPicture, ALargePictureIsDecodedOnceWhileShownAndGivenBackAfter)
{
    QImage plain(6000, 6000, QImage::Format_Indexed8);
    plain.setColorTable({qRgb(0, 0, 255), qRgb(255, 255, 0)});
    plain.fill(0);
    plain.setPixel(3, 0, 1);
    const QByteArray content = richtext::Write(*WithPicture(Encoded(plain, "PNG"), 0, 0));
    const qint64 decoded = qint64(6000) * 6000 * 4;
    const qint64 before = picturebudget::InUse();

    auto editor = std::make_unique<QTextDocument>();
    ASSERT_TRUE(richtext::Read(content, *editor));
    EXPECT_EQ(picturebudget::InUse() - before, decoded);
    auto preview = std::make_unique<QTextDocument>();
    ASSERT_TRUE(richtext::Read(content, *preview));
    EXPECT_EQ(picturebudget::InUse() - before, decoded) << "decoded again";
    const auto shown = [](const QTextDocument& doc) {
        return doc.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("picture1"))).value<QImage>();
    };
    EXPECT_EQ(shown(*editor).constBits(), shown(*preview).constBits());
    EXPECT_EQ(shown(*preview).pixel(3, 0), qRgb(255, 255, 0));

    std::thread([doc = std::move(editor)]() mutable { doc.reset(); }).join();
    EXPECT_EQ(picturebudget::InUse() - before, decoded) << "the preview still shows it";
    preview.reset();
    EXPECT_EQ(picturebudget::InUse(), before);
}

}  // namespace
