// The eight shipped language files: each reads cleanly, all carry the same
// keys and the same list ids in the same order, and the lists hold the codes
// that documents store and controllers play.
#include "tests/language/LanguageTestSupport.h"

#include "document/AppPaths.h"
#include "document/NLanguage.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

using Ids = std::vector<std::int32_t>;

NLanguage::NLangType Type(int i)
{
    return static_cast<NLanguage::NLangType>(i);
}

std::vector<NLanguage> LoadAll(const QString& dir)
{
    std::vector<NLanguage> all;
    for (int i = 0; i < NLanguage::kLanguageCount; ++i)
        all.emplace_back(Type(i), dir);
    return all;
}

QStringList Keys(const NLanguage& lang)
{
    QStringList keys;
    for (const auto& param : lang.Params())
        keys << param.name;
    return keys;
}

// list name -> ids in file order
std::map<QString, Ids> Lists(const NLanguage& lang)
{
    std::map<QString, Ids> lists;
    for (const auto& entry : lang.ListParams())
        lists[entry.name].push_back(entry.id);
    return lists;
}

Ids Range(std::int32_t first, std::int32_t last)
{
    Ids ids;
    for (std::int32_t i = first; i <= last; ++i)
        ids.push_back(i);
    return ids;
}

Ids Join(std::initializer_list<Ids> parts)
{
    Ids all;
    for (const Ids& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(LanguageFiles, EveryFileReadsAndIsComplete)
{
    ASSERT_FALSE(langtest::SourceDir().isEmpty()) << "TAVREL_SOURCE_DIR is not set";
    const QString dir = langtest::SourceLanguageDir();
    for (int i = 0; i < NLanguage::kLanguageCount; ++i) {
        SCOPED_TRACE(NLanguage::FileName(Type(i)).toStdString());
        ASSERT_TRUE(QFile::exists(NLanguage::FilePath(dir, Type(i))));
        NLanguage lang(Type(i), dir);
        ASSERT_FALSE(lang.Params().empty());

        QSet<QString> seen;
        for (const auto& param : lang.Params()) {
            // A second Item of a key would never be shown: the first one wins.
            EXPECT_FALSE(seen.contains(param.name)) << "duplicate key " << param.name.toStdString();
            seen.insert(param.name);
            EXPECT_FALSE(param.text.trimmed().isEmpty()) << "empty text for " << param.name.toStdString();
        }
        std::set<std::pair<QString, std::int32_t>> entries;
        for (const auto& entry : lang.ListParams()) {
            EXPECT_TRUE(entries.insert({entry.name, entry.id}).second)
                << "duplicate id " << entry.id << " in " << entry.name.toStdString();
            EXPECT_FALSE(entry.text.trimmed().isEmpty()) << entry.name.toStdString() << " " << entry.id;
        }
    }
}

TEST(LanguageFiles, AllLanguagesHaveTheSameKeysAndListIds)
{
    const auto all = LoadAll(langtest::SourceLanguageDir());
    const NLanguage& english = all[NLanguage::English];
    const QStringList englishKeys = Keys(english);
    const auto englishLists = Lists(english);
    for (int i = 0; i < NLanguage::kLanguageCount; ++i) {
        SCOPED_TRACE(NLanguage::FileName(Type(i)).toStdString());
        const QStringList keys = Keys(all[i]);
        for (const QString& key : englishKeys)
            EXPECT_TRUE(keys.contains(key)) << "missing key " << key.toStdString();
        for (const QString& key : keys)
            EXPECT_TRUE(englishKeys.contains(key)) << "extra key " << key.toStdString();
        // Same ids in the same order: presets pick list positions, documents store ids.
        EXPECT_EQ(Lists(all[i]), englishLists);
    }
}

// The ids are codes: effect and border codes played by the controller, panel
// settings written into the display image. Every file must offer exactly these.
TEST(LanguageFiles, ListsOfferTheCodesTheControllerKnows)
{
    const auto lists = Lists(NLanguage(NLanguage::English, langtest::SourceLanguageDir()));
    const std::map<QString, Ids> expected = {
        {QStringLiteral("DisplayEffects"), Join({{200}, Range(0, 39), Range(202, 205)})},
        // Clear effects: only the transitions that can take a page away.
        {QStringLiteral("ClearEffects"), Join({{200, 201}, Range(0, 27)})},
        {QStringLiteral("BorderEffects"), Join({{200}, Range(0, 18)})},
        {QStringLiteral("Directions"), {0, 1}},
        {QStringLiteral("MagicEffects"), {0, 1, 2, 3}},
        // The colour count is the id + 1.
        {QStringLiteral("color"), {0, 1}},
        {QStringLiteral("polarity"), {0, 1}},
        {QStringLiteral("mirror"), {0, 1}},
        // The wizard's presets pick positions 0, 6, 10 and 11; the defaults are 5 and 6.
        {QStringLiteral("ScanMode"), Range(0, 11)},
        {QStringLiteral("frequency"), Range(0, 3)},
        // Delays are stored as positions, so position and id agree.
        {QStringLiteral("listCtlDelay"), Range(0, 7)},
    };
    EXPECT_EQ(lists, expected);
}

// In a right-to-left text a Latin letter between two numbers ("%1 x %2")
// is a left-to-right run that takes the second number with it: a reader sees
// "x 50 200" for a picture of 200 x 50. Such texts join numbers with a sign
// that has no direction of its own (the multiplication sign).
TEST(LanguageFiles, RightToLeftTextsKeepNumbersJoinedByALetterInOrder)
{
    const QRegularExpression latinBetweenNumbers(QStringLiteral("%\\d+\\s*\\p{Latin}+\\s*%\\d+"));
    ASSERT_TRUE(latinBetweenNumbers.isValid());
    int rightToLeft = 0;
    for (int i = 0; i < NLanguage::kLanguageCount; ++i) {
        if (NLanguage::Locale(Type(i)).textDirection() != Qt::RightToLeft)
            continue;
        ++rightToLeft;
        SCOPED_TRACE(NLanguage::FileName(Type(i)).toStdString());
        const NLanguage lang(Type(i), langtest::SourceLanguageDir());
        for (const auto& param : lang.Params())
            EXPECT_FALSE(latinBetweenNumbers.match(param.text).hasMatch())
                << param.name.toStdString() << ": " << param.text.toStdString();
    }
    EXPECT_GT(rightToLeft, 0);
}

TEST(LanguageFiles, BuildPlacesTheFilesBesideTheProgram)
{
    const AppPaths paths = AppPaths::ForProgramDir(QStringLiteral(TAVREL_BIN_DIR));
    for (int i = 0; i < NLanguage::kLanguageCount; ++i) {
        QFile built(NLanguage::FilePath(paths.languageDir, Type(i)));
        QFile source(NLanguage::FilePath(langtest::SourceLanguageDir(), Type(i)));
        ASSERT_TRUE(built.open(QIODevice::ReadOnly)) << built.fileName().toStdString();
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        EXPECT_EQ(built.readAll(), source.readAll()) << built.fileName().toStdString();
    }
    const NLanguage lang(NLanguage::Persian, paths.languageDir);
    EXPECT_FALSE(lang.GetParam(QStringLiteral("mFile")).isEmpty());
}

} // namespace
