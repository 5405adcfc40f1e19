// The display image writer: NkqFile::CreateData, NkqProgram::CreateData and
// NkqRegion::CreateData. Sizes are checked before anything is written, so a
// refused document leaves the output stream as it was.
#include "document/DisplayImage.h"

#include "document/BigEndian.h"
#include "document/NCardType.h"
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"

#include <array>
#include <limits>

namespace {

bool Fail(ImageError* error, ImageError why)
{
    if (error)
        *error = why;
    return false;
}

// Size of a region block, or nothing when it cannot be addressed in 32 bits.
std::uint64_t RegionBlockSize(const NkqRegion& r)
{
    return image::kRegionHeadSize + std::uint64_t(r.data.Size());
}

// Checks a program against the layout and returns the size of its block.
std::optional<std::uint64_t> ProgramBlockSize(const NkqProgram& p, ImageError* error)
{
    if (!image::RegionsFit(p.regions.size())) {
        Fail(error, ImageError::TooManyRegions);
        return std::nullopt;
    }
    if (std::size_t(p.borderData.Size()) > image::kMaxBorderData) {
        Fail(error, ImageError::BorderDataTooLarge);
        return std::nullopt;
    }
    std::uint64_t size = image::kProgramHeadSize + std::uint64_t(p.borderData.Size());
    for (const auto& r : p.regions)
        size += RegionBlockSize(*r);
    return size;
}

} // namespace

std::optional<std::uint32_t> NkqRegion::CreateData(NStream& out, std::uint32_t offset, ImageError* error) const
{
    const std::uint64_t end = std::uint64_t(offset) + RegionBlockSize(*this);
    if (!image::Fits(end)) {
        Fail(error, ImageError::ImageTooLarge);
        return std::nullopt;
    }
    std::array<std::uint8_t, image::kRegionHeadSize> head{};
    be::Put8(head, 1, Type);
    be::Put16(head, 2, RegionX);
    be::Put16(head, 4, RegionY);
    be::Put16(head, 6, RegionW);
    be::Put16(head, 8, RegionH);
    be::Put8(head, 11, DispEffect);
    be::Put16(head, 12, DispSpeed);
    be::Put8(head, 14, ClearEffect);
    be::Put16(head, 15, ClearSpeed);
    be::Put8(head, 31, DwellTime);
    be::Put32(head, 32, std::uint32_t(data.Size()));
    be::Put32(head, 36, offset + std::uint32_t(image::kRegionHeadSize));
    out.Write(head);
    out.Write(data.Bytes());
    return std::uint32_t(end);
}

std::optional<std::uint32_t> NkqProgram::CreateData(NStream& out, std::uint32_t offset, ImageError* error) const
{
    const auto size = ProgramBlockSize(*this, error);
    if (!size)
        return std::nullopt;
    if (!image::Fits(offset + *size)) {
        Fail(error, ImageError::ImageTooLarge);
        return std::nullopt;
    }
    std::array<std::uint8_t, image::kProgramHeadSize> head{};
    be::Put8(head, 0, BorderMode);
    be::Put8(head, 1, BorderWidth);
    be::Put8(head, 2, magic_length);
    be::Put8(head, 3, magic_effect);
    be::Put8(head, 4, magic_speed);
    be::Put16(head, 5, std::uint32_t(borderData.Size()));
    be::Put8(head, 7, useSpecifiedTime);
    be::Put24(head, 8, timeStart);
    be::Put24(head, 11, timeEnd);
    be::Put8(head, 14, playMode);
    be::Put24(head, 15, fixedTime);
    be::Put8(head, 18, playWeek);
    be::Put8(head, 19, BorderMode == 1 ? classic_effect : image::kNoClassicEffect);
    be::Put16(head, 20, classic_speed);
    be::Put8(head, 22, classic_direction);
    be::Put8(head, 23, classic_color);
    be::Put8(head, 47, std::uint32_t(regions.size()));

    // Region offsets are known from the sizes alone, so the blocks go
    // straight to the output after the head and the border data.
    std::uint32_t next = offset + std::uint32_t(image::kProgramHeadSize) + std::uint32_t(borderData.Size());
    for (std::size_t i = 0; i < regions.size(); ++i) {
        be::Put32(head, image::kRegionTableOffset + 4 * i, next);
        next += std::uint32_t(RegionBlockSize(*regions[i]));
    }
    out.Write(head);
    out.Write(borderData.Bytes());
    std::uint32_t at = offset + std::uint32_t(image::kProgramHeadSize) + std::uint32_t(borderData.Size());
    for (const auto& r : regions)
        at = *r->CreateData(out, at);
    return next;
}

bool NkqFile::CreateData(NStream& out, ImageError* error) const
{
    // The head carries the size in 16 bits; a size the model cannot show
    // would reach the controller cut or as 0.
    if (!ScreenSizeAllowed(type, width, height))
        return Fail(error, ImageError::ScreenSizeOutOfRange);
    if (!image::ProgramsFit(programs.size()))
        return Fail(error, ImageError::TooManyPrograms);
    std::uint64_t total = image::kHeadSize + 2;
    for (const auto& p : programs) {
        const auto size = ProgramBlockSize(*p, error);
        if (!size)
            return false;
        total += *size;
    }
    // An image larger than a controller takes is refused before it is put
    // together, as the compiler refused it before drawing the region that
    // took it past the limit. Every offset then fits its 32 bits.
    if (!image::Fits(total))
        return Fail(error, ImageError::ImageTooLarge);

    std::array<std::uint8_t, image::kHeadSize> head{};
    head[0] = 'H';
    head[1] = 'S';
    be::Put8(head, 2, type);
    be::Put8(head, 3, ghosting);
    be::Put8(head, 4, use138);
    be::Put8(head, 5, frequency);
    be::Put8(head, 6, optimize);
    be::Put8(head, 7, btnSetting);
    be::Put8(head, 8, clkdelay);
    be::Put8(head, 9, strdelay);
    be::Put16(head, 16, imageId);
    be::Put16(head, 18, width);
    be::Put16(head, 20, height);
    be::Put8(head, 22, color);
    be::Put8(head, 23, dataPola);
    be::Put8(head, 24, OEPola);
    be::Put8(head, 25, scanMode);
    be::Put8(head, 26, dataMirror);
    be::Put24(head, 27, startTime);
    be::Put24(head, 30, stopTime);
    be::Put8(head, 33, useTiming);
    be::Put8(head, 34, lumiMode);
    be::Put8(head, 35, lumiDef);
    be::Put8(head, 36, lumiUse0);
    be::Put8(head, 37, lumiUse1);
    be::Put8(head, 38, lumiUse2);
    be::Put8(head, 39, lumiValue0);
    be::Put8(head, 40, lumiValue1);
    be::Put8(head, 41, lumiValue2);
    be::Put24(head, 42, lumiTime0);
    be::Put24(head, 45, lumiTime1);
    be::Put24(head, 48, lumiTime2);
    be::Put8(head, 59, std::uint32_t(programs.size()));

    std::uint32_t next = std::uint32_t(image::kHeadSize);
    for (std::size_t i = 0; i < programs.size(); ++i) {
        be::Put32(head, image::kProgramTableOffset + 4 * i, next);
        next += std::uint32_t(*ProgramBlockSize(*programs[i], nullptr));
    }
    out.Write(head);
    std::uint32_t at = std::uint32_t(image::kHeadSize);
    for (const auto& p : programs)
        at = *p->CreateData(out, at);
    static constexpr std::array<std::uint8_t, 2> kTrailer{'H', 'S'};
    out.Write(kTrailer);
    return true;
}
