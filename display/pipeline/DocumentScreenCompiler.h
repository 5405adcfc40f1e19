// A screen document as a build request's screen: compiles the document with
// the given services on the build thread.
#pragma once

#include "pipeline/NCreateDataThread.h"
#include "pipeline/ScreenCompiler.h"

namespace pipeline {

class DocumentScreenCompiler : public IScreenCompiler {
public:
    // The document and everything the services point at must outlive the build.
    DocumentScreenCompiler(NkqFile& file, CompileServices services)
        : file_(file), services_(std::move(services))
    {
    }

    bool CompileImage(NStream& stream, QString& error, std::stop_token stop) override
    {
        CompileServices services = services_;
        services.stop = stop;
        return CompileScreen(file_, stream, error, services);
    }

private:
    NkqFile& file_;
    CompileServices services_;
};

} // namespace pipeline
