// Reading a file the user picked to import or open, and the text that
// reports one that cannot be used: the same in the rich-text tools of the
// frames and in the page editor.
#pragma once

#include "document/FileRead.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace richtools {

// "<path> (<reason>)", the path in the system's form.
QString FileReport(const QString& path, const QString& reason);

// True when the file can be read as a file of `kind`; else false with the
// reason.
bool CanRead(const QString& path, QString& reason, fileread::Kind kind);

// The whole file, or nothing with the reason when it is no regular file,
// is larger than its kind allows, or cannot be opened or read.
std::optional<QByteArray> ReadWholeFile(const QString& path, QString& reason,
                                        fileread::Kind kind = fileread::Kind::Page);

}  // namespace richtools
