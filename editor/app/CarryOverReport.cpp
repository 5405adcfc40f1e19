#include "editor/app/CarryOverReport.h"

#include "document/NLanguage.h"

#include "ui/DirectionMarks.h"

namespace {

void AddSection(QString& text, const QString& heading, const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    if (!text.isEmpty())
        text += QStringLiteral("\n\n");
    text += heading;
    for (const QString& line : lines)
        text += QStringLiteral("\n") + line;
}

QStringList Moves(const std::vector<std::pair<QString, QString>>& moves)
{
    QStringList lines;
    // Paths keep their own left-to-right order in a right-to-left interface.
    for (const auto& [from, to] : moves)
        lines << ui::LeftToRightRun(from + QStringLiteral(" \u2192 ") + to);
    return lines;
}

// A file left where it was: the place it stayed, and the file of the same
// name that kept it from being copied.
QStringList Stays(const std::vector<std::pair<QString, QString>>& kept, const NLanguage& texts)
{
    QStringList lines;
    const QString line = texts.GetParam(QStringLiteral("FileStaysAsOneIsThere"));
    for (const auto& [stayed, there] : kept)
        lines << line.arg(ui::LeftToRightRun(stayed), ui::LeftToRightRun(there));
    return lines;
}

} // namespace

QString CarryOverReport(const CarryOverResult& result, const NLanguage& texts)
{
    QString text;
    AddSection(text, texts.GetParam(QStringLiteral("FilesCarriedOver")), Moves(result.copied));
    AddSection(text, texts.GetParam(QStringLiteral("FilesAlreadyThere")), Stays(result.alreadyThere, texts));
    AddSection(text, texts.GetParam(QStringLiteral("FilesNotCarriedOver")), result.failed);
    return text;
}
