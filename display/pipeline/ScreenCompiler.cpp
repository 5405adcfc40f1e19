#include "display/pipeline/ScreenCompiler.h"

#include "display/pipeline/CompileTexts.h"
#include "display/pipeline/DataHeads.h"

#include "display/render/NDispData.h"

#include "platform/Cancel.h"
#include "platform/Messages.h"

#include "document/DisplayImage.h"
#include "document/ImageError.h"
#include "document/NCardType.h"
#include "document/NLanguage.h"
#include "document/NStream.h"
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"
#include "document/RegionLimit.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace pipeline {
namespace {

AttributeReader AttributesOf(const NkqRegion& region)
{
    return [&region](const QString& name) { return region.GetAttribute(name); };
}

void Append(NStream& out, const HeadBytes& head)
{
    out.Write(std::span<const std::uint8_t>(head));
}

QString StoppedText(const CompileServices& services)
{
    return CompileTexts(services.language).GetParam(QStringLiteral("BuildStopped"), QStringLiteral("The build was stopped."));
}

void CheckStop(const CompileServices& services)
{
    if (services.stop.stop_requested())
        throw CompileError(StoppedText(services));
}

IRegionRenderer& Renderer(const CompileServices& services)
{
    if (!services.renderer)
        throw CompileError(QStringLiteral("No renderer for the display data."));
    return *services.renderer;
}

// The user is told of a missing file in their language; without one, the
// renderer's own text serves.
QString MissingFileText(const CompileServices& services, const QString& path, const QString& rendererText)
{
    const QString fallback = rendererText.isEmpty() ? QStringLiteral("The file \"%1\" does not exist.") : QString();
    const QString text = CompileTexts(services.language).GetParam(QStringLiteral("ItemFileMissing"), fallback);
    return text.isEmpty() ? rendererText : text.arg(path);
}

// The bytes of the display image counted while it is compiled: the heads,
// the border data and each region's data as it is made. What is left is
// the room a region's frames get: the renderer counts them before drawing
// and refuses more, so a screen whose image would be larger than a
// controller takes stops at the region that takes it past the limit, not
// after every region has been drawn. The image writer checks the whole
// again with the same limit.
class ImageRoom {
public:
    explicit ImageRoom(std::uint64_t used) : used_(used) {}

    std::uint64_t Left() const { return image::Fits(used_) ? image::kMaxSize - used_ : 0; }
    // What is left after `bytes` more, 0 when they do not fit.
    std::uint64_t LeftAfter(std::uint64_t bytes) const { return Left() > bytes ? Left() - bytes : 0; }
    // Counts `bytes` more; throws the image's size refusal past the limit.
    void Take(std::uint64_t bytes, const CompileServices& services)
    {
        used_ += bytes;
        if (!image::Fits(used_))
            throw CompileError(ImageErrorText(ImageError::ImageTooLarge, services.language));
    }

private:
    std::uint64_t used_ = 0;
};

// More frames than a text or an item may give, named by the region or the
// item's file.
QString TooManyFramesText(const CompileServices& services, const QString& name)
{
    return CompileTexts(services.language)
        .GetParam(QStringLiteral("ItemTooManyFrames"), QStringLiteral("\"%1\" gives more than 65535 frames."))
        .arg(name);
}

// Runs a render; a count refused by the frame rule is told by `name`.
template <typename Render>
auto NamingTooManyFrames(const CompileServices& services, const QString& name, Render&& render)
{
    try {
        return render();
    } catch (const display::RenderError& e) {
        if (e.tooManyFrames)
            throw CompileError(TooManyFramesText(services, name));
        throw;
    }
}

void CompileHypertext(NkqRegion& region, const CompileServices& services, NStream& out, const ImageRoom& room)
{
    IRegionRenderer& renderer = Renderer(services);
    for (int i = 0; i < region.GetItemCount(); ++i) {
        const NKQITEM item = *region.GetItem(i);
        const std::uint64_t left = room.LeftAfter(std::uint64_t(out.Size()) + kHeadSize);
        ItemFrames rendered = NamingTooManyFrames(services, item.text, [&] { return renderer.Item(region, i, left); });
        if (rendered.count < 0) {
            // Never let the previous item's frames stand in for a missing file.
            throw CompileError(MissingFileText(services, item.text, rendered.error));
        }
        if (rendered.count == 0)
            continue;   // a file kind that is not rendered: the item is left out
        if (!display::NDispData::FramesAllowed(rendered.count))
            throw CompileError(TooManyFramesText(services, item.text));
        const ItemHeadFields fields{item.dispEffect, item.clearEffect, item.dispSpeed, item.clearSpeed,
                                    item.dwellTime, rendered.count, IsGifPath(item.text)};
        Append(out, ItemHead(fields));
        out.Write(rendered.frames);
    }
}

// Throws when a region reaches past the screen's right or bottom edge: the
// controller would be told to write LEDs the screen does not have.
void CheckInsideScreen(const NkqProgram& program, const CompileServices& services)
{
    if (const QString error = OutsideScreenMessage(program, services); !error.isEmpty())
        throw CompileError(error);
}

bool AnyOverlap(const NkqProgram& program, const CompileServices& services)
{
    return services.hasOverlap ? services.hasOverlap(program) : RegionsOverlap(program);
}

} // namespace

