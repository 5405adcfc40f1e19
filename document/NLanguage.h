// The interface texts of one language: keyed texts and keyed lists of
// numbered entries, read from that language's file in the language folder.
// Lookups are linear scans in file order; the first match wins.
#pragma once

#include "document/NLanguageReader.h"

#include <QLocale>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <vector>

class NLanguage {
public:
    enum NLangType : std::int32_t {
        SimplifiedChinese = 0,
        TraditionalChinese = 1,
        English = 2,
        Japanese = 3,
        Russian = 4,
        Turkish = 5,
        Persian = 6,
        Spanish = 7,
    };
    static constexpr int kLanguageCount = 8;

    using NLangParam = NLanguageTexts::Param;
    using NListParam = NLanguageTexts::ListParam;
    // One entry of a keyed list, as a combo box shows it.
    struct ListEntry {
        std::int32_t id;
        QString text;
    };

    // Loads the language from `languageDir` (the folder that holds the eight
    // files). A missing file leaves every text empty. A file that exists but
    // cannot be read throws NLanguageError.
    NLanguage(NLangType type, const QString& languageDir);
    // As above, with the language folder of this process (AppPaths).
    explicit NLanguage(NLangType type);

    // Why the wanted language file was not used: its path, and the reader's
    // words for a file that exists but cannot be read (empty when it is
    // missing, a directory, a FIFO or another non-regular file).
    struct FileProblem {
        QString file;
        QString reason;
    };
    // Loads `type` from `languageDir`. When that file is missing, not a
    // regular file, cannot be read, or the folder is not an absolute path,
    // the English file of the folder is used, and when that fails too, the
    // English texts built into the program; `problem` then names the wanted
    // file. Never throws and never leaves the texts empty.
    static NLanguage LoadOrEnglish(NLangType type, const QString& languageDir, std::optional<FileProblem>* problem);
    // The English texts built into the program.
    static NLanguage BuiltInEnglish(const QString& languageDir);

    // Replaces all texts with those of `type` when its file exists and reads
    // cleanly; returns false and keeps the current texts when it does not
    // exist, is not a regular file, the folder is not an absolute path (no
    // file is looked up in the current folder), or `type` is not 0..7. A file that exists but cannot be read
    // throws NLanguageError, and the current texts stay.
    bool ReplaceLanguage(NLangType type);

    // Appends the keyed texts and list entries at or below `element`.
    void ExtractParams(const QDomElement& element);

    QString GetParam(const QString& key) const;
    QString GetListParam(const QString& list, std::int32_t id) const;
    // The entries of one list, in file order.
    std::vector<ListEntry> GetList(const QString& list) const;

    // Fills a combo box (QComboBox or anything with clear, addItem(text,
    // QVariant), count and setCurrentIndex) with a keyed list: each item shows
    // the entry's text and carries its id as item data. The item whose id is
    // `id` becomes current (the last one when several match); with no match
    // nothing is current. Callers read the current item's data as the code.
    template <typename Combo>
    void AssignList(Combo& combo, const QString& list, std::int32_t id) const
    {
        combo.clear();
        int selected = -1;
        for (const ListEntry& entry : GetList(list)) {
            combo.addItem(entry.text, QVariant(entry.id));
            if (entry.id == id)
                selected = combo.count() - 1;
        }
        combo.setCurrentIndex(selected);
    }

    NLangType Type() const { return type_; }
    const QString& LanguageDir() const { return languageDir_; }
    const std::vector<NLangParam>& Params() const { return params_; }
    const std::vector<NListParam>& ListParams() const { return lists_; }

    // "SimplifiedChinese.dll" ... "Spanish.dll"; empty outside 0..7.
    static QString FileName(NLangType type);
    // The locale whose month names, digits and Qt translations go with the
    // language; English (United States) outside 0..7.
    static QLocale Locale(NLangType type);
    // The file's full path in `languageDir`; empty outside 0..7.
    static QString FilePath(const QString& languageDir, NLangType type);

private:
    QString languageDir_;
    NLangType type_;
    std::vector<NLangParam> params_;
    std::vector<NListParam> lists_;
};
