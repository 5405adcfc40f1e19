// A slider that shows clearly when it has the keyboard focus. The style marks
// a focused slider only by a slightly darker groove outline, too faint to find
// the keyboard by, above all in a window that opens with a slider first.
#pragma once

#include <QSlider>

namespace ui {

class MarkedSlider : public QSlider {
public:
    using QSlider::QSlider;

protected:
    // The slider, then the style's focus rectangle around it while it has
    // the focus (the style draws it, as for other controls, once the window
    // shows where the keyboard is).
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ui
