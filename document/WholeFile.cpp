#include "document/WholeFile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* reason)
{
    // Unbuffered, so that a write the disk refuses fails here: a buffered
    // file would write its last part only while committing, and a failure
    // there still lets the temporary file replace the target.
    QSaveFile file(path);
    const auto fail = [&](const QString& why) {
        file.cancelWriting();
        if (reason)
            *reason = why;
        return false;
    };
    // Only a regular file is written over, as only a regular file is read.
    // QSaveFile follows links and puts its temporary file in the target's
    // place: a link to a device would replace the device for anyone allowed
    // to write beside it, and a FIFO would be swapped for a file.
    if (const QFileInfo target(path); target.exists() && !target.isFile())
        return fail(QStringLiteral("not a regular file"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        // A write cut short by a full disk sets no error on the file, only
        // errno.
        const int code = errno;
        return fail(file.error() != QFileDevice::NoError || code == 0 ? file.errorString() : qt_error_string(code));
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}
