/*
 * Builds the border data of a pattern-border program, either from the library's conversion of a
 * custom picture or from one built-in plane copied or blanked for each colour. Every path that
 * writes data ends in CheckSize, which compares the result with BorderDataSize and empties out,
 * with a localised reason, when they differ.
 */
#include "display/pipeline/BorderData.h"

#include "display/pipeline/CompileTexts.h"

#include "document/NStream.h"

#include <QByteArray>

namespace pipeline {

int BorderDataSize(const BorderSettings& border)
{
    // For example, width 4 and length 20 give (20+7)/8 = 3 bytes a row, and 2*4*3 = 24 bytes in
    // all.
    return 2 * int(border.borderWidth) * ((int(border.length) + 7) / 8);
}

namespace {

bool CheckSize(const BorderSettings& border, NStream& out, QString& error, const NLanguage* language)
{
    if (out.Size() == BorderDataSize(border))
        return true;
    error = CompileTexts(language)
                .GetParam(QStringLiteral("BorderDataSizeWrong"),
                          QStringLiteral("The border pattern gives %1 bytes; width %2 and length %3 need %4."))
                .arg(out.Size())
                .arg(border.borderWidth)
                .arg(border.length)
                .arg(BorderDataSize(border));
    // On a size mismatch, out is emptied, so callers never keep data of the wrong size.
    out.Clear();
    return false;
}

} // namespace

bool BuildBorderData(const BorderSettings& border, IBorderPatternSource& library, NStream& picture,
                     NStream& out, QString& error, const NLanguage* language)
{
    out.Clear();
    if (border.borderMode != kPatternBorder)
        return true;

    if (border.magicMode == kCustomPattern) {
        // The picture is rewound so the library reads it from the start whatever its previous
        // position.
        picture.Seek(0);
        if (!library.MagicDataFromBmp(picture, out, error)) {
            out.Clear();
            return false;
        }
        // out is left at its end so later writes append.
        out.Seek(out.Size());
        return CheckSize(border, out, error, language);
    }
    // Only modes 0 and 1 remain past this check, since mode 2 was handled above.
    if (border.magicMode > 1)
        return true;   // no pattern source: no border data

    const bool motley = border.magicMode == 1;
    NStream delivered;
    // Kind 1 (motley) uses motleyId and kind 0 (purity) uses purityId.
    const int n = library.MagicData(border.magicMode, motley ? border.motleyId : border.purityId, delivered, error);
    if (n < 0)
        return false;
    // The library promises at least n bytes; a short delivery is padded with
    // dark LEDs rather than read past its end.
    QByteArray plane = delivered.Bytes().left(n);
    if (plane.size() < n)
        plane.append(QByteArray(n - plane.size(), '\0'));

    if (motley) {
        out.Write(plane);
    } else {
        const QByteArray dark(n, '\0');
        // A purity plane fills each colour whose bit is set and dark fills the other: colour 1
        // gives the plane then zeros, and colour 3 gives the plane twice.
        out.Write((border.purityColor & 1) ? plane : dark);
        out.Write((border.purityColor & 2) ? plane : dark);
    }
    return CheckSize(border, out, error, language);
}

} // namespace pipeline
