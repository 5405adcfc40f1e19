#include "AdvertFile.h"

#include "FileRead.h"

#include <cerrno>

std::optional<AdvertFile> AdvertFile::Load(const QString& path, QString* error)
{
    const fileread::Result read = fileread::Read(path, fileread::Kind::Advert);
    if (!read.Ok()) {
        // The file is optional: only one that is there and refused is worth a word.
        if (error && read.code != ENOENT)
            *error = read.error;
        return std::nullopt;
    }
    return FromText(QString::fromUtf8(read.bytes));
}

AdvertFile AdvertFile::FromText(const QString& text)
{
    AdvertFile file;
    Section* current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            file.sections_.push_back(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            current = &file.sections_.back();
            continue;
        }
        if (current && line.contains(QLatin1Char('=')))
            current->lines << line;
    }
    return file;
}

QStringList AdvertFile::SectionLines(const QString& section) const
{
    QStringList all;
    for (const Section& s : sections_)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            all << s.lines;
    return all;
}

int AdvertFile::ReadInteger(const QString& section, const QString& key, int fallback) const
{
    for (const QString& line : SectionLines(section)) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const int value = line.mid(eq + 1).trimmed().toInt(&ok);
        return ok ? value : fallback;
    }
    return fallback;
}

QString AdvertFile::LineAt(unsigned index) const
{
    const QStringList lines = SectionLines(QStringLiteral("Advert"));
    if (lines.isEmpty())
        return {};
    return lines[qsizetype(index % unsigned(lines.size()))].mid(4);
}
