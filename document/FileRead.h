// The one way the program reads a file whole: settings, Advert, language,
// project, page, picture, border pattern, firmware and display image files all
// come through here. Only a regular file is read (a FIFO, a folder or a device
// in its place is refused without waiting), never more than the limit of its
// kind, and a refusal carries a message naming the file that the caller shows.
#pragma once

#include <QByteArray>
#include <QString>

namespace fileread {

enum class Kind { Settings, Advert, Language, Project, Page, Picture, Pattern, Firmware, Image };

// The largest file of a kind that is read, in bytes.
qint64 Limit(Kind kind);

// True when a file of `size` bytes of that kind is within what Read takes.
// Writers ask this before they write, so that what they write opens again;
// `reason` then gets the words Read gives, e.g. "is too large (more than 64 MB)".
bool Fits(Kind kind, qint64 size, QString* reason = nullptr);

struct Result {
    QByteArray bytes;
    // Empty when the file was read; else "<file>: <reason>".
    QString error;
    // The reason alone, without the file's name.
    QString reason;
    // 0 when read, else an errno value (ENOENT, EISDIR, ENODEV, EFBIG, ...).
    int code = 0;

    bool Ok() const { return code == 0; }
};

// True when there is nothing at `path`, not even a link to nothing: the one
// test of a file that "does not exist". A name the system refuses for
// another reason (one longer than it takes, say) is not absent, and Read
// gives the reason.
bool Absent(const QString& path);

// `path` as the user or the program gave it; names that are not valid UTF-8
// are passed to the system as the bytes they were (QFile::encodeName).
Result Read(const QString& path, Kind kind);

}  // namespace fileread
