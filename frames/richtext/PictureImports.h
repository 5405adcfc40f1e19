// The pictures a rich-text tool set imports from files, decoded on a worker
// so that the window keeps answering while a big picture decodes (a photo
// takes a quarter of a second, a large GIF most of one). Each picture chosen
// waits with a cursor on the place the caret held when it was chosen; the
// document moves that cursor with every edit made meanwhile, so the picture
// goes in where it was meant to, and what was typed in the meantime stays.
// Pictures go in one after the other, in the order chosen. The worker sees
// only the file's path; the cursor, the editor and the tool set stay on the
// window's thread.
#pragma once

#include "display/render/WorkerResult.h"
#include "display/richtext/StoredPicture.h"
#include "platform/qt/QtWindow.h"

#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>

#include <deque>
#include <functional>
#include <memory>

class RichTextTools;

class PictureImports {
public:
    explicit PictureImports(RichTextTools& tools);
    ~PictureImports();
    PictureImports(const PictureImports&) = delete;
    PictureImports& operator=(const PictureImports&) = delete;

    // Decodes the picture file at `path` and inserts it at `at` in the
    // format `typing`; a picture that cannot be had is reported as the
    // tool set reports an import that failed.
    void Queue(const QString& path, const QTextCursor& at, const QTextCharFormat& typing);
    // True while a picture queued has not gone in (or been refused) yet.
    bool Pending() const { return !waiting_.empty() || inserting_; }
    // Gives up every picture waiting: the editor shows other content now.
    void DropAll();

    // Reports made between Begin and End, and those of the pictures queued
    // meanwhile, go to `told` as one list once the last of those pictures
    // is in (at End when none is waiting).
    void BeginBatch();
    void EndBatch(std::function<void(const QStringList& reports)> told);
    // Where a report of an import goes: the open batch's list, else the
    // tool set's own report.
    void Report(const QString& text);

private:
    struct Batch {
        QStringList reports;
        int waiting = 0;
        bool ended = false;
        std::function<void(const QStringList&)> told;
    };
    struct Waiting {
        QString path;
        QTextCursor at;
        bool selected = false;   // chosen over a selection, which it replaces
        QTextCharFormat typing;
        std::shared_ptr<Batch> batch;
    };
    struct Decoded {
        richtext::StoredPicture picture;
        QString reason;
    };

    void StartNext();
    void TakeDecoded();
    void Insert(Waiting& picture, const Decoded& decoded);
    void Done(const std::shared_ptr<Batch>& batch);
    static void ReportTo(RichTextTools& tools, const std::shared_ptr<Batch>& batch, const QString& text);

    static constexpr platform::UINT kDecoded = platform::WM_USER + 1;

    RichTextTools& tools_;
    std::deque<Waiting> waiting_;   // the front one is being decoded
    bool inserting_ = false;        // one decoded is going in
    std::shared_ptr<Batch> batch_;  // open between BeginBatch and EndBatch
    std::unique_ptr<platform::QtWindow> window_;
    display::WorkerResult<Decoded> decoder_;   // last: stopped first
};
