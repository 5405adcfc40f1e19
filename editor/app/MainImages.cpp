/*
 * Draws the main image list's icons in code, each on a transparent 16 by 16 canvas from Canvas;
 * MainImage picks by index, sending 7, 8 and 20 to their own painters and every other index to
 * NodeImage's coloured shape.
 */
#include "editor/app/MainImages.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap Canvas()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    return pm;
}

QIcon SerialImage(bool open)
{
    QPixmap pm = Canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Open draws a green plug; closed draws the same plug in grey with a red stroke across it.
    const QColor c = open ? QColor(40, 150, 60) : QColor(150, 150, 150);
    p.setPen(c.darker());
    p.setBrush(c);
    p.drawRoundedRect(2, 4, 12, 8, 2, 2);
    p.setBrush(Qt::white);
    for (int x : {5, 8, 11})
        p.drawEllipse(QPointF(x, 8), 1, 1);
    if (!open) {
        p.setPen(QPen(QColor(200, 40, 40), 2));
        p.drawLine(3, 13, 13, 3);
    }
    return QIcon(pm);
}

QIcon EthernetImage()
{
    QPixmap pm = Canvas();
    QPainter p(&pm);
    p.setPen(QColor(30, 70, 150));
    p.setBrush(QColor(70, 120, 210));
    p.drawRect(2, 3, 12, 9);
    p.setBrush(QColor(30, 70, 150));
    p.drawRect(5, 12, 6, 2);
    p.setPen(Qt::white);
    p.drawLine(5, 6, 11, 6);
    p.drawLine(5, 8, 11, 8);
    return QIcon(pm);
}

QIcon NodeImage(int index)
{
    QColor c;
    // Indexes not listed here fall back to plain grey.
    switch (index) {
    case 0: c = QColor(70, 110, 200); break;
    case 1: c = QColor(90, 160, 90); break;
    case 2: c = QColor(220, 60, 60); break;
    case 3: c = QColor(200, 120, 40); break;
    case 4: c = QColor(150, 80, 180); break;
    case 16: c = QColor(40, 160, 170); break;
    case 23: c = QColor(190, 170, 40); break;
    case 25: c = QColor(120, 120, 120); break;
    default: c = Qt::gray; break;
    }
    QPixmap pm = Canvas();
    QPainter p(&pm);
    p.setBrush(c);
    p.setPen(c.darker());
    // Only 0 (a rectangle) and 1 (a circle) change the shape; every other index gets a rounded
    // square.
    if (index == 0)
        p.drawRect(1, 3, 13, 10);
    else if (index == 1)
        p.drawEllipse(2, 2, 11, 11);
    else
        p.drawRoundedRect(3, 3, 10, 10, 2, 2);
    return QIcon(pm);
}

} // namespace

QIcon MainImage(int index)
{
    switch (index) {
    // 7 and 8 are the same picture, open and crossed out.
    case 7: return SerialImage(true);
    case 8: return SerialImage(false);
    case 20: return EthernetImage();
    default: return NodeImage(index);
    }
}
