#include "ProjectStamp.h"

#include "NkqFile.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

QByteArray Hash(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

// Hash of the file's bytes, read in pieces; none when it cannot be read.
std::optional<QByteArray> FileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result();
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

bool ProjectStamp::ChangedOutside(const QString& path) const { return FileHash(path) != file_; }
