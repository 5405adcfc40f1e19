#include "WholeFile.h"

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
