// Adapters from the document's records to the renderer's plain parameters.
#pragma once

#include "NSetting.h"
#include "NkqRegion.h"
#include "render/NDispData.h"

namespace display {

// Reads the four conversion settings at call time, so edits take effect at
// the next render.
inline NDispData::SettingsSource SettingsFrom(const NSetting& s)
{
    return [&s] {
        return ConversionSettings{s.TextScanRange, s.TextFilterColor, s.PicScanRange, s.PicFilterColor};
    };
}

inline RenderItemSpec ItemSpec(const NKQITEM& item)
{
    return RenderItemSpec{item.text, item.dispEffect, item.valign};
}

}  // namespace display
