// What the calling thread has written so far: the bytes it passed to
// write(2) and its kin, as the system counts them for each thread
// (/proc/thread-self/io). A test that wants work off the window's thread
// compares this before and after the work, whatever the machine's speed.
#pragma once

#include <QByteArray>
#include <QFile>

#include <optional>

namespace testsupport {

// Empty when the system does not count (no per-thread I/O accounting).
inline std::optional<qint64> BytesThisThreadWrote()
{
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("wchar:")) {
            bool ok = false;
            const qint64 bytes = line.mid(6).trimmed().toLongLong(&ok);
            if (ok)
                return bytes;
        }
    return std::nullopt;
}

}  // namespace testsupport
