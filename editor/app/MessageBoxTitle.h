// Window managers draw a window's title in their own, often bold, font
// between the window menu and the buttons. A message box only as wide as its
// text loses the middle of a longer title; this gives it room for the title.
#pragma once

class QMessageBox;

// Call before the box is shown (it sizes itself when shown); calling again
// follows a changed title.
void KeepTitleRoom(QMessageBox& box);
