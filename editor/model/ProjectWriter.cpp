/*
 * Runs a project save on a worker. Start moves the document into a shared copy and gives the
 * worker a call to Save, whose result is taken later. The writer's own window turns the worker's
 * end message into a call of the ended callback on the window's thread.
 */
#include "editor/model/ProjectWriter.h"

#include "document/NkqFile.h"

#include <utility>

ProjectWriter::ProjectWriter(std::function<void()> ended)
    : ended_(std::move(ended)), window_(&context_, [this](platform::UINT msg, platform::WPARAM, platform::LPARAM) {
          if (msg == kEnded && ended_)
              ended_();
          return platform::LRESULT(0);
      })
{
}

void ProjectWriter::Start(std::unique_ptr<NkqFile> document, const QString& path, const ProjectStamp& stamp,
                          bool overwrite)
{
    // The job owns all it reads: the copy of the document goes with it.
    std::shared_ptr<const NkqFile> copy(std::move(document));
    // The job captures the path, the stamp and the flag by value, next to the shared copy of the
    // document.
    worker_.Start(window_.Handle(), kEnded, [copy, path, stamp, overwrite](std::stop_token) {
        return Save(*copy, path, stamp, overwrite);
    });
}

ProjectWriter::Result ProjectWriter::Save(const NkqFile& document, const QString& path, const ProjectStamp& stamp,
                                          bool overwrite)
{
    Result result;
    // The outside check comes first, so a changed file is left alone before any XML is built; with
    // overwrite, both checks are skipped and the bytes are always written.
    if (!overwrite && stamp.ChangedOutside(path)) {
        result.outcome = Outcome::ChangedOutside;
        return result;
    }
    // From here on the bytes stay in the result whatever the outcome, whether Written, Unchanged
    // or Failed.
    result.bytes = document.ToXml();
    if (!overwrite && !stamp.Edited(result.bytes)) {
        result.outcome = Outcome::Unchanged;
        return result;
    }
    result.outcome = NkqFile::WriteXml(path, result.bytes, &result.error) ? Outcome::Written : Outcome::Failed;
    return result;
}
