/*
 * Serves a sealed document's pictures only from data URLs: loadResource takes the bytes
 * DataUrlPayload finds in an image name and otherwise returns an empty value, so nothing is loaded
 * from a file or web address.
 */
#include "display/richtext/SealedDocument.h"

#include <QUrl>
#include <QVariant>

namespace richtext {

QVariant SealedDocument::loadResource(int type, const QUrl& name)
{
    if (type == QTextDocument::ImageResource) {
        const QByteArray data = DataUrlPayload(name.toString());
        if (!data.isEmpty())
            return data;
    }
    return {};
}

QByteArray DataUrlPayload(const QString& name)
{
    if (!name.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return {};
    const qsizetype comma = name.indexOf(QLatin1Char(','));
    if (comma < 0)
        return {};
    // The text between "data:" and the first comma, e.g. "image/png;base64" for
    // "data:image/png;base64,AAAA".
    const QString meta = name.mid(5, comma - 5);
    const QByteArray payload = name.mid(comma + 1).toLatin1();
    // Without ";base64" the payload is taken as percent-encoded.
    return meta.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive) ? QByteArray::fromBase64(payload)
                                                                        : QByteArray::fromPercentEncoding(payload);
}

}  // namespace richtext
