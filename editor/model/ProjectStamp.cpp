#include "editor/model/ProjectStamp.h"

#include "document/FileRead.h"
#include "document/NkqFile.h"

#include <QCryptographicHash>

#include <cerrno>

namespace {

QByteArray Hash(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

// What stands for a file that is there but is not read: something other than
// a regular file (a FIFO, a device, a folder), one beyond the size of a
// project, one without permission. It equals no hash of a file that was read,
// so such a file always counts as changed.
const QByteArray kUnread = QByteArrayLiteral("unread");

// Hash of the file's bytes, read through the bounded reader so that nothing
// put in the project's place can block or run on without end; none when no
// file is there.
std::optional<QByteArray> FileHash(const QString& path)
{
    const fileread::Result read = fileread::Read(path, fileread::Kind::Project);
    if (read.Ok())
        return Hash(read.bytes);
    if (read.code == ENOENT)
        return std::nullopt;
    return kUnread;
}

} // namespace

void ProjectStamp::Read(const NkqFile& document, const QString& path, bool newScreen)
{
    document_ = newScreen ? std::nullopt : std::optional(Hash(document.ToXml()));
    file_ = FileHash(path);
}

void ProjectStamp::Written(const NkqFile& document)
{
    document_ = Hash(document.ToXml());
    file_ = document_;
}

bool ProjectStamp::Edited(const NkqFile& document) const
{
    return !document_ || Hash(document.ToXml()) != *document_;
}

bool ProjectStamp::ChangedOutside(const QString& path) const
{
    const std::optional<QByteArray> now = FileHash(path);
    return now == kUnread || now != file_;
}
