#include "display/pipeline/ScreenCompiler.h"

#include "display/pipeline/CompileTexts.h"
#include "display/pipeline/DataHeads.h"

#include "display/render/NDispData.h"
#include "display/richtext/StoredPicture.h"

#include "platform/Cancel.h"
#include "platform/Messages.h"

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

void CompileHypertext(NkqRegion& region, const CompileServices& services, NStream& out)
{
    IRegionRenderer& renderer = Renderer(services);
    for (int i = 0; i < region.GetItemCount(); ++i) {
        const NKQITEM item = *region.GetItem(i);
        ItemFrames rendered = renderer.Item(region, i);
        if (rendered.count < 0) {
            // Never let the previous item's frames stand in for a missing file.
            throw CompileError(MissingFileText(services, item.text, rendered.error));
        }
        if (rendered.count == 0)
            continue;   // a file kind that is not rendered: the item is left out
        if (rendered.count > display::NDispData::kMaxItemFrames) {
            throw CompileError(CompileTexts(services.language)
                                   .GetParam(QStringLiteral("ItemTooManyFrames"),
                                             QStringLiteral("\"%1\" gives more than 65535 frames."))
                                   .arg(item.text));
        }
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

void CompileRegion(NkqRegion& region, const CompileServices& services)
{
    NStream& out = region.data;
    out.Clear();
    try {
        switch (region.Type) {
        case RegionText: {
            const QByteArray pages = Renderer(services).Text(region);
            out.Write(pages);
            if (services.pagesCompiled)
                services.pagesCompiled(region, pages);
            break;
        }
        case RegionHypertext:
            CompileHypertext(region, services, out);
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
    } catch (...) {
        out.Clear();
        throw;
    }
}

void CompileProgram(NkqProgram& program, const CompileServices& services)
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
    for (const auto& region : program.regions) {
        CheckStop(services);
        CompileRegion(*region, services);
    }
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
        if (e.imageTooLarge) {
            error = CompileTexts(services.language)
                        .GetParam(QStringLiteral("RegionTooLargeToDraw"), QStringLiteral("Cannot make a %1 x %2 LED image"))
                        .arg(e.width)
                        .arg(e.height);
        } else if (e.picturesOverBudget > 0) {
            error = richtext::PicturesOverBudgetText(
                e.picturesOverBudget,
                CompileTexts(services.language).GetParam(QLatin1String(richtext::kPicturesOverBudgetKey), {}));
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
    // A program over its model's region limit would give an image the
    // controller cannot hold.
    if (const std::vector<RegionExcess> over = ProgramsOverRegionLimit(file, file.type); !over.empty()) {
        error = RegionExcessText(over.front(), services.language);
        return false;
    }
    for (const auto& program : file.programs) {
        if (!CompileProgram(*program, services, error))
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
