// Compiles a screen document into its display image: checks every program
// for overlapping regions, refills each program's border data and each
// region's data stream by kind, then writes the image.
//
// The editor's screen, program and region call these; they run on the build
// thread or on the user-interface thread.
#pragma once

#include "display/pipeline/BorderData.h"
#include "display/pipeline/RegionRenderer.h"

#include <QString>

#include <functional>
#include <stdexcept>
#include <stop_token>

class NkqFile;
class NkqProgram;
class NkqRegion;
class NLanguage;
class NStream;

namespace platform {
class Executor;
}

namespace pipeline {

// A build that cannot go on: a missing or unreadable file, too many frames,
// a failing pattern library, a stop request.
class CompileError : public std::runtime_error {
public:
    explicit CompileError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Receives a text region's freshly compiled pages (for its panel), on the
// thread that compiles.
using PagesSink = std::function<void(NkqRegion& region, const QByteArray& pages)>;

// Carries the pages to `executor`'s thread (the user-interface thread) and
// calls `sink` there; called there already, it calls at once. The region
// must outlive the delivery (the document does not change during a build).
PagesSink DeliverPagesOn(std::shared_ptr<platform::Executor> executor, PagesSink sink);

// True when two regions of the program share at least one LED.
bool RegionsOverlap(const NkqProgram& program);
using OverlapTest = std::function<bool(const NkqProgram&)>;

struct CompileServices {
    IRegionRenderer* renderer = nullptr;
    IBorderPatternSource* patterns = nullptr;
    const NLanguage* language = nullptr;   // texts of the error messages; English without
    PagesSink pagesCompiled;               // optional
    OverlapTest hasOverlap;                // defaults to RegionsOverlap
    std::stop_token stop;                  // checked between regions
};

// The message of the program's first region that reaches past the screen's
// right or bottom edge: the program's name, " : " and the language text of
// "RegionOutsideScreen" with the region's name; empty when every region is
// inside (or the program belongs to no screen).
QString OutsideScreenMessage(const NkqProgram& program, const CompileServices& services);

// Refills region.data. Throws CompileError (or the renderer's error) when
// the region cannot be compiled, or its block would be larger than the
// largest image; region.data is then empty.
void CompileRegion(NkqRegion& region, const CompileServices& services);

// The same, reporting a failure as false with its text instead of throwing.
bool CompileRegion(NkqRegion& region, const CompileServices& services, QString& error);

// Refills program.borderData, then compiles every region in order. Throws
// like CompileRegion, and before anything is compiled when a region lies
// outside the screen.
void CompileProgram(NkqProgram& program, const CompileServices& services);

// The same, reporting a failure as false with its text instead of throwing.
bool CompileProgram(NkqProgram& program, const CompileServices& services, QString& error);

// The message of the first program with overlapping regions: its name,
// " : " and the language text of "ContainOverlappingRegions"; empty when
// no program overlaps.
QString OverlapMessage(const NkqFile& file, const CompileServices& services);

// Compiles the whole screen and appends the display image to `out`. Returns
// false with the reason in `error`, and leaves `out` unchanged, when regions
// overlap or lie outside the screen, the screen holds more programs than the
// image does or a program more regions than the screen's controller model
// takes (nothing is compiled then), a region cannot be compiled, or the
// document does not fit the image layout. The image is counted as it is
// compiled: a region whose frames would take it past the largest image is
// refused by their count before any is drawn, and no later region is
// compiled.
bool CompileScreen(NkqFile& file, NStream& out, QString& error, const CompileServices& services);

} // namespace pipeline
