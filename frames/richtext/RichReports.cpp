/*
 * Turns what readers, pastes and imports report into message lines in the interface language, each
 * looked up by key in Texts and filled with its counts and limits. Each report collects lines in a
 * QStringList and joins them with newlines, so an empty result means there was nothing to say.
 * CountedCut chooses between the singular and plural key. ClipboardKindName turns clipboard MIME
 * types into names a user knows, and PasteUnusableReport lists those names. ReportSummary shortens
 * a long series of reports into one message.
 */
#include "frames/richtext/RichReports.h"

#include "frames/richtext/RtfText.h"

#include "display/richtext/Nesting.h"
#include "display/richtext/StoredPicture.h"

#include <QStringList>

namespace richtools {

namespace {

// "<count> things ... <limit>" for a count beyond one; one thing reads
// differently in most of the languages, and its text takes the limit alone.
QString CountedCut(const Texts& texts, const char* oneKey, const char* manyKey, int count, int limit)
{
    // For example, count 1 gives the oneKey text with only the limit. Count 3 gives the manyKey
    // text filled with 3 and then the limit.
    if (count == 1)
        return texts.GetParam(QLatin1String(oneKey)).arg(limit);
    return texts.GetParam(QLatin1String(manyKey)).arg(count).arg(limit);
}

}  // namespace

// Lines come in a fixed order: deep tables, deep markup, pictures over the paste limit, large
// tables, pictures without data, pictures over budget, the kept note, then deep RTF groups.
QString CutReport(const richtext::ReadCuts& cuts, int rtfGroups, const Texts& texts)
{
    QStringList lines;
    if (cuts.deepTables > 0)
        lines << CountedCut(texts, "CutDeepTable", "CutDeepTables", cuts.deepTables, richtext::kMaxTableDepth);
    if (cuts.deepMarkup > 0)
        lines << CountedCut(texts, "CutDeepElement", "CutDeepMarkup", cuts.deepMarkup, richtext::kMaxMarkupDepth);
    if (cuts.manyPictures > 0)
        lines << CountedCut(texts, "CutOnePictureOverLimit", "CutManyPictures", cuts.manyPictures,
                            richtext::kMaxPastedPictures);
    // Both the single and the plural table text quote the largest table's rows and columns against
    // kMaxCells. The plural text puts the number of tables first.
    if (cuts.bigTables == 1)
        lines << texts.GetParam(QStringLiteral("CutLargeTable"))
                     .arg(cuts.largestRows)
                     .arg(cuts.largestCols)
                     .arg(richtext::kMaxCells);
    else if (cuts.bigTables > 1)
        lines << texts.GetParam(QStringLiteral("CutLargeTables"))
                     .arg(cuts.bigTables)
                     .arg(cuts.largestRows)
                     .arg(cuts.largestCols)
                     .arg(richtext::kMaxCells);
    if (cuts.picturesWithoutData == 1)
        lines << texts.GetParam(QStringLiteral("CutPictureWithoutData"));
    else if (cuts.picturesWithoutData > 1)
        lines << texts.GetParam(QStringLiteral("CutPicturesWithoutData")).arg(cuts.picturesWithoutData);
    if (cuts.picturesOverBudget > 0)
        lines << richtext::PicturesOverBudgetText(cuts.picturesOverBudget,
                                                 texts.GetParam(QLatin1String(richtext::kPicturesOverBudgetKey)));
    // The note that content was kept as stored is added only when a table was also cut for depth
    // or size.
    if (cuts.kept && (cuts.deepTables > 0 || cuts.bigTables > 0))
        lines << texts.GetParam(QStringLiteral("CutKeptAsStored"));
    // RTF groups are passed separately from ReadCuts so that RtfCutReport can reuse this line.
    if (rtfGroups > 0)
        lines << CountedCut(texts, "CutDeepRtfGroup", "CutDeepRtfGroups", rtfGroups, kMaxRtfDepth);
    return lines.join(QLatin1Char('\n'));
}

QString RtfCutReport(const RtfCuts& cuts, const Texts& texts)
{
    QStringList lines;
    // Passing a default ReadCuts with the RTF reader's deep-group count reuses CutReport's
    // deep-group line.
    if (const QString deep = CutReport({}, cuts.deepGroups, texts); !deep.isEmpty())
        lines << deep;
    // One and many read differently in most of the languages.
    if (cuts.pictures > 0)
        lines << texts.GetParam(cuts.pictures == 1 ? QStringLiteral("RtfPictureLeftOut") : QStringLiteral("RtfPicturesLeftOut"))
                     .arg(cuts.pictures);
    // Both the table line and the picture line above put the count into a text chosen for one or
    // for several.
    if (cuts.tables > 0)
        lines << texts.GetParam(cuts.tables == 1 ? QStringLiteral("RtfTableAsText") : QStringLiteral("RtfTablesAsText"))
                     .arg(cuts.tables);
    return lines.join(QLatin1Char('\n'));
}

QString PasteTooLargeReport(qsizetype offered, qsizetype room, const Texts& texts)
{
    // The text takes the offered size first, then the room left.
    return texts.GetParam(QStringLiteral("PasteTooLarge")).arg(offered).arg(room);
}

QString InsertTooLargeReason(qsizetype offered, qsizetype room, const Texts& texts)
{
    // Same order as the paste report: offered size, then room.
    return texts.GetParam(QStringLiteral("InsertTooLarge")).arg(offered).arg(room);
}

QString ClipboardKindName(const QString& mimeType)
{
    // Parameters after ';' are dropped, and the type is trimmed and lowercased. For example,
    // "Text/HTML; charset=utf-8" becomes "text/html" and is named "HTML".
    const QString type = mimeType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    if (type == QLatin1String("text/html"))
        return QStringLiteral("HTML");
    if (type == QLatin1String("text/rtf") || type == QLatin1String("application/rtf") ||
        type == QLatin1String("text/richtext"))
        return QStringLiteral("RTF");
    if (type.startsWith(QLatin1String("image/"))) {
        // The "image/" prefix, an "x-" marker and any "+suffix" are removed. "image/svg+xml" gives
        // "SVG", and "image/x-bmp" gives "BMP".
        QString kind = type.mid(6);
        if (kind.startsWith(QLatin1String("x-")))
            kind = kind.mid(2);
        return kind.section(QLatin1Char('+'), 0, 0).toUpper();
    }
    // What the window system and other programs keep on the clipboard for
    // their own use, and the plain text a paste takes whenever it is there.
    static const QStringList kUnnamed{QStringLiteral("targets"),       QStringLiteral("multiple"),
                                      QStringLiteral("timestamp"),     QStringLiteral("save_targets"),
                                      QStringLiteral("delete"),        QStringLiteral("incr"),
                                      QStringLiteral("utf8_string"),   QStringLiteral("string"),
                                      QStringLiteral("text"),          QStringLiteral("compound_text"),
                                      QStringLiteral("utf-8"),         QStringLiteral("text/plain"),
                                      QStringLiteral("application/x-qt-image")};
    // Listed entries and the listed prefixes give an empty name. Any other type is returned as
    // normalised, in lowercase.
    if (kUnnamed.contains(type) || type.startsWith(QLatin1String("chromium/")) ||
        type.startsWith(QLatin1String("application/x-openoffice-")) || type.startsWith(QLatin1String("x-special/")))
        return {};
    return type;
}

QString PasteUnusableReport(const QStringList& kinds, const Texts& texts, const QString& reason)
{
    // Names are deduplicated, so "image/png" and "image/x-png" are listed once as "PNG".
    QStringList names;
    for (const QString& kind : kinds)
        if (const QString name = ClipboardKindName(kind); !name.isEmpty() && !names.contains(name))
            names << name;
    // Only other programs' private kinds: named as they are, the window
    // system's own entries (all capitals) still left out.
    if (names.isEmpty())
        for (const QString& kind : kinds)
            if (kind != kind.toUpper() && !names.contains(kind))
                names << kind;
    // The reason (a clause, as readers give it) stands inside the sentence.
    if (!reason.isEmpty())
        return texts.GetParam(QStringLiteral("PasteUnusableBecause")).arg(names.join(QStringLiteral(", ")), reason);
    // Without a reason, only the comma-joined names fill the text. They may be empty when every
    // kind was an all-capitals window-system entry.
    return texts.GetParam(QStringLiteral("PasteUnusable")).arg(names.join(QStringLiteral(", ")));
}

QString ReportSummary(const QStringList& reports, const Texts& texts)
{
    // At most 10 reports are shown, separated by blank lines. For 13 reports, the first 10 appear
    // and MoreReports is filled with 3.
    constexpr qsizetype kShown = 10;
    QStringList lines = reports.mid(0, kShown);
    if (reports.size() > kShown)
        lines << texts.GetParam(QStringLiteral("MoreReports")).arg(reports.size() - kShown);
    return lines.join(QStringLiteral("\n\n"));
}

}  // namespace richtools
