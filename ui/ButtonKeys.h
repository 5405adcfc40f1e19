// Enter on a focused button.
#pragma once

class QWidget;

namespace ui {

// Enter (or the keypad's Enter) on a push button of `window` that has the
// focus presses it, as Space does, also when the button is not the window's
// default button. Buttons made later are covered whenever the window is
// shown. Enter elsewhere is left alone.
void EnterPressesFocusedButton(QWidget& window);

} // namespace ui
