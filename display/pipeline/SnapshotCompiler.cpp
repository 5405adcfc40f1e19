#include "SnapshotCompiler.h"

#include "NkqFile.h"

namespace pipeline {

SnapshotCompiler::SnapshotCompiler(const NkqFile& screen, CompileServices services)
    : services_(std::move(services))
{
    // The project file holds everything a build reads; going through it keeps
    // the copy complete as the document grows.
    copy_ = NkqFile::FromXml(screen.ToXml(), screen.path, &copyError_);
    if (copy_)
        copy_->imageId = screen.imageId;   // not stored in the file, but in the image
    services_.pagesCompiled = nullptr;
}

SnapshotCompiler::~SnapshotCompiler() = default;

bool SnapshotCompiler::CompileImage(NStream& stream, QString& error, std::stop_token stop)
{
    if (!copy_) {
        error = copyError_;
        return false;
    }
    CompileServices services = services_;
    services.stop = stop;
    return CompileScreen(*copy_, stream, error, services);
}

std::shared_ptr<IScreenCompiler> MakeSnapshotCompiler(const NkqFile& screen, const CompileServices& services)
{
    return std::make_shared<SnapshotCompiler>(screen, services);
}

} // namespace pipeline
