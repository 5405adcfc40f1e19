// Photos for benchmarks: a 4000 x 3000 photo-like picture (smooth shades
// with a little grain) as the bytes a camera (JPEG) or a browser's copy
// (PNG) gives, and stored text content holding two of them.
#pragma once

#include "display/richtext/RichContent.h"
#include "display/richtext/StoredPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <cstdint>

namespace benchphotos {

enum class Photos { None, Jpeg, Png };

// Made once for the program's run.
inline const QByteArray& PhotoBytes(Photos form)
{
    static const QImage photo = [] {
        QImage image(4000, 3000, QImage::Format_RGB32);
        std::uint32_t seed = 12345;
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int grain = int(seed >> 29);
                line[x] = qRgb((x / 16 + grain) & 255, (y / 12 + grain) & 255, ((x + y) / 28 + grain) & 255);
            }
        }
        return image;
    }();
    static const QByteArray jpeg = [] {
        QByteArray out;
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        photo.save(&buf, "JPEG", 90);
        return out;
    }();
    static const QByteArray png = richtext::PngBytes(photo);
    return form == Photos::Png ? png : jpeg;
}

// The stored content `text` with two photos put before it.
inline QByteArray ContentWithPhotos(const QByteArray& text, Photos form)
{
    QTextDocument doc;
    if (form == Photos::None || !richtext::Read(text, doc))
        return text;
    QTextCursor c(&doc);
    for (int n = 1; n <= 2; ++n) {
        const QString name = QStringLiteral("photo%1").arg(n);
        richtext::AddPicture(doc, name, richtext::PictureFromBytes(PhotoBytes(form)));
        QTextImageFormat f;
        f.setName(name);
        c.insertImage(f);
    }
    return richtext::Write(doc);
}

}  // namespace benchphotos
