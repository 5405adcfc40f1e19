/*
 * Fills the whole widget with the colour, then draws any picture at its top-left corner. Each
 * setter schedules a repaint, but SetColor skips it when the colour is unchanged.
 */
#include "editor/widgets/PicturePanel.h"

#include <QPainter>

PicturePanel::PicturePanel(QWidget* parent) : QWidget(parent)
{
    // paintEvent covers every pixel with the fill, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PicturePanel::SetPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

void PicturePanel::SetColor(const QColor& color)
{
    if (color_ == color)
        return;
    color_ = color;
    update();
}

void PicturePanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), color_);
    if (!picture_.isNull())
        p.drawImage(QPoint(0, 0), picture_);
}
