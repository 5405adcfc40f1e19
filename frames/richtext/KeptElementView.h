// How an editor shows a kept element (a table beyond the reader's bounds,
// held as stored; see richtext::ReadBeyond): a dashed box with the table's
// size, where the table stands, so that the user sees that something is
// there and can select or delete it like a character.
#pragma once

#include <QObject>
#include <QTextObjectInterface>

class QTextDocument;

namespace richtools {

class KeptElementView : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    using QObject::QObject;

    // Shows the kept elements of doc's layout through a view owned by doc.
    static void InstallOn(QTextDocument& doc);

    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;

    // The box's label: "rows x cols", or an ellipsis for a table kept for
    // nesting too deeply (its size is not read).
    static QString Label(const QTextFormat& format);
};

}  // namespace richtools
