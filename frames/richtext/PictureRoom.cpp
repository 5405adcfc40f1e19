/*
 * Keeps a storage budget per document and checks pictures and text against it before they go in.
 * SetPictureRoom hangs a child object on the document holding a callback that gives the bytes
 * left, the limit, and the texts for messages. It replaces any earlier one, and Qt deletes it with
 * the document. PicturesFit and TextFits find that child and refuse only when the cost exceeds
 * what the callback reports, filling `reason` with cost, room left and limit. A document without a
 * room, or a room without a callback, accepts everything.
 */
#include "frames/richtext/PictureRoom.h"

#include "platform/BoundedRead.h"
#include "display/richtext/StoredPicture.h"

#include <QObject>
#include <QTextDocument>

#include <utility>

namespace richtools {

namespace {

// Rides on the document as its child, so that the room goes with it.
class RoomOfDocument : public QObject {
public:
    RoomOfDocument(QTextDocument& doc, std::function<qint64()> left, qint64 limit, Texts texts)
        : QObject(&doc), left(std::move(left)), limit(limit), texts(std::move(texts))
    {
    }
    std::function<qint64()> left;
    qint64 limit;
    Texts texts;
};

RoomOfDocument* RoomOf(const QTextDocument& doc)
{
    // Told apart by its type (it has no meta-object of its own).
    for (QObject* child : doc.children())
        if (auto* room = dynamic_cast<RoomOfDocument*>(child))
            return room;
    return nullptr;
}

// A negative count is shown as zero.
QString Size(qint64 bytes) { return QString::fromStdString(platform::SizeText(std::uint64_t(std::max<qint64>(0, bytes)))); }

}  // namespace

void SetPictureRoom(QTextDocument& doc, std::function<qint64()> left, qint64 limit, const Texts& texts)
{
    // Deleting first keeps at most one room per document.
    delete RoomOf(doc);
    new RoomOfDocument(doc, std::move(left), limit, texts);
}

bool PicturesFit(const QTextDocument& doc, qint64 storedBytes, QString* reason)
{
    const RoomOfDocument* room = RoomOf(doc);
    if (!room || !room->left || storedBytes <= 0)
        return true;
    // The stored cost of the bytes is weighed, not the raw count.
    const qint64 cost = richtext::StoredCost(storedBytes);
    const qint64 left = room->left();
    if (cost <= left)
        return true;
    if (reason)
        *reason = room->texts.GetParam(QStringLiteral("PictureTooLargeToStore"))
                      .arg(Size(cost), Size(left), Size(room->limit));
    return false;
}

bool TextFits(const QTextDocument& doc, const QString& text, QString* reason)
{
    const RoomOfDocument* room = RoomOf(doc);
    if (!room || !room->left || text.isEmpty())
        return true;
    // A quick bound first: no character takes more than three bytes.
    const qint64 left = room->left();
    if (3 * qint64(text.size()) <= left)
        return true;
    // The exact cost is the text's UTF-8 length.
    const qint64 cost = text.toUtf8().size();
    if (cost <= left)
        return true;
    if (reason)
        *reason = room->texts.GetParam(QStringLiteral("TextTooLargeToStore"))
                      .arg(Size(cost), Size(left), Size(room->limit));
    return false;
}

}  // namespace richtools
