/*
 * Lets QSlider paint itself first, then paints the style's focus frame on top, sized by initFrom
 * to the whole widget, only while focused.
 */
#include "ui/MarkedSlider.h"

#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace ui {

void MarkedSlider::paintEvent(QPaintEvent* event)
{
    QSlider::paintEvent(event);
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.backgroundColor = palette().color(QPalette::Window);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}

} // namespace ui
