/*
 * Applies the border rules to a program's border fields through a BorderSource. LimitBorderWidth
 * brings an over-wide pattern border within the limit, and BuildBorderPattern turns the chosen
 * pattern into the bit planes that DrawBorderOnGrid paints.
 */
#include "editor/core/BorderRules.h"

#include <algorithm>

namespace editor {

bool LimitBorderWidth(BorderSettings& s, NStream& customPicture, int maxWidth, BorderSource& lib)
{
    // Only pattern borders are checked, and only when the stored width exceeds the limit.
    if (s.mode != kBorderModePattern || int(s.width) <= maxWidth)
        return false;
    // The purity pattern, the motley pattern and the custom picture are each checked, whichever
    // one magicMode selects, so switching the mode later also stays within the limit.
    if (lib.BorderWidth(0, s.purityId) > maxWidth)
        s.purityId = 0;
    if (lib.BorderWidth(1, s.motleyId) > maxWidth)
        s.motleyId = 0;
    if (customPicture.Size() > 0 && lib.PictureWidth(customPicture) > maxWidth)
        customPicture.Clear();
    // The width is recomputed from the pattern that magicMode selects. A magicMode above 1 means
    // the custom picture, and an empty picture gives 0.
    int width = 0;
    switch (s.magicMode) {
    case 0: width = lib.BorderWidth(0, s.purityId); break;
    case 1: width = lib.BorderWidth(1, s.motleyId); break;
    default: width = customPicture.Size() > 0 ? lib.PictureWidth(customPicture) : 0; break;
    }
    // Clamped to fit the byte field: a source width of 300 is stored as 255. The function returns
    // true even when the recomputed width equals the old one.
    s.width = std::uint8_t(std::clamp(width, 0, 255));
    return true;
}

BorderPattern BuildBorderPattern(const BorderSettings& s, const NStream& customPicture,
                                 bool twoColor, BorderSource& lib)
{
    BorderPattern p;
    p.twoColor = twoColor;
    // A non-pattern border gets no planes and zero width and length, so no ring is painted.
    if (s.mode != kBorderModePattern)
        return p;
    // A custom picture's data is used as it comes, without splitting it by colour bits.
    if (s.magicMode == 2) {
        if (customPicture.Size() == 0)
            return p;
        NStream data;
        lib.PictureData(customPicture, data);
        p.planes = data.Bytes();
        p.width = lib.PictureWidth(customPicture);
        p.length = lib.PictureLength(customPicture);
        return p;
    }
    // Any magicMode other than 1 (or 2, handled above) reads the purity pattern.
    const int kind = s.magicMode == 1 ? 1 : 0;
    const int id = kind == 1 ? s.motleyId : s.purityId;
    NStream data;
    const int n = lib.PatternData(kind, id, data);
    // Only the first n bytes reported by the source are kept; a negative n keeps none.
    QByteArray bytes = data.Bytes().left(std::max(n, 0));
    if (kind == 0) {
        const QByteArray zeros(bytes.size(), '\0');
        // Example: with purityColor 2 and 4 pattern bytes, the planes are 4 zero bytes (red)
        // followed by the 4 pattern bytes (green).
        p.planes = ((s.purityColor & 1) ? bytes : zeros) + ((s.purityColor & 2) ? bytes : zeros);
    } else {
        // A motley pattern already holds its red plane and then its green plane.
        p.planes = bytes;
    }
    p.width = lib.BorderWidth(kind, id);
    p.length = lib.BorderLength(kind, id);
    return p;
}

} // namespace editor
