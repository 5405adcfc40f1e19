#include "editor/model/ProjectStamp.h"

#include "document/FileRead.h"
#include "document/NkqFile.h"

#include <cerrno>

namespace {

// What a file holds, read through the bounded reader so that nothing put in
// the project's place can block or run on without end; none when no file is
// there. A file that is there but is not read (something other than a
// regular file, one beyond the size of a project, one without permission)
// gives a null array, which equals no bytes the screen wrote or read, so
// that such a file always counts as changed.
std::optional<QByteArray> FileBytes(const QString& path)
{
    fileread::Result read = fileread::Read(path, fileread::Kind::Project);
    if (read.Ok())
        return read.bytes.isNull() ? QByteArray("") : std::move(read.bytes);
    if (read.code == ENOENT)
        return std::nullopt;
    return QByteArray();
}

} // namespace

void ProjectStamp::Read(const NkqFile& document, const QString& path, bool newScreen)
{
    file_ = FileBytes(path);
    if (newScreen) {
        document_ = std::nullopt;
        return;
    }
    // A screen read as it was written holds one copy of its bytes.
    const QByteArray bytes = document.ToXml();
    document_ = file_ && *file_ == bytes ? *file_ : bytes;
}

void ProjectStamp::Written(const NkqFile& document) { Written(document.ToXml()); }

void ProjectStamp::Written(const QByteArray& bytes)
{
    document_ = bytes;
    file_ = bytes;
}

bool ProjectStamp::Edited(const NkqFile& document) const { return Edited(document.ToXml()); }

bool ProjectStamp::Edited(const QByteArray& bytes) const { return !document_ || bytes != *document_; }

bool ProjectStamp::ChangedOutside(const QString& path) const
{
    const std::optional<QByteArray> now = FileBytes(path);
    return (now && now->isNull()) || now != file_;
}
