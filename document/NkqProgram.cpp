/*
 * Keeps the program's regions as a list of owning pointers and manages them: appending up to the
 * screen's model limit, lookup by index, removal that hands ownership back, swapping and searching
 * by pointer identity.
 */
#include "document/NkqProgram.h"

#include "document/NkqFile.h"
#include "document/NkqProgramFields.h"
#include "document/NkqRegion.h"

#include <utility>

NkqProgram::NkqProgram(NkqFile* owner) : file(owner)
{
    fields::ApplyDefaults<fields::kProgramFields>(*this);
}

// Regions are destroyed by their owning pointers; they never reach back into
// this list while it is torn down.
NkqProgram::~NkqProgram() = default;

unsigned NkqProgram::GetMaxRegions() const
{
    return file ? file->GetMaxRegions() : 0;
}

NkqRegion* NkqProgram::AddRegion(std::uint32_t type)
{
    // A program with no owning screen has a limit of 0, so every add is refused.
    if (regions.size() >= GetMaxRegions())
        return nullptr;
    regions.push_back(std::make_unique<NkqRegion>(this, type));
    return regions.back().get();
}

NkqRegion* NkqProgram::GetRegion(unsigned index) const
{
    return index < regions.size() ? regions[index].get() : nullptr;
}

std::unique_ptr<NkqRegion> NkqProgram::RemoveRegion(NkqRegion* region)
{
    // A region that is not in this list gives -1 here and null is returned, leaving the list
    // untouched.
    const int i = IndexOf(region);
    if (i < 0)
        return nullptr;
    std::unique_ptr<NkqRegion> taken = std::move(regions[std::size_t(i)]);
    regions.erase(regions.begin() + i);
    return taken;
}

void NkqProgram::SwapRegion(unsigned a, unsigned b)
{
    if (a < regions.size() && b < regions.size())
        std::swap(regions[a], regions[b]);
}

int NkqProgram::IndexOf(const NkqRegion* region) const
{
    for (std::size_t i = 0; i < regions.size(); ++i)
        if (regions[i].get() == region)
            return int(i);
    return -1;
}
