// The round trip of a region's rich content through an editor, checked:
// read as the editors read (keeping what is not laid out) and as the LEDs
// read (leaving it out), written, read and written again. Shared by the fuzz
// targets of the rich content and of the project file.
#pragma once

#include "display/richtext/RichContent.h"

#include <QByteArray>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <cstdlib>
#include <optional>

namespace fuzzcheck {

inline void Check(bool ok)
{
    if (!ok)
        std::abort();
}

inline int KeptElements(const QTextDocument& doc)
{
    int kept = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (richtext::IsKeptElement(it.fragment().charFormat()))
                kept += it.fragment().length();
    return kept;
}

inline int Tables(const QTextFrame& frame)
{
    int tables = qobject_cast<const QTextTable*>(&frame) ? 1 : 0;
    for (const QTextFrame* child : frame.childFrames())
        tables += Tables(*child);
    return tables;
}

// What an editor writes back for content it loaded, or nothing when the
// reader refuses the content (the editors then keep it byte for byte).
inline std::optional<QByteArray> ThroughEditor(const QByteArray& bytes)
{
    QTextDocument kept;
    richtext::ReadCuts keptCuts;
    const bool accepted = richtext::Read(bytes, kept, nullptr, &keptCuts, richtext::ReadBeyond::Keep);
    QTextDocument shown;
    richtext::ReadCuts shownCuts;
    // Keeping what is beyond the bounds changes nothing about what is read.
    Check(richtext::Read(bytes, shown, nullptr, &shownCuts, richtext::ReadBeyond::Drop) == accepted);
    if (!accepted)
        return std::nullopt;
    Check(keptCuts.bigTables == shownCuts.bigTables && keptCuts.deepTables == shownCuts.deepTables);
    // Every table left out is reported, and kept in its place.
    Check(KeptElements(kept) == keptCuts.bigTables + keptCuts.deepTables);
    Check(KeptElements(shown) == 0);
    const QByteArray written = richtext::Write(kept);
    if (!keptCuts.Any())
        Check(richtext::Write(shown) == written);
    // Written and read again, the same document: the same text, tables and
    // kept elements, reported the same; and written again, the same bytes.
    QTextDocument again;
    richtext::ReadCuts againCuts;
    Check(richtext::Read(written, again, nullptr, &againCuts, richtext::ReadBeyond::Keep));
    Check(againCuts.bigTables == keptCuts.bigTables && againCuts.deepTables == keptCuts.deepTables);
    Check(KeptElements(again) == KeptElements(kept));
    Check(Tables(*again.rootFrame()) == Tables(*kept.rootFrame()));
    Check(again.toPlainText() == kept.toPlainText());
    Check(richtext::Write(again) == written);
    return written;
}

}  // namespace fuzzcheck
