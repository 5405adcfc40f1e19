// The optional "Advert" file: an INI-style text whose section "Advert" holds
// the lines that rotate through the status bar and whose section "SPEED"
// may set the rotation interval. Read as it stands: lines keep their file
// order, which a settings reader that sorts keys would lose.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class AdvertFile {
public:
    static constexpr int kDefaultInterval = 2000;
    // Rotating faster than this only costs processor time: nobody reads it.
    static constexpr int kMinInterval = 500;
    // Characters of a line shown; the status bar shows far fewer.
    static constexpr qsizetype kMaxShown = 512;

    // What identifies the file's state: it is read again only when this
    // changes. Empty when the file cannot be seen.
    static QString Stamp(const QString& path);

    // Null when the file does not exist or cannot be read; `error` (when
    // given) then names a file that is there but was refused, and why.
    static std::optional<AdvertFile> Load(const QString& path, QString* error = nullptr);
    static AdvertFile FromText(const QString& text);

    // The "key=value" lines of a section, in file order, as written (blank
    // lines and ";" comments skipped). Section names compare without case.
    QStringList SectionLines(const QString& section) const;
    // The integer of `key` in `section` (keys compare without case), or
    // `fallback` when absent or not a number.
    int ReadInteger(const QString& section, const QString& key, int fallback) const;

    // The rotation interval in milliseconds: SPEED/SPEED, else 2000; at
    // least kMinInterval. 0 or less: no rotation.
    int Interval() const;
    // The advert line number `index` (modulo the count) without its first
    // four characters (a three-character key and "="); empty without lines.
    QString LineAt(unsigned index) const;
    // How many lines the "Advert" sections hold.
    qsizetype AdvertLineCount() const;
    // A line as the status bar shows it: at most kMaxShown characters, as a
    // directional isolate, so that direction controls in it (a right-to-left
    // override) cannot reach the text around it.
    static QString Shown(const QString& line);

private:
    struct Section {
        QString name;
        QStringList lines;
    };
    std::vector<Section> sections_;
};
