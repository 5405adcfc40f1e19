// Two instances of the program on one home each write config.xml at exit.
// The one that exits later keeps what the other changed meanwhile, unless it
// changed the same value itself.
#pragma once

#include <QByteArray>

// Three-way merge of config.xml texts: `base` as this instance read it,
// `ours` as it is now, `disk` as the file holds it now. Every attribute of
// the singular elements (system, NewFile, MainWindow) and the list of
// OpenFile elements as a whole is taken from `ours` where it differs from
// `base`, otherwise from `disk`. Empty when `disk` or `ours` is not
// well-formed.
QByteArray MergeSettingsXml(const QByteArray& base, const QByteArray& ours, const QByteArray& disk);
