// A region's settings, in the order the `region` element carries them. The
// defaults of Type and the rectangle are those of a text region of no
// program; the constructor then takes the kind it is given and fits the
// rectangle inside its program's border.
//
// Handled by hand instead:
//   program     the program that owns the region
//   content     the `Content` element, base64
//   data        compiled by the display compiler; not stored, copied
//   items       the `Item` elements
//   attributes  the `Attribute` elements
//   itemIndex   the item the editor shows; not stored, copied
#pragma once

#include "document/FieldTable.h"
#include "document/NkqRegion.h"

#include <array>

namespace fields {

inline constexpr std::array kRegionFields{
    Text("name", &NkqRegion::name),
    Unsigned("Type", &NkqRegion::Type, RegionText),
    Unsigned("RegionX", &NkqRegion::RegionX, 0),
    Unsigned("RegionY", &NkqRegion::RegionY, 0),
    Unsigned("RegionW", &NkqRegion::RegionW, 0),
    Unsigned("RegionH", &NkqRegion::RegionH, 0),
    Unsigned("DispEffect", &NkqRegion::DispEffect, 200),
    Unsigned("DispSpeed", &NkqRegion::DispSpeed, 30),
    Unsigned("ClearEffect", &NkqRegion::ClearEffect, 200),
    Unsigned("ClearSpeed", &NkqRegion::ClearSpeed, 20),
    Unsigned("DwellTime", &NkqRegion::DwellTime, 3),
    Unsigned("VAlign", &NkqRegion::VAlign, 0),
};

// A hypertext item's settings, in the order the `Item` element carries them.
// An item is made whole by NkqRegion::AddItem (from the region's effects) and
// copied whole with its region; a number the element lacks is 0.
//
// Handled by hand instead:
//   text        the element's text: the path of the item's file
inline constexpr std::array kItemFields{
    Signed("dispEffect", &NKQITEM::dispEffect, 0),
    Signed("dispSpeed", &NKQITEM::dispSpeed, 0),
    Signed("clearEffect", &NKQITEM::clearEffect, 0),
    Signed("clearSpeed", &NKQITEM::clearSpeed, 0),
    Signed("dwellTime", &NKQITEM::dwellTime, 0),
    Signed("valign", &NKQITEM::valign, 0),
    Signed("type", &NKQITEM::type, 0),
};

} // namespace fields