PagesSink DeliverPagesOn(std::shared_ptr<platform::Executor> executor, PagesSink sink)
{
    return [executor = std::move(executor), sink = std::move(sink)](NkqRegion& region, const QByteArray& pages) {
        if (!sink)
            return;
        if (!executor || executor->IsOwnerThread()) {
            sink(region, pages);
            return;
        }
        executor->Enqueue([sink, region = &region, pages] { sink(*region, pages); });
    };
}

bool RegionsOverlap(const NkqProgram& program)
{
    const auto& regions = program.regions;
    for (std::size_t a = 0; a < regions.size(); ++a) {
        const NkqRegion& r = *regions[a];
        for (std::size_t b = a + 1; b < regions.size(); ++b) {
            const NkqRegion& s = *regions[b];
            // Half-open LED rectangles in 64 bits: no wrap for any stored value.
            const std::int64_t left = std::max<std::int64_t>(r.RegionX, s.RegionX);
            const std::int64_t right = std::min<std::int64_t>(std::int64_t(r.RegionX) + r.RegionW,
                                                              std::int64_t(s.RegionX) + s.RegionW);
            const std::int64_t top = std::max<std::int64_t>(r.RegionY, s.RegionY);
            const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(r.RegionY) + r.RegionH,
                                                               std::int64_t(s.RegionY) + s.RegionH);
            if (left < right && top < bottom)
                return true;
        }
    }
    return false;
}

QString OutsideScreenMessage(const NkqProgram& program, const CompileServices& services)
{
    const NkqFile* file = program.file;
    if (!file)
        return {};
    for (const auto& r : program.regions) {
        if (std::uint64_t(r->RegionX) + r->RegionW > file->width || std::uint64_t(r->RegionY) + r->RegionH > file->height) {
            return program.name + QStringLiteral(" : ")
                   + CompileTexts(services.language)
                         .GetParam(QStringLiteral("RegionOutsideScreen"), QStringLiteral("\"%1\" lies outside the screen"))
                         .arg(r->name);
        }
    }
    return {};
}

namespace {

void CompileRegionIn(NkqRegion& region, const CompileServices& services, ImageRoom& room)
{
    NStream& out = region.data;
    out.Clear();
    try {
        room.Take(image::kRegionHeadSize, services);
        switch (region.Type) {
        case RegionText: {
            const QByteArray pages = NamingTooManyFrames(
                services, region.name, [&] { return Renderer(services).Text(region, room.Left()); });
            out.Write(pages);
            if (services.pagesCompiled)
                services.pagesCompiled(region, pages);
            break;
        }
        case RegionHypertext:
            CompileHypertext(region, services, out, room);
            break;
        case RegionTime:
            Append(out, TimeHead(AttributesOf(region)));
            break;
        case RegionClock: {
            const HeadBytes head = ClockHead(AttributesOf(region), std::int32_t(std::min<std::uint32_t>(region.RegionW, INT32_MAX)),
                                             std::int32_t(std::min<std::uint32_t>(region.RegionH, INT32_MAX)));
            const QByteArray dial = Renderer(services).ClockDial(region);
            Append(out, head);
            out.Write(dial);
            break;
        }
        case RegionCountDown: {
            const QByteArray background = Renderer(services).CountDownBackground(region);
            Append(out, CountDownHead(AttributesOf(region)));
            out.Write(background);
            break;
        }
        case RegionTemperature: {
            const QByteArray background = Renderer(services).TemperatureBackground(region);
            Append(out, TemperatureHead(AttributesOf(region)));
            out.Write(background);
            break;
        }
        default:
            break;   // an unknown kind carries no data
        }
        room.Take(std::uint64_t(out.Size()), services);
    } catch (...) {
        out.Clear();
        throw;
    }
}

void CompileProgramIn(NkqProgram& program, const CompileServices& services, ImageRoom& room)
{
    CheckStop(services);
    CheckInsideScreen(program, services);
    const BorderSettings border{program.BorderMode,      program.magic_mode,      program.magic_purity_id,
                                program.magic_purity_color, program.magic_motley_id, program.BorderWidth,
                                program.magic_length};
    if (border.borderMode == kPatternBorder && border.magicMode <= kCustomPattern && !services.patterns)
        throw CompileError(QStringLiteral("No border-pattern library."));
    QString error;
    if (services.patterns) {
        if (!BuildBorderData(border, *services.patterns, program.magicBorder, program.borderData, error,
                             services.language))
            throw CompileError(QStringLiteral("%1 : %2").arg(program.name, error));
    } else {
        program.borderData.Clear();
    }
    room.Take(image::kProgramHeadSize + std::uint64_t(program.borderData.Size()), services);
    for (const auto& region : program.regions) {
        CheckStop(services);
        CompileRegionIn(*region, services, room);
    }
}

} // namespace

