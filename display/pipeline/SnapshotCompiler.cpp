#include "display/pipeline/SnapshotCompiler.h"

#include "document/NkqFile.h"

namespace pipeline {

SnapshotCompiler::SnapshotCompiler(const NkqFile& screen, CompileServices services)
    : services_(std::move(services))
{
    // A value copy, not a trip through the project file: the file leaves out
    // the characters XML cannot carry, and a picture path that lost one would
    // name no file.
    copy_ = screen.Copy();
    services_.pagesCompiled = nullptr;
}

SnapshotCompiler::~SnapshotCompiler() = default;

bool SnapshotCompiler::CompileImage(NStream& stream, QString& error, std::stop_token stop)
{
    CompileServices services = services_;
    services.stop = stop;
    return CompileScreen(*copy_, stream, error, services);
}

std::shared_ptr<IScreenCompiler> MakeSnapshotCompiler(const NkqFile& screen, const CompileServices& services)
{
    return std::make_shared<SnapshotCompiler>(screen, services);
}

} // namespace pipeline
