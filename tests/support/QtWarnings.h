// Collects what Qt prints through its message handler while an instance
// lives, from any thread, so that a test can fail on a warning that would
// otherwise only scroll past on the console.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

namespace testsupport {

class QtWarnings {
public:
    QtWarnings()
    {
        std::lock_guard lock(Mutex());
        Lines().clear();
        previous_ = qInstallMessageHandler(&Collect);
    }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;

    // The messages so far that contain `part`.
    QStringList Containing(const QString& part) const
    {
        std::lock_guard lock(Mutex());
        return Lines().filter(part);
    }

private:
    static void Collect(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        std::lock_guard lock(Mutex());
        Lines() << text;
    }
    static std::mutex& Mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }

    QtMessageHandler previous_ = nullptr;
};

}  // namespace testsupport
