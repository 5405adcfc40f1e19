// Tab order that follows what the user sees.
#pragma once

class QWidget;

namespace ui {

// Chains the controls under `root` that take the focus with Tab in the order
// of its layouts: grid cells row by row, form rows label before field, boxes
// in their order, pages of tab and stacked widgets one after another, the
// tab bar before its pages. The order is logical: in a right-to-left window
// it runs from right to left, as the layouts mirror. Controls outside any
// layout keep their place. Call it once the window is built.
void FollowLayoutTabOrder(QWidget* root);

} // namespace ui
