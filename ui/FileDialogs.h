// The file dialogs of every window: Qt's own dialog, in the interface's
// language. Qt's file list writes its dates and sizes with the system's
// locale, whatever language the interface speaks; and in a right-to-left
// interface a path such as "/home/user" reads "home/user/", its first slash
// at the far end. The dialogs made here write dates and sizes with the
// interface's locale and show paths and file names left to right, the rest of
// the dialog mirrored as the interface is.
#pragma once

#include <QString>

class QFileDialog;
class QWidget;

namespace ui {

// Makes `dialog` (not yet shown) one of the program's file dialogs.
void PrepareFileDialog(QFileDialog& dialog);

// An existing file in `dir` matching `filter`; empty when cancelled.
QString OpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);

// A file to write, starting at `path` (a folder, or a file whose name is
// offered); empty when cancelled.
QString SaveFileName(QWidget* parent, const QString& caption, const QString& path, const QString& filter);

// An existing folder, starting in `dir`; empty when cancelled.
QString ExistingFolder(QWidget* parent, const QString& caption, const QString& dir);

}  // namespace ui
