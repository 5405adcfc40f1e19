// A screen as a build request's screen: a copy of the document taken when the
// build is requested, compiled with the given services on the build thread.
//
// The copy is made on the calling (user-interface) thread and belongs to the
// compiler from then on, so the screen may be edited or closed while its
// build runs. The copy has no region panels: its text pages are not
// delivered anywhere.
#pragma once

#include "display/pipeline/NCreateDataThread.h"
#include "display/pipeline/ScreenCompiler.h"

#include <memory>

class NkqFile;

namespace pipeline {

class SnapshotCompiler : public IScreenCompiler {
public:
    // Copies `screen` now. The services' objects must outlive the build
    // thread (the main window stops the thread before freeing them).
    SnapshotCompiler(const NkqFile& screen, CompileServices services);
    ~SnapshotCompiler() override;

    // Compiles the copy; builds of one compiler run one after the other on
    // the build thread.
    bool CompileImage(NStream& stream, QString& error, std::stop_token stop) override;

private:
    std::unique_ptr<NkqFile> copy_;
    CompileServices services_;
};

// A compiler of a copy of `screen`, for one or more build requests.
std::shared_ptr<IScreenCompiler> MakeSnapshotCompiler(const NkqFile& screen, const CompileServices& services);

} // namespace pipeline