void CompileRegion(NkqRegion& region, const CompileServices& services)
{
    ImageRoom room(0);   // a region block alone
    CompileRegionIn(region, services, room);
}

void CompileProgram(NkqProgram& program, const CompileServices& services)
{
    ImageRoom room(0);   // a program block alone, as the preview writes it
    CompileProgramIn(program, services, room);
}

namespace {

template <typename Compile>
bool Reporting(QString& error, const CompileServices& services, Compile&& compile)
{
    try {
        // A stop asked for also ends the region under way, at its next
        // picture or frame.
        const platform::CancelScope scope(services.stop);
        compile();
        return true;
    } catch (const platform::Cancelled&) {
        error = StoppedText(services);
    } catch (const display::RenderError& e) {
        if (e.overRoom) {
            error = ImageErrorText(ImageError::ImageTooLarge, services.language);
        } else if (e.imageTooLarge) {
            error = CompileTexts(services.language)
                        .GetParam(QStringLiteral("RegionTooLargeToDraw"), QStringLiteral("Cannot make a %1 x %2 LED image"))
                        .arg(e.width)
                        .arg(e.height);
        } else {
            error = QString::fromStdString(e.what());
        }
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    } catch (...) {
        error = QStringLiteral("The display data could not be compiled.");
    }
    return false;
}

} // namespace

bool CompileRegion(NkqRegion& region, const CompileServices& services, QString& error)
{
    return Reporting(error, services, [&] { CompileRegion(region, services); });
}

bool CompileProgram(NkqProgram& program, const CompileServices& services, QString& error)
{
    return Reporting(error, services, [&] { CompileProgram(program, services); });
}

QString OverlapMessage(const NkqFile& file, const CompileServices& services)
{
    for (const auto& program : file.programs) {
        if (AnyOverlap(*program, services)) {
            return program->name + QStringLiteral(" : ")
                   + CompileTexts(services.language)
                         .GetParam(QStringLiteral("ContainOverlappingRegions"), QStringLiteral("contains overlapping regions"));
        }
    }
    return {};
}

bool CompileScreen(NkqFile& file, NStream& out, QString& error, const CompileServices& services)
{
    // Refused before anything is rendered at a size no controller shows.
    if (!ScreenSizeAllowed(file.type, file.width, file.height)) {
        error = ImageErrorText(ImageError::ScreenSizeOutOfRange, services.language) + QStringLiteral(" : ")
                + ScreenSizeDetail(file);
        return false;
    }
    error = OverlapMessage(file, services);
    if (!error.isEmpty())
        return false;
    for (const auto& program : file.programs) {
        error = OutsideScreenMessage(*program, services);
        if (!error.isEmpty())
            return false;
    }
    // More programs than the image's head holds: refused by the count
    // before any of them is compiled. (Regions are bounded by the model's
    // limit below, which is under what a program head holds.)
    if (!image::ProgramsFit(file.programs.size())) {
        error = ImageErrorText(ImageError::TooManyPrograms, services.language);
        return false;
    }
    // A program over its model's region limit would give an image the
    // controller cannot hold.
    if (const std::vector<RegionExcess> over = ProgramsOverRegionLimit(file, file.type); !over.empty()) {
        error = RegionExcessText(over.front(), services.language);
        return false;
    }
    // The image's head and trailer, then every program block as it is made.
    ImageRoom room(image::kHeadSize + 2);
    for (const auto& program : file.programs) {
        if (!Reporting(error, services, [&] { CompileProgramIn(*program, services, room); }))
            return false;
    }
    NStream image;
    ImageError imageError = ImageError::None;
    if (!file.CreateData(image, &imageError)) {
        error = ImageErrorText(imageError, services.language);
        return false;
    }
    out.Write(image.Bytes());
    return true;
}

} // namespace pipeline
