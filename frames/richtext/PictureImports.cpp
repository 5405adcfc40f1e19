#include "frames/richtext/PictureImports.h"

#include "frames/richtext/FileReport.h"
#include "frames/richtext/PasteFit.h"
#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichPictures.h"
#include "frames/richtext/RichTextTools.h"

#include "document/PictureFile.h"
#include "platform/Cancel.h"

#include <utility>

PictureImports::PictureImports(RichTextTools& tools) : tools_(tools)
{
    window_ = std::make_unique<platform::QtWindow>(tools.rve, [this](platform::UINT msg, platform::WPARAM,
                                                                      platform::LPARAM) -> platform::LRESULT {
        if (msg == kDecoded)
            TakeDecoded();
        return 0;
    });
}

PictureImports::~PictureImports() = default;

void PictureImports::Queue(const QString& path, const QTextCursor& at, const QTextCharFormat& typing)
{
    Waiting picture{path, at, at.hasSelection(), typing, batch_};
    // Text typed at this place while the picture decodes comes after it, as
    // it would had the picture gone in at once.
    picture.at.setKeepPositionOnInsert(true);
    if (batch_)
        ++batch_->waiting;
    waiting_.push_back(std::move(picture));
    if (waiting_.size() == 1)
        StartNext();
}

void PictureImports::StartNext()
{
    if (waiting_.empty())
        return;
    decoder_.Start(window_->Handle(), kDecoded, [path = waiting_.front().path](std::stop_token stop) {
        // Given up (another content shown, the editor closed): the reader
        // stops at its next read.
        platform::CancelScope scope(stop);
        Decoded decoded;
        try {
            PictureFile file(path);
            decoded.picture = richtext::PictureFromFile(file);
            if (decoded.picture.IsNull())
                decoded.reason = file.Reason();
        } catch (const platform::Cancelled&) {
            decoded = {};
        }
        return decoded;
    });
}

void PictureImports::TakeDecoded()
{
    // A message of a decoding given up may come after the next has started:
    // only a finished one is taken, so the window never waits for a decoder.
    if (!decoder_.Ready())
        return;
    if (waiting_.empty()) {
        // A decoding given up (DropAll): its picture goes now.
        decoder_.Take();
        return;
    }
    std::optional<Decoded> decoded = decoder_.Take();
    Waiting picture = std::move(waiting_.front());
    waiting_.pop_front();
    // What the insertion says may open a message box, whose event loop may
    // bring the next message, or other content (DropAll), meanwhile.
    inserting_ = true;
    if (decoded)
        Insert(picture, *decoded);
    inserting_ = false;
    Done(picture.batch);
    StartNext();
}

void PictureImports::Insert(Waiting& picture, const Decoded& decoded)
{
    RichEdit& edit = *tools_.rve;
    if (picture.at.isNull() || picture.at.document() != edit.document())
        return;
    if (decoded.picture.IsNull()) {
        ReportTo(tools_, picture.batch, richtools::FileReport(picture.path, decoded.reason));
        return;
    }
    QTextCursor cursor = picture.at;
    // A cursor kept in place still moves its anchor past text typed there:
    // a caret without a selection is a place, not the text typed since.
    if (!picture.selected)
        cursor.clearSelection();
    cursor.setKeepPositionOnInsert(false);
    const QTextCursor caret = edit.textCursor();
    // The caret left where the picture goes, the picture is put before it,
    // as inserting it at once would have done.
    const bool caretThere = caret.anchor() == cursor.anchor() && caret.position() == cursor.position();
    const int at = cursor.selectionStart();
    if (QString refused; !richtools::InsertImage(cursor, decoded.picture, picture.typing, &refused)) {
        ReportTo(tools_, picture.batch, richtools::FileReport(picture.path, refused));
        return;
    }
    // Pictures chosen later at the same place go after this one.
    for (Waiting& later : waiting_)
        if (!later.selected && later.at.position() == at && later.at.document() == edit.document())
            later.at.setPosition(cursor.position());
    if (caretThere)
        edit.setTextCursor(cursor);
    // Said as when the picture is pasted.
    const QString larger =
        richtools::InsertedPictureReport(decoded.picture, edit.regionSize ? edit.regionSize() : QSize(), edit.texts,
                                         *edit.document(), cursor.position() - 1, edit.pagedRegion);
    if (!larger.isEmpty())
        ReportTo(tools_, picture.batch, larger);
}

void PictureImports::DropAll()
{
    if (waiting_.empty())
        return;
    // The decoder is told to stop but not waited for (the window goes on at
    // once); its message, if it comes, finds no picture waiting, and the
    // next picture's decoding takes its place.
    decoder_.RequestStop();
    std::deque<Waiting> dropped = std::exchange(waiting_, {});
    for (const Waiting& picture : dropped)
        Done(picture.batch);
}

void PictureImports::BeginBatch() { batch_ = std::make_shared<Batch>(); }

void PictureImports::EndBatch(std::function<void(const QStringList& reports)> told)
{
    std::shared_ptr<Batch> batch = std::exchange(batch_, nullptr);
    if (!batch)
        return;
    batch->ended = true;
    batch->told = std::move(told);
    ++batch->waiting;
    Done(batch);
}

void PictureImports::Report(const QString& text) { ReportTo(tools_, batch_, text); }

void PictureImports::ReportTo(RichTextTools& tools, const std::shared_ptr<Batch>& batch, const QString& text)
{
    if (batch)
        batch->reports << text;
    else if (tools.onImportError)
        tools.onImportError(text);
}

void PictureImports::Done(const std::shared_ptr<Batch>& batch)
{
    if (!batch || --batch->waiting > 0 || !batch->ended)
        return;
    if (auto told = std::exchange(batch->told, nullptr))
        told(batch->reports);
}
