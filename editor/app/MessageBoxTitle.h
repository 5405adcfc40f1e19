// Window managers draw a window's title in their own, often bold, font
// between the window menu and the buttons. A message box or a small dialog
// only as wide as its contents loses the middle of a longer title
// ("Провер... пароля"); this gives it room for the title.
#pragma once

class QWidget;

// For a window laid out by a grid or a box layout (a message box, a dialog).
// Call before the window is shown (it sizes itself when shown); calling
// again follows a changed title.
void KeepTitleRoom(QWidget& window);
