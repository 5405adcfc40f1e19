// Saves a screen's project file on a worker thread, so that the window keeps
// answering while megabytes of XML are made, compared, written and synced
// to the disk. The worker sees only copies: the document's (whose pictures
// and texts it shares until either side changes them) and what the file
// held when the screen last read or wrote it. The result waits in a future;
// a message to a window of its own wakes the window's thread, which hands
// it to the screen.
#pragma once

#include "editor/model/ProjectStamp.h"

#include "display/render/WorkerResult.h"
#include "platform/qt/QtWindow.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class NkqFile;

class ProjectWriter {
public:
    enum class Outcome {
        Written,        // the file now holds `bytes`
        Unchanged,      // the file held those very bytes: nothing written
        ChangedOutside, // the file is not what the screen last read or wrote: nothing written
        Failed,         // not written (`error` says why); the file is as it was
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        QByteArray bytes;
        QString error;
    };

    // `ended` runs on the window's thread once a save has ended and its
    // result waits to be taken (unless it was taken already).
    explicit ProjectWriter(std::function<void()> ended);
    ProjectWriter(const ProjectWriter&) = delete;
    ProjectWriter& operator=(const ProjectWriter&) = delete;
    // Waits for a save under way: a file is never left half replaced.
    ~ProjectWriter() = default;

    // Saves `document` to `path` on the worker. Unless `overwrite`, a file
    // changed outside since `stamp` is left alone and a document whose bytes
    // the file holds already is not written. Only when no save is Running.
    void Start(std::unique_ptr<NkqFile> document, const QString& path, const ProjectStamp& stamp, bool overwrite);
    // From Start until the result is taken.
    bool Running() const { return worker_.Running(); }
    // The result of the save, waiting for it to end; empty when none runs.
    std::optional<Result> Take() { return worker_.Take(); }

    // What the worker does, on the calling thread.
    static Result Save(const NkqFile& document, const QString& path, const ProjectStamp& stamp, bool overwrite);

private:
    static constexpr platform::UINT kEnded = platform::WM_USER + 1;

    std::function<void()> ended_;
    QObject context_;
    platform::QtWindow window_;
    // Last: waited for before the window goes.
    display::WorkerResult<Result> worker_;
};
