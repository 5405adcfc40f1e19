#include "document/PictureFile.h"

#include "document/FileRead.h"
#include "document/PictureBudget.h"
#include "platform/Cancel.h"

#include <QDir>

#include <algorithm>

namespace {

// Qt's own bound on one decoded picture; pictures within it are decoded at
// their own size, as they always were.
constexpr qint64 kUsualDecodedBytes = 128LL * 1024 * 1024;
constexpr qint64 kBytesPerPixel = 4;

qint64 DecodedBytes(QSize size)
{
    return qint64(size.width()) * qint64(size.height()) * kBytesPerPixel;
}

}  // namespace

qint64 PictureBytesDevice::readData(char* data, qint64 maxSize)
{
    return platform::CancelRequested() ? -1 : QBuffer::readData(data, maxSize);
}

PictureFile::PictureFile(const QString& path, QSize shownAt) : name_(path)
{
    fileread::Result read = fileread::Read(path, fileread::Kind::Picture);
    if (!read.Ok()) {
        Fail(read.reason);
        return;
    }
    bytes_ = std::move(read.bytes);
    Open(shownAt);
}

PictureFile::PictureFile(const QByteArray& bytes, const QString& name, QSize shownAt) : name_(name), bytes_(bytes)
{
    Open(shownAt);
}

bool PictureFile::FitsWhole(QSize size, QString* reason)
{
    if (size.isValid() && DecodedBytes(size) <= kMaxDecodedBytes)
        return true;
    if (reason)
        *reason = QStringLiteral("the picture is %1 x %2 pixels, larger than the %3 megapixels a picture may have")
                      .arg(size.width())
                      .arg(size.height())
                      .arg(kMaxDecodedBytes / kBytesPerPixel / 1000000);
    return false;
}

void PictureFile::Open(QSize shownAt)
{
    if (bytes_.isEmpty()) {
        Fail(QStringLiteral("the file is empty"));
        return;
    }
    buffer_.setData(bytes_);
    buffer_.open(QIODevice::ReadOnly);
    reader_ = std::make_unique<QImageReader>(&buffer_);
    reader_->setDecideFormatFromContent(true);
    reader_->setAllocationLimit(int(kMaxDecodedBytes / (1024 * 1024)));
    sourceSize_ = reader_->size();
    // Known once the content has been looked at, before it is read.
    format_ = reader_->format();
    if (!reader_->canRead()) {
        Fail(QStringLiteral("not a picture that can be read (%1)").arg(reader_->errorString()));
        return;
    }
    if (!sourceSize_.isValid() || DecodedBytes(sourceSize_) <= kUsualDecodedBytes)
        return;
    // Beyond the usual bound: decoded at the size it is drawn at, when that
    // is smaller; else it must fit the largest bound.
    if (shownAt.isValid() && !shownAt.isEmpty() && DecodedBytes(shownAt) < DecodedBytes(sourceSize_)) {
        reader_->setScaledSize(shownAt);
        return;
    }
    if (QString why; !FitsWhole(sourceSize_, &why))
        Fail(why);
}

void PictureFile::Fail(const QString& reason)
{
    reason_ = reason;
    error_ = QDir::toNativeSeparators(name_) + QStringLiteral(": ") + reason;
    reader_.reset();
}

QImage PictureFile::Decode()
{
    // The reader fills a picture of the file's own size (most kinds scale
    // after decoding whole), and the scaled one beside it.
    qint64 bytes = sourceSize_.isValid() ? DecodedBytes(sourceSize_) : 0;
    if (const QSize scaled = reader_->scaledSize(); scaled.isValid())
        bytes += DecodedBytes(scaled);
    picturebudget::Share share = picturebudget::TakeForDecode(bytes);
    if (!share.Taken()) {
        if (platform::CancelRequested())
            return {};
        overBudget_ = true;
        Fail(QStringLiteral("the pictures decoded at once would take more than the %1 MB of memory they may have")
                 .arg(picturebudget::Bytes() / (1024 * 1024)));
        return {};
    }
    return picturebudget::Held(reader_->read(), std::move(share));
}

QImage PictureFile::First()
{
    if (!reader_)
        return {};
    const QImage image = Decode();
    if (image.isNull() && reader_)
        Fail(QStringLiteral("not a picture that can be read (%1)").arg(reader_->errorString()));
    return image;
}

int PictureFile::FrameCount() const
{
    return reader_ ? std::max(0, reader_->imageCount()) : 0;
}

QImage PictureFile::Next()
{
    if (!reader_ || !reader_->canRead())
        return {};
    return Decode();
}
