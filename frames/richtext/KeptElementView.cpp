/*
 * A text-object handler registered on a document's layout draws each kept object as a dashed grey
 * box, labelled with the table's size and sized from the document's default font.
 */
#include "frames/richtext/KeptElementView.h"

#include "display/richtext/RichContent.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>

namespace richtools {

void KeptElementView::InstallOn(QTextDocument& doc)
{
    // The view is parented to doc, so it goes when the document goes.
    doc.documentLayout()->registerHandler(richtext::kKeptObject, new KeptElementView(&doc));
}

QString KeptElementView::Label(const QTextFormat& format)
{
    const int rows = format.intProperty(richtext::kKeptRows);
    const int cols = format.intProperty(richtext::kKeptCols);
    // intProperty reads 0 for an absent property, so a format without a size gets the ellipsis.
    if (rows < 1 || cols < 1)
        return QStringLiteral("\u2026");
    return QStringLiteral("%1 \u00d7 %2").arg(rows).arg(cols);
}

QSizeF KeptElementView::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format)
{
    const QFontMetricsF metrics(doc->defaultFont());
    const QString label = QStringLiteral("\u229e ") + Label(format);
    // Label width plus 8 and font height plus 4 leave a few pixels of room inside the box.
    return {metrics.horizontalAdvance(label) + 8, metrics.height() + 4};
}

void KeptElementView::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int,
                                 const QTextFormat& format)
{
    painter->save();
    QPen pen(Qt::gray);
    pen.setStyle(Qt::DashLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Inset by half a pixel so the line falls inside rect.
    painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    painter->setFont(doc->defaultFont());
    painter->drawText(rect, Qt::AlignCenter, QStringLiteral("\u229e ") + Label(format));
    painter->restore();
}

}  // namespace richtools
