#include "RichReports.h"

#include "RtfText.h"

#include <QStringList>

namespace richtools {

QString CutReport(const richtext::ReadCuts& cuts, int rtfGroups, const Texts& texts)
{
    QStringList lines;
    if (cuts.deepTables > 0)
        lines << texts.GetParam(QStringLiteral("CutDeepTables")).arg(cuts.deepTables).arg(richtext::kMaxTableDepth);
    if (cuts.bigTables > 0)
        lines << texts.GetParam(QStringLiteral("CutLargeTables"))
                     .arg(cuts.bigTables)
                     .arg(cuts.largestRows)
                     .arg(cuts.largestCols)
                     .arg(richtext::kMaxCells);
    if (cuts.kept && cuts.Any())
        lines << texts.GetParam(QStringLiteral("CutKeptAsStored"));
    if (rtfGroups > 0)
        lines << texts.GetParam(QStringLiteral("CutDeepRtfGroups")).arg(rtfGroups).arg(kMaxRtfDepth);
    return lines.join(QLatin1Char('\n'));
}

QString RtfCutReport(const RtfCuts& cuts, const Texts& texts)
{
    QStringList lines;
    if (const QString deep = CutReport({}, cuts.deepGroups, texts); !deep.isEmpty())
        lines << deep;
    // One and many read differently in most of the languages.
    if (cuts.pictures > 0)
        lines << texts.GetParam(cuts.pictures == 1 ? QStringLiteral("RtfPictureLeftOut") : QStringLiteral("RtfPicturesLeftOut"))
                     .arg(cuts.pictures);
    if (cuts.tables > 0)
        lines << texts.GetParam(cuts.tables == 1 ? QStringLiteral("RtfTableAsText") : QStringLiteral("RtfTablesAsText"))
                     .arg(cuts.tables);
    return lines.join(QLatin1Char('\n'));
}

QString PasteTooLargeReport(qsizetype offered, qsizetype room, const Texts& texts)
{
    return texts.GetParam(QStringLiteral("PasteTooLarge")).arg(offered).arg(room);
}

QString InsertTooLargeReason(qsizetype offered, qsizetype room, const Texts& texts)
{
    return texts.GetParam(QStringLiteral("InsertTooLarge")).arg(offered).arg(room);
}

QString PasteUnusableReport(const QStringList& kinds, const Texts& texts)
{
    return texts.GetParam(QStringLiteral("PasteUnusable")).arg(kinds.join(QStringLiteral(", ")));
}

QString ReportSummary(const QStringList& reports, const Texts& texts)
{
    constexpr qsizetype kShown = 10;
    QStringList lines = reports.mid(0, kShown);
    if (reports.size() > kShown)
        lines << texts.GetParam(QStringLiteral("MoreReports")).arg(reports.size() - kShown);
    return lines.join(QStringLiteral("\n\n"));
}

}  // namespace richtools
