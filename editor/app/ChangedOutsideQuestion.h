// The question asked before a screen is written to a project file that was
// changed (or removed) outside the program since the screen read or wrote it.
#pragma once

#include "editor/model/NEditorHost.h"

#include <QString>

#include <functional>

class QWidget;

// A warning box naming `path`, with Overwrite, Save as, Discard (only when
// `closing`) and Cancel (also Escape and the close button, which keep
// everything as it is). `text` looks language keys up.
NEditorHost::OutsideChange AskChangedOutside(QWidget* parent, const QString& title, const QString& path, bool closing,
                                             const std::function<QString(const QString& key)>& text);
