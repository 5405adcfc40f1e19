#include "display/richtext/StoredPicture.h"

#include "document/PictureBudget.h"
#include "document/PictureFile.h"
#include "platform/Cancel.h"
#include "display/richtext/RichContent.h"

#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include <deque>
#include <mutex>
#include <vector>

namespace richtext {

namespace {

// The stored bytes live beside the image under a name of their own scheme:
// a resource the document lacks is then never looked for as a file.
QUrl BytesUrl(const QString& name) { return QUrl(QStringLiteral("tavrel-stored-picture:") + name); }

// Opaque pictures are held as RGB32 and others as premultiplied ARGB32: the
// forms the window's pixmaps take as they are, so that drawing never
// converts the whole picture again. The pixels drawn stay the same.
// The form converted to is counted in the memory budget of decoded pictures
// (the decode it came from gives its share back as it goes).
QImage DrawingFormOf(QImage image)
{
    if (image.isNull())
        return image;
    if (!image.hasAlphaChannel())
        return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return image;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage DrawingForm(QImage image)
{
    return picturebudget::Held(DrawingFormOf(std::move(image)));
}

// The pictures decoded last, by their stored bytes. A text's content is read
// again at each render of its preview and on each edit, and a 12-megapixel
// photo takes a tenth of a second to decode; the same bytes decode to the
// same image, which is shared (not copied) by every reader. Bounded in
// pixels, so that at most a few photos stay held once no document has them.
// A picture still shown by some document (the region's editor, the panel's
// render, the compiler) is found as well, however large, so that one decode
// serves them all within the memory budget.
class DecodedPictures {
public:
    struct Entry {
        QByteArray bytes;
        QImage image;
    };

    // The held entry of these bytes (its own copy of them, shared by every
    // picture of these bytes), or a null image.
    Entry Find(const QByteArray& bytes)
    {
        std::lock_guard lock(mutex_);
        for (auto it = held_.begin(); it != held_.end(); ++it) {
            // The same array (the data a kept base64 text stands for) needs
            // no comparing.
            const bool same = it->bytes.size() == bytes.size() &&
                              (it->bytes.constData() == bytes.constData() || it->bytes == bytes);
            if (!same)
                continue;
            Entry entry = *it;
            held_.erase(it);
            held_.push_front(entry);
            return entry;
        }
        for (auto it = live_.begin(); it != live_.end();) {
            if (it->bytes.size() != bytes.size() || it->bytes != bytes) {
                ++it;
                continue;
            }
            if (QImage image = picturebudget::Again(it->id); !image.isNull())
                return {it->bytes, std::move(image)};
            it = live_.erase(it);
        }
        return {};
    }

    void Keep(const QByteArray& bytes, const QImage& image)
    {
        if (image.isNull())
            return;
        std::lock_guard lock(mutex_);
        if (const quint64 id = picturebudget::HeldId(image)) {
            // Pictures no document shows any longer are forgotten as others come.
            std::erase_if(live_, [](const Live& l) { return picturebudget::Again(l.id).isNull(); });
            live_.push_back({bytes, id});
        }
        const qint64 pixels = qint64(image.width()) * image.height();
        if (pixels > kPixels)
            return;
        held_.push_front({bytes, image});
        pixels_ += pixels;
        while (pixels_ > kPixels) {
            pixels_ -= qint64(held_.back().image.width()) * held_.back().image.height();
            held_.pop_back();
        }
    }

private:
    struct Live {
        QByteArray bytes;
        quint64 id = 0;
    };
    static constexpr qint64 kPixels = qint64(32) << 20;
    std::mutex mutex_;
    std::deque<Entry> held_;
    std::vector<Live> live_;
    qint64 pixels_ = 0;
};

DecodedPictures& Decoded()
{
    static DecodedPictures pictures;
    return pictures;
}

}  // namespace

StoredPicture PictureFromFile(PictureFile& file)
{
    const QByteArray format = file.Format();
    const bool ownBytes = format == "jpeg" || format == "png";
    // The same picture again (a photo pasted five times, a file inserted
    // twice) is not decoded again: it shares the bytes and the image held
    // for it, so the document holds one copy of each however often it
    // shows the picture.
    if (ownBytes) {
        if (DecodedPictures::Entry held = Decoded().Find(file.Bytes());
            !held.image.isNull() && held.image.size() == file.SourceSize())
            return {std::move(held.bytes), std::move(held.image), file.FrameCount()};
    }
    QImage image = DrawingForm(file.First());
    if (image.isNull())
        return {.overBudget = file.OverBudget()};
    const int frames = file.FrameCount();
    if (ownBytes && image.size() == file.SourceSize()) {
        Decoded().Keep(file.Bytes(), image);
        return {file.Bytes(), std::move(image), frames};
    }
    return {PngBytes(image), std::move(image), frames};
}

StoredPicture PictureFromBytes(const QByteArray& bytes)
{
    PictureFile file(bytes, QString());
    return PictureFromFile(file);
}

StoredPicture PictureFromImage(const QImage& image)
{
    QImage drawn = DrawingForm(image);
    QByteArray png = PngBytes(drawn);
    if (png.isEmpty())
        return {};
    // The same pixels again share what is held for them, as above.
    if (DecodedPictures::Entry held = Decoded().Find(png); !held.image.isNull())
        return {std::move(held.bytes), std::move(held.image)};
    Decoded().Keep(png, drawn);
    return {std::move(png), std::move(drawn)};
}

StoredPicture PictureFromStored(const QByteArray& bytes)
{
    // Content read on a worker for work that was given up is not decoded
    // further: the decoding stops, and so does the read.
    platform::ThrowIfCancelled();
    if (DecodedPictures::Entry held = Decoded().Find(bytes); !held.image.isNull())
        return {std::move(held.bytes), std::move(held.image)};
    PictureFile file(bytes, QString());
    QImage image = DrawingForm(file.First());
    platform::ThrowIfCancelled();
    Decoded().Keep(bytes, image);
    return {bytes, std::move(image), 1, file.OverBudget()};
}

void AddPicture(QTextDocument& doc, const QString& name, const StoredPicture& picture)
{
    doc.addResource(QTextDocument::ImageResource, BytesUrl(name), picture.bytes);
    if (picture.image.isNull())
        doc.addResource(QTextDocument::ImageResource, QUrl(name), picture.bytes);
    else
        doc.addResource(QTextDocument::ImageResource, QUrl(name), picture.image);
}

QByteArray StoredBytes(const QTextDocument& doc, const QString& name)
{
    const QVariant res = doc.resource(QTextDocument::ImageResource, QUrl(name));
    if (res.typeId() == QMetaType::QByteArray)
        return res.toByteArray();
    if (!res.canConvert<QImage>())
        return {};
    // A picture put in by AddPicture has its bytes; one held only as an
    // image is stored as PNG.
    if (const QVariant bytes = doc.resource(QTextDocument::ImageResource, BytesUrl(name));
        bytes.typeId() == QMetaType::QByteArray && !bytes.toByteArray().isEmpty())
        return bytes.toByteArray();
    return PngBytes(res.value<QImage>());
}

void CopyPicture(const QTextDocument& source, const QString& from, QTextDocument& target, const QString& to)
{
    const QVariant drawn = source.resource(QTextDocument::ImageResource, QUrl(from));
    if (drawn.typeId() != QMetaType::QByteArray && drawn.canConvert<QImage>()) {
        AddPicture(target, to, StoredPicture{StoredBytes(source, from), drawn.value<QImage>()});
        return;
    }
    target.addResource(QTextDocument::ImageResource, QUrl(to), drawn);
}

QString PicturesOverBudgetText(int count, const QString& words)
{
    const QString text = words.isEmpty()
                             ? QStringLiteral("%1 pictures were left out: the pictures decoded at once would take "
                                              "more than the %2 MB of memory they may have.")
                             : words;
    return text.arg(count).arg(picturebudget::Bytes() / (1024 * 1024));
}

qint64 StoredCost(qint64 storedBytes)
{
    return (storedBytes + 2) / 3 * 4;
}

}  // namespace richtext
