// Keyboard mnemonics ("&File") for captions that come from the language
// files without them.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace ui {

// Gives every caption of one menu (or one menu bar) a mnemonic that no other
// caption of the list uses, compared without case. A caption that already
// marks a free character keeps it. Otherwise the first letter of a word is
// preferred, then any other letter or digit of the caption, except inside a
// word of a script whose letters join (Arabic, Persian), which an underline
// would break apart. Modifier letters ("ー") are never chosen. Ideographs and
// kana are typed through an input method, never with one key, so they are
// never chosen: a caption without a usable character gets a Latin letter
// appended in parentheses, "文件(&A)", as applications in those languages
// do. Literal ampersands are kept ("&&"). Empty captions stay empty.
QStringList WithMnemonics(const QStringList& captions);

// The caption without its mnemonic: "(&A)" suffixes and single "&" removed,
// "&&" turned back into "&".
QString WithoutMnemonic(const QString& caption);

// Gives the items of a menu bar or menu, and of every sub-menu in it, their
// mnemonics (each menu on its own). Called after the captions are set.
void MarkMnemonics(QWidget* menuOrBar);

} // namespace ui
