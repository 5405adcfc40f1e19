#include "NLanguage.h"

#include "AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

namespace {

constexpr std::array<const char*, NLanguage::kLanguageCount> kFileNames = {
    "SimplifiedChinese.dll", "TraditionalChinese.dll", "English.dll", "Japanese.dll",
    "Russian.dll",           "Turkce.dll",             "Iran.dll",    "Spanish.dll",
};

bool IsValidType(NLanguage::NLangType type)
{
    return type >= 0 && type < NLanguage::kLanguageCount;
}

} // namespace

NLanguage::NLanguage(NLangType type, const QString& languageDir) : languageDir_(languageDir), type_(type)
{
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

bool NLanguage::ReplaceLanguage(NLangType type)
{
    const QString path = FilePath(languageDir_, type);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw NLanguageError(path, 0, QStringLiteral("cannot be read: ") + file.errorString());
    // Everything is read into a fresh set first: a faulty file leaves the
    // current language untouched.
    NLanguageTexts texts = ReadLanguageXml(file.readAll(), path);
    params_ = std::move(texts.params);
    lists_ = std::move(texts.lists);
    type_ = type;
    return true;
}

void NLanguage::ExtractParams(const QDomElement& element)
{
    NLanguageTexts texts;
    ExtractLanguageParams(element, texts, FilePath(languageDir_, type_));
    params_.insert(params_.end(), std::make_move_iterator(texts.params.begin()),
                   std::make_move_iterator(texts.params.end()));
    lists_.insert(lists_.end(), std::make_move_iterator(texts.lists.begin()),
                  std::make_move_iterator(texts.lists.end()));
}

QString NLanguage::GetParam(const QString& key) const
{
    for (const NLangParam& param : params_) {
        if (param.name == key)
            return param.text;
    }
    return {};
}

QString NLanguage::GetListParam(const QString& list, std::int32_t id) const
{
    for (const NListParam& entry : lists_) {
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
