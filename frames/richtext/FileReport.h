// Reading a file the user picked to import or open, and the text that
// reports one that cannot be used: the same in the rich-text tools of the
// frames and in the page editor.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace richtools {

// "<path> (<reason>)", the path in the system's form.
QString FileReport(const QString& path, const QString& reason);

// True when the file can be opened for reading; else false with the
// system's reason.
bool CanRead(const QString& path, QString& reason);

// The whole file, or nothing with the system's reason when it cannot be
// opened or read.
std::optional<QByteArray> ReadWholeFile(const QString& path, QString& reason);

}  // namespace richtools
