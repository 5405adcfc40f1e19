#include "document/NkqFile.h"

#include "document/NCardType.h"
#include "document/NkqFileFields.h"
#include "document/NkqProgram.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <mutex>
#include <random>

NETHERNETTYPE::NETHERNETTYPE()
{
    fields::ApplyDefaults<fields::kEthernetFields>(*this);
}

NkqFile::NkqFile()
{
    fields::ApplyDefaults<fields::kScreenFields>(*this);
    imageId = NextImageId();
}

NkqFile::NkqFile(const QString& filePath, PathOnly)
{
    SetPath(filePath);
    // A document read from a file starts from zero: what the file lacks stays 0.
    fields::Clear<fields::kScreenFields>(*this);
    fields::Clear<fields::kEthernetFields>(ethernet);
    imageId = NextImageId();
}

// Programs are destroyed by their owning pointers; they never reach back
// into this list while it is torn down.
NkqFile::~NkqFile() = default;

void NkqFile::SetPath(const QString& filePath)
{
    path = filePath;
    const QFileInfo info(filePath);
    fileName = info.fileName();
    dir = filePath.left(filePath.size() - fileName.size());
}

void NkqFile::UseDefaultParams()
{
    fields::ResetToDefaults<fields::kScreenFields>(*this);
    ethernet = NETHERNETTYPE{};
}

std::uint32_t NkqFile::NextImageId()
{
    // One generator for the whole process, seeded once: documents built in
    // the same clock tick still get different ids.
    static std::mutex mutex;
    static std::mt19937 generator{std::random_device{}() ^ std::uint32_t(QDateTime::currentMSecsSinceEpoch())};
    static std::uint32_t last = 65535; // outside the range: the first draw is always taken
    std::lock_guard lock(mutex);
    std::uniform_int_distribution<std::uint32_t> dist(0, 65534);
    std::uint32_t id = dist(generator);
    while (id == last)
        id = dist(generator);
    last = id;
    return id;
}

NkqProgram* NkqFile::AddProgram()
{
    if (programs.size() >= kMaxPrograms)
        return nullptr;
    programs.push_back(std::make_unique<NkqProgram>(this));
    return programs.back().get();
}

NkqProgram* NkqFile::GetProgram(unsigned index) const
{
    return index < programs.size() ? programs[index].get() : nullptr;
}

void NkqFile::SwapProgram(unsigned a, unsigned b)
{
    if (a < programs.size() && b < programs.size())
        std::swap(programs[a], programs[b]);
}

std::unique_ptr<NkqProgram> NkqFile::RemoveProgram(NkqProgram* program)
{
    const int i = IndexOf(program);
    if (i < 0)
        return nullptr;
    std::unique_ptr<NkqProgram> taken = std::move(programs[std::size_t(i)]);
    programs.erase(programs.begin() + i);
    return taken;
}

int NkqFile::IndexOf(const NkqProgram* program) const
{
    for (std::size_t i = 0; i < programs.size(); ++i)
        if (programs[i].get() == program)
            return int(i);
    return -1;
}

void NkqFile::SetHeight(std::uint32_t h)
{
    h = std::max<std::uint32_t>(h, 16);
    height = std::min(h, GetMaxHeight());
}

void NkqFile::SetWidth(std::uint32_t w)
{
    // Usable pixels per row for the current colours and height, a whole
    // number of bytes, within the model's widest panel. The floor of 16
    // comes before the cap, so a cap below 16 wins.
    const std::uint32_t perRow = height == 0 ? 0 : GetMaxPixels() / ((std::uint32_t(color) + 1) * height);
    const std::uint32_t m = std::min(perRow & ~std::uint32_t(7), GetMaxWidth());
    width = std::min(std::max<std::uint32_t>(w, 16), m);
}

QString NkqFile::GetCardName() const
{
    const NCARDTYPE* row = FindCardType(type);
    return row ? row->name : QString();
}

std::uint32_t NkqFile::GetMaxPixels() const
{
    const NCARDTYPE* row = FindCardType(type);
    return row ? row->maxPixels : 0;
}

std::uint32_t NkqFile::GetMaxWidth() const
{
    const NCARDTYPE* row = FindCardType(type);
    return row ? row->maxWidth : 0;
}

std::uint32_t NkqFile::GetMaxHeight() const
{
    const NCARDTYPE* row = FindCardType(type);
    return row ? row->maxHeight : 0;
}

std::uint32_t NkqFile::GetMaxRegions() const
{
    const NCARDTYPE* row = FindCardType(type);
    return row ? row->maxRegions : 0;
}

std::uint8_t NkqFile::GetCommFlags() const
{
    const NCARDTYPE* row = FindCardType(type);
    return row ? row->commFlags : 0;
}

std::uint8_t NkqFile::GetFontSizeCount() const
{
    const NCARDTYPE* row = FindCardType(type);
    return row ? row->fontSizeCount : 0;
}
