// Small pieces the main window's source files share.
#pragma once

#include "document/NLanguage.h"

#include <QString>

class NSetting;
class QModelIndex;

namespace mainform {

// The communication panel's narrowest width (what a crowded status bar
// leaves it) and the room its text has there: a port's name is cut to fit.
constexpr int kCommPanelWidth = 200;
constexpr int kCommTextWidth = 168;

// The stored language, English when the setting names none.
NLanguage::NLangType LanguageOf(const NSetting& s);

// A file dialog's filter: the file type's text followed by its pattern in
// parentheses, where the dialog takes the pattern from.
QString FileFilter(const QString& text, const QString& pattern);

// The depth of a tree node: 0 a screen, 1 a program, 2 a region.
int NodeLevel(const QModelIndex& index);

} // namespace mainform
