// Enter in the controller windows belongs to the field that has the focus.
#pragma once

class QDialog;

namespace commui {

// Makes sure no push button of `dialog` is ever its default button, so Enter
// in a line edit, spin box, combo box or time edit is not passed on as a
// click. These windows have no single obvious action: Qt would otherwise
// make the first button the default and Enter would send a command to the
// controller, rescan or re-list while the user is only typing. The buttons
// are checked whenever the window is shown, so buttons made after this call
// are covered too. Fields that act on Enter (returnPressed, editingFinished)
// keep doing so. Enter on a button that has the focus presses that button,
// as Space does.
void NoDefaultButton(QDialog& dialog);

} // namespace commui
