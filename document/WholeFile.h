// Writing a whole file at once, atomically: the bytes go to a temporary file
// beside the target, which replaces the target only when every byte was
// written. On any failure the target is left as it was.
#pragma once

#include <QByteArray>
#include <QString>

// False when the file could not be written; `reason` (when given) then holds
// the system's words for it, such as "No space left on device", or "not a
// regular file" when something else (a folder, a FIFO, a device, or a link to
// one of them) is at `path`: only a regular file is written over.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* reason = nullptr);
