// Reading a picture file for the LEDs or for a page: the bytes come through
// the one file reader, the decoding from memory. A picture too large to be
// decoded whole in the usual memory bound is decoded at the size it will be
// shown, so a big photo still works; only a picture that truly cannot be
// decoded is refused, with the reason. Every decode goes through the one
// memory budget of decoded pictures (PictureBudget.h).
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

#include <memory>

// The bytes of a picture being decoded. Reading them stops once the work
// that decodes is given up (platform::CancelRequested), so that a decoder
// in the middle of a big picture ends at once.
class PictureBytesDevice : public QBuffer {
protected:
    qint64 readData(char* data, qint64 maxSize) override;
};

class PictureFile {
public:
    // The most memory one decoded picture may take, in bytes.
    static constexpr qint64 kMaxDecodedBytes = 512LL * 1024 * 1024;

    // `shownAt`, when valid, is the size the picture is drawn at: a picture
    // beyond the usual bound is decoded at that size instead of its own.
    explicit PictureFile(const QString& path, QSize shownAt = {});
    // A picture already in memory (pasted, or embedded in a page); `name`
    // names it in messages.
    PictureFile(const QByteArray& bytes, const QString& name, QSize shownAt = {});
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // The first picture (the first frame of an animation), or a null image
    // with Error() telling why.
    QImage First();
    // The next frame of an animation; null after the last one.
    QImage Next();
    // How many frames the file holds, counted from their headers without
    // decoding any (1 for a still picture; 0 when unknown). Reading goes on
    // where it was.
    int FrameCount() const;

    // "<file>: <reason>" once something failed, else empty.
    const QString& Error() const { return error_; }
    // The reason alone.
    const QString& Reason() const { return reason_; }
    // Whether the picture was refused because the decoded pictures of the
    // program would take more than their memory budget (PictureBudget.h).
    bool OverBudget() const { return overBudget_; }
    // The file's bytes as read, and the kind its content is ("jpeg", "png",
    // "gif", ...; empty when it is no picture).
    const QByteArray& Bytes() const { return bytes_; }
    const QByteArray& Format() const { return format_; }
    // The picture's own size (before any scaling); invalid when unknown.
    QSize SourceSize() const { return sourceSize_; }

    // A picture of `size` that can be decoded whole; else false with the reason.
    static bool FitsWhole(QSize size, QString* reason = nullptr);

private:
    void Open(QSize shownAt);
    void Fail(const QString& reason);
    // Reads the next picture within the memory budget; null when refused.
    QImage Decode();

    QString name_;
    QByteArray bytes_;
    PictureBytesDevice buffer_;
    std::unique_ptr<QImageReader> reader_;
    QSize sourceSize_;
    QByteArray format_;
    QString error_;
    QString reason_;
    bool overBudget_ = false;
};
