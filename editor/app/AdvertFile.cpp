/*
 * Parses the optional advert file into an ordered list of named sections, each holding its
 * key=value lines as written, and answers queries over that list: the lines of every "Advert"
 * section read by index, and the SPEED interval. Load reads and decodes the file and hands the
 * text to FromText; Stamp lets a caller decide whether to load again.
 */
#include "editor/app/AdvertFile.h"

#include "document/FileRead.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

#include <cerrno>

std::optional<AdvertFile> AdvertFile::Load(const QString& path, QString* error)
{
    const fileread::Result read = fileread::Read(path, fileread::Kind::Advert);
    // Any read failure gives no file, but a missing one (ENOENT) leaves error untouched, so a
    // caller that sees no text knows the file is simply absent.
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
    // Splitting on LF and chopping a trailing CR accepts LF and CR LF endings alike. Lines before
    // the first "[...]" header have no section and are dropped; a repeated header opens a second
    // section of that name, whose lines SectionLines later joins in file order.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            file.sections_.push_back(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            // current is taken after push_back, so a reallocation of sections_ never leaves it
            // pointing at a moved section.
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
        // eq is never -1, since FromText keeps only lines holding "=". The first matching key
        // decides: "SPEED = abc" gives the fallback even when a later line holds a number.
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const int value = line.mid(eq + 1).trimmed().toInt(&ok);
        return ok ? value : fallback;
    }
    return fallback;
}

qsizetype AdvertFile::AdvertLineCount() const
{
    qsizetype count = 0;
    for (const Section& s : sections_)
        if (s.name.compare(QLatin1String("Advert"), Qt::CaseInsensitive) == 0)
            count += s.lines.size();
    return count;
}

QString AdvertFile::LineAt(unsigned index) const
{
    // Walks the sections instead of gathering their lines: this runs at
    // every tick, and the file may hold many lines.
    const qsizetype count = AdvertLineCount();
    if (count == 0)
        return {};
    // Example: Advert sections of 3 and 2 lines, index 8: at = 8 % 5 = 3, past the first section,
    // so at becomes 0 and the second section's first line is returned.
    qsizetype at = qsizetype(index % std::size_t(count));
    for (const Section& s : sections_) {
        if (s.name.compare(QLatin1String("Advert"), Qt::CaseInsensitive) != 0)
            continue;
        if (at < s.lines.size())
            return s.lines[at].mid(4);
        at -= s.lines.size();
    }
    return {};
}

int AdvertFile::Interval() const
{
    const int value = ReadInteger(QStringLiteral("SPEED"), QStringLiteral("SPEED"), kDefaultInterval);
    // Absent gives 2000, 300 is raised to 500, and 0 or -1 passes through unchanged.
    return value <= 0 ? value : std::max(value, kMinInterval);
}

QString AdvertFile::Shown(const QString& line)
{
    return QChar(0x2068) + line.left(kMaxShown) + QChar(0x2069);
}

QString AdvertFile::Stamp(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    // A change to any of size, modification time or metadata change time changes the stamp.
    return QStringLiteral("%1/%2/%3")
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(info.metadataChangeTime().toMSecsSinceEpoch());
}
