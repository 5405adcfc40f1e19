/*
 * Counts each program's regions against the limit of the controller model from the card table, and
 * turns each excess into one message line.
 */
#include "document/RegionLimit.h"

#include "document/NCardType.h"
#include "document/NLanguage.h"
#include "document/NkqFile.h"
#include "document/NkqProgram.h"

std::vector<RegionExcess> ProgramsOverRegionLimit(const NkqFile& screen, std::uint32_t model)
{
    std::vector<RegionExcess> over;
    const NCARDTYPE* card = FindCardType(model);
    if (!card)
        return over;
    for (const auto& program : screen.programs) {
        if (program->GetRegionCount() > card->maxRegions)
            over.push_back({program->name, program->GetRegionCount(), card->maxRegions});
    }
    return over;
}

QString RegionExcessText(const RegionExcess& excess, const NLanguage* language)
{
    QString text = language ? language->GetParam(QStringLiteral("ProgramRegionsOverLimit")) : QString();
    // A missing language, or one lacking the key, falls back to English; the program name is added
    // after arg(), so a "%" in the name is never substituted.
    if (text.isEmpty())
        text = QStringLiteral("has %1 regions; the controller model takes at most %2");
    return excess.program + QStringLiteral(" : ") + text.arg(excess.regions).arg(excess.limit);
}
