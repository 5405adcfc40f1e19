#include "editor/app/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

SingleInstance::SingleInstance(const QString& directory)
{
    QString dir = directory;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    path_ = QDir(dir).filePath(QString::fromLatin1(kName));
    lock_ = std::make_unique<QLockFile>(path_);
    // A live holder keeps its lock however long it runs; only a lock whose
    // process is gone counts as stale (QLockFile checks the process id).
    lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::Acquire()
{
    if (held_)
        return true;
    held_ = lock_->tryLock(0);
    if (!held_ && lock_->error() == QLockFile::LockFailedError) {
        // tryLock already removes a lock whose process has died; a second
        // attempt covers a holder that ended between the two checks.
        qint64 pid = 0;
        QString host, app;
        if (lock_->getLockInfo(&pid, &host, &app) && pid > 0 && !QDir(QStringLiteral("/proc/%1").arg(pid)).exists()) {
            lock_->removeStaleLockFile();
            held_ = lock_->tryLock(0);
        }
    }
    return held_;
}
