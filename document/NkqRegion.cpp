/*
 * Builds a region from the field table's defaults, then fits its rectangle inside the program's
 * border, and works out the bounds the editor clamps to. It also keeps the named integer
 * attributes and the item list. Border and screen size are reached through the program pointer, so
 * a region with no program has border 0 and bounds of 0, and its constructor keeps the table's
 * rectangle.
 */
#include "document/NkqRegion.h"

#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegionFields.h"
#include "document/XmlValues.h"

#include <utility>

namespace {

std::uint32_t BorderOf(const NkqRegion& r) { return r.program ? r.program->BorderWidth : 0; }
const NkqFile* FileOf(const NkqRegion& r) { return r.program ? r.program->file : nullptr; }

// a - b, or 0 when b is larger (a border wider than the screen).
std::uint32_t Less(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; }

} // namespace

NkqRegion::NkqRegion(NkqProgram* owner, std::uint32_t type) : program(owner)
{
    fields::ApplyDefaults<fields::kRegionFields>(*this);
    Type = type;
    const std::uint32_t border = BorderOf(*this);
    RegionX = RegionY = border;
    if (const NkqFile* f = FileOf(*this)) {
        // For a 128 x 32 screen with a border of 2, the region starts at (2, 2) and is 124 x 28. A
        // border of 20 gives a height of 0 rather than an unsigned wrap.
        RegionW = Less(f->width, 2 * border);
        RegionH = Less(f->height, 2 * border);
    }
}

NkqRegion::~NkqRegion() = default;

std::uint32_t NkqRegion::GetLeftBound() const { return BorderOf(*this); }
std::uint32_t NkqRegion::GetTopBound() const { return BorderOf(*this); }

std::uint32_t NkqRegion::GetRightBound() const
{
    const NkqFile* f = FileOf(*this);
    // Only one border is taken off here. So width 128 with border 2 gives 126, the far edge a
    // region's right side may reach.
    return f ? Less(f->width, BorderOf(*this)) : 0;
}

std::uint32_t NkqRegion::GetBottomBound() const
{
    const NkqFile* f = FileOf(*this);
    return f ? Less(f->height, BorderOf(*this)) : 0;
}

std::int32_t NkqRegion::GetAttribute(const QString& attrName) const
{
    for (const NKQATTRIBUTE& a : attributes)
        if (a.name == attrName)
            return xmlvalues::ParseSigned(a.value).value_or(0);
    return 0;
}

void NkqRegion::SetAttribute(const QString& attrName, std::int32_t value)
{
    const QString text = QString::number(value);
    for (NKQATTRIBUTE& a : attributes)
        if (a.name == attrName) {
            a.value = text;
            return;
        }
    attributes.push_back(NKQATTRIBUTE{attrName, text});
}

int NkqRegion::AddItem(const QString& path, std::int32_t itemType)
{
    // The region's unsigned effect settings are narrowed to int32, so each new item starts with
    // the region's current effects and alignment.
    items.push_back(NKQITEM{path, std::int32_t(DispEffect), std::int32_t(DispSpeed), std::int32_t(ClearEffect),
                            std::int32_t(ClearSpeed), std::int32_t(DwellTime), std::int32_t(VAlign), itemType});
    return GetItemCount();
}

NKQITEM* NkqRegion::GetItem(int index)
{
    return index >= 0 && index < GetItemCount() ? &items[std::size_t(index)] : nullptr;
}

const NKQITEM* NkqRegion::GetItem(int index) const
{
    return index >= 0 && index < GetItemCount() ? &items[std::size_t(index)] : nullptr;
}

void NkqRegion::DeleteItem(int index)
{
    if (index >= 0 && index < GetItemCount())
        items.erase(items.begin() + index);
}

void NkqRegion::SwapItem(int a, int b)
{
    if (a >= 0 && b >= 0 && a < GetItemCount() && b < GetItemCount())
        std::swap(items[std::size_t(a)], items[std::size_t(b)]);
}

std::int32_t NkqRegion::GetItemIndex() const
{
    // An itemIndex past the end falls back to 0, or to -1 when the list is empty, because the
    // count minus one is then -1. A negative itemIndex passes through unchanged.
    if (itemIndex <= GetItemCount() - 1)
        return itemIndex;
    return items.empty() ? -1 : 0;
}
