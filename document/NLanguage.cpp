/*
 * Holds one language's interface texts, read from that language's file in a language folder. File
 * names and locales are fixed per language index. Loading goes through ReplaceLanguage, which
 * reads the file under the Language size limit and parses all of it before replacing the current
 * texts. LoadOrEnglish layers fallbacks over that: first the wanted file, then the folder's
 * English file, then the English texts built into the program's resources. GetParam, GetListParam
 * and GetList are linear scans of the two vectors.
 */
#include "document/NLanguage.h"

#include "document/AppPaths.h"
#include "document/FileRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

namespace {

// The order must follow the NLangType values, since FileName indexes this array by the enum value.
constexpr std::array<const char*, NLanguage::kLanguageCount> kFileNames = {
    "SimplifiedChinese.dll", "TraditionalChinese.dll", "English.dll", "Japanese.dll",
    "Russian.dll",           "Turkce.dll",             "Iran.dll",    "Spanish.dll",
};

bool IsValidType(NLanguage::NLangType type)
{
    // Guards against numbers cast into the enum that name no language.
    return type >= 0 && type < NLanguage::kLanguageCount;
}

} // namespace

NLanguage::NLanguage(NLangType type, const QString& languageDir) : languageDir_(languageDir), type_(type)
{
    // languageDir_ is set before this call because ReplaceLanguage builds the path from it; a
    // missing file leaves the texts empty, and read or parse errors propagate as NLanguageError.
    ReplaceLanguage(type);
}

NLanguage::NLanguage(NLangType type) : NLanguage(type, AppPaths::FromSystem().languageDir)
{
}

QString NLanguage::FileName(NLangType type)
{
    if (!IsValidType(type))
        return {};
    return QString::fromLatin1(kFileNames[static_cast<std::size_t>(type)]);
}

QLocale NLanguage::Locale(NLangType type)
{
    switch (type) {
    case SimplifiedChinese: return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    case TraditionalChinese: return QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan);
    case Japanese: return QLocale(QLocale::Japanese, QLocale::Japan);
    case Russian: return QLocale(QLocale::Russian, QLocale::Russia);
    case Turkish: return QLocale(QLocale::Turkish, QLocale::Turkey);
    case Persian: return QLocale(QLocale::Persian, QLocale::Iran);
    case Spanish: return QLocale(QLocale::Spanish, QLocale::Spain);
    // English (United States) covers English itself and any value outside the listed languages.
    default: return QLocale(QLocale::English, QLocale::UnitedStates);
    }
}

QString NLanguage::FilePath(const QString& languageDir, NLangType type)
{
    const QString name = FileName(type);
    if (name.isEmpty())
        return {};
    return QDir(languageDir).filePath(name);
}

NLanguage NLanguage::BuiltInEnglish(const QString& languageDir)
{
    // An empty folder is not absolute, so the constructor's ReplaceLanguage returns false without
    // touching the disk; the real folder is set afterwards so that later FilePath and
    // ReplaceLanguage calls use it.
    NLanguage texts(English, QString());
    texts.languageDir_ = languageDir;
    QFile file(QStringLiteral(":/tavrel/language/English.dll"));
    // If the resource cannot be opened, the texts stay empty.
    if (file.open(QIODevice::ReadOnly)) {
        NLanguageTexts read = ReadLanguageXml(file.readAll(), file.fileName());
        texts.params_ = std::move(read.params);
        texts.lists_ = std::move(read.lists);
    }
    return texts;
}

NLanguage NLanguage::LoadOrEnglish(NLangType type, const QString& languageDir, std::optional<FileProblem>* problem)
{
    if (problem)
        problem->reset();
    // Starts empty in the same way as BuiltInEnglish, so nothing is read until the fallbacks below
    // run.
    NLanguage texts(English, QString());
    texts.languageDir_ = languageDir;
    // An invalid type is treated as a request for English.
    const NLangType wanted = IsValidType(type) ? type : English;
    try {
        if (texts.ReplaceLanguage(wanted))
            return texts;
        // A false return means missing, not a regular file, or a folder that is not absolute, so
        // the reason stays empty.
        if (problem)
            *problem = FileProblem{FilePath(languageDir, wanted), {}};
    } catch (const NLanguageError& e) {
        if (problem)
            *problem = FileProblem{FilePath(languageDir, wanted), QString::fromUtf8(e.what())};
    }
    try {
        // English is not retried when it was the wanted language and has just failed; errors from
        // the English file are swallowed, and problem still names the wanted file.
        if (wanted != English && texts.ReplaceLanguage(English))
            return texts;
    } catch (const NLanguageError&) {
    }
    return BuiltInEnglish(languageDir);
}

bool NLanguage::ReplaceLanguage(NLangType type)
{
    const QString path = FilePath(languageDir_, type);
    // A path that is missing, a directory or a FIFO gives false instead of an exception; an empty
    // path means the type is outside 0..7.
    if (path.isEmpty() || !QDir::isAbsolutePath(languageDir_) || !QFileInfo(path).isFile())
        return false;
    const fileread::Result read = fileread::Read(path, fileread::Kind::Language);
    if (!read.Ok())
        throw NLanguageError(path, 0, QStringLiteral("cannot be read: ") + read.reason);
    // Everything is read into a fresh set first: a faulty file leaves the
    // current language untouched.
    NLanguageTexts texts = ReadLanguageXml(read.bytes, path);
    params_ = std::move(texts.params);
    lists_ = std::move(texts.lists);
    // The type changes only after a successful parse, together with the texts.
    type_ = type;
    return true;
}

void NLanguage::ExtractParams(const QDomElement& element)
{
    NLanguageTexts texts;
    // New entries go after the existing ones, and lookups take the first match, so an existing key
    // shadows any duplicate appended here.
    ExtractLanguageParams(element, texts, FilePath(languageDir_, type_));
    params_.insert(params_.end(), std::make_move_iterator(texts.params.begin()),
                   std::make_move_iterator(texts.params.end()));
    lists_.insert(lists_.end(), std::make_move_iterator(texts.lists.begin()),
                  std::make_move_iterator(texts.lists.end()));
}

QString NLanguage::GetParam(const QString& key) const
{
    for (const NLangParam& param : params_) {
        // The first match wins; a missing key and a blank text both give an empty string.
        if (param.name == key)
            return param.text;
    }
    return {};
}

QString NLanguage::GetListParam(const QString& list, std::int32_t id) const
{
    for (const NListParam& entry : lists_) {
        // An entry matches only when both its list name and its id match.
        if (entry.id == id && entry.name == list)
            return entry.text;
    }
    return {};
}

std::vector<NLanguage::ListEntry> NLanguage::GetList(const QString& list) const
{
    std::vector<ListEntry> entries;
    for (const NListParam& entry : lists_) {
        if (entry.name == list)
            entries.push_back({entry.id, entry.text});
    }
    return entries;
}
