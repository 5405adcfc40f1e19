// Keeps a second copy of the program from running: a lock file named
// "Mirelo" in the user's runtime directory, held until the process ends. A
// lock left behind by a copy that died is taken over.
#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

class SingleInstance {
public:
    // `directory` empty: the user's runtime directory (or the temporary
    // directory when there is none).
    explicit SingleInstance(const QString& directory = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock (also when it already did).
    bool Acquire();
    bool Held() const { return held_; }
    QString LockPath() const { return path_; }

    static constexpr const char* kName = "Mirelo";
    // Shown, untranslated, when another copy holds the lock.
    static QString RunningMessage() { return QStringLiteral("Application is running?"); }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
};
