// The messages of the rich editors when content is refused or cut to stay
// within its bounds, in the interface language.
#pragma once

#include "frames/richtext/RichColors.h"
#include "frames/richtext/RtfText.h"

#include "display/richtext/RichContent.h"

#include <QString>

namespace richtools {

// Limit on the characters of one content: more cannot be pasted into it.
inline constexpr qsizetype kMaxContentCharacters = 200'000;

// What a read left out; empty when nothing was. rtfGroups: RTF groups left
// out for nesting too deeply.
QString CutReport(const richtext::ReadCuts& cuts, int rtfGroups, const Texts& texts);

// What the reader of an RTF file left out; empty when nothing was.
QString RtfCutReport(const RtfCuts& cuts, const Texts& texts);

QString PasteTooLargeReport(qsizetype offered, qsizetype room, const Texts& texts);
// Why a file whose text does not fit was not inserted.
QString InsertTooLargeReason(qsizetype offered, qsizetype room, const Texts& texts);

// A clipboard format as a user knows it ("HTML", "RTF", "SVG"), the type
// itself for others; empty for the window system's own entries ("TARGETS")
// and other programs' private ones.
QString ClipboardKindName(const QString& mimeType);

// kinds: the clipboard's formats, none of which the editor can use; each is
// named once, as ClipboardKindName names it. `reason`, when given, is why the
// picture offered was refused (a clause such as "the picture is ... pixels,
// larger than ..."), said within the same sentence.
QString PasteUnusableReport(const QStringList& kinds, const Texts& texts, const QString& reason = {});

// Several reports as one message: the first few in full, then how many more.
QString ReportSummary(const QStringList& reports, const Texts& texts);

}  // namespace richtools
