/*
 * Checks NLanguage against language files written into a fresh temporary folder before each test.
 * The English file holds duplicates, nesting, nameless elements and interleaved lists; the
 * Japanese file holds one key and one list entry. Tests load these files through the constructor,
 * ReplaceLanguage and LoadOrEnglish, then look texts up by key, by list name and id, and by whole
 * list. Faulty files must throw NLanguageError naming the file and line, and must leave an already
 * loaded language unchanged. ReadLanguageXml and ExtractParams are also run directly on XML held
 * in memory.
 */
#include "tests/language/LanguageTestSupport.h"

#include "document/NLanguage.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

using langtest::WriteFile;

// English: duplicates, nesting, nameless elements, interleaved lists.
const QByteArray kEnglish = R"(<?xml version="1.0" encoding="utf-8"?>
<language>
  <Item name="Open">Open</Item>
  <Item name="Dup">first</Item>
  <Item name="Dup">second</Item>
  <Item>orphan</Item>
  <List id="9">nameless entry</List>
  <group><inner><Item name="Deep">three levels down</Item></inner></group>
  <Item name="Amp">Fish &amp; chips <![CDATA[<raw>]]></Item>
  <Item name="Empty"></Item>
  <List name="color" id="0">One color</List>
  <List name="Directions" id="0">Clockwise</List>
  <List name="color" id="1">Two colors</List>
  <List name="color" id="-3">Negative</List>
  <List name="color" id=" +7 ">Padded</List>
  <List name="color" id="1">Second one</List>
</language>
)";

// Holds only "Open" and color entry 0, so after a switch the English-only key "Dup" must vanish
// and the color list must shrink to one entry.
const QByteArray kJapanese = R"(<?xml version="1.0" encoding="utf-8"?>
<language><Item name="Open">開く</Item><List name="color" id="0">単色</List></language>
)";

// `inner` wrapped in `levels` nested elements.
QByteArray Nested(int levels, const QByteArray& inner)
{
    // For example, levels 2 gives "<g><g>" + inner + "</g></g>"; the faulty-file and deep-nesting
    // tests use it to reach the depth limit exactly.
    return QByteArray("<g>").repeated(levels) + inner + QByteArray("</g>").repeated(levels);
}

class NLanguageTest : public ::testing::Test {
protected:
    // The asserts stop the test when the folder cannot be made or a file is not written in full,
    // so that such a failure is never blamed on NLanguage.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(WriteFile(Path(NLanguage::English), kEnglish));
        ASSERT_TRUE(WriteFile(Path(NLanguage::Japanese), kJapanese));
    }
    // Builds the path the same way NLanguage does, so the written files land exactly where the
    // constructor looks for them.
    QString Path(NLanguage::NLangType type) const { return NLanguage::FilePath(dir.path(), type); }

    // QTemporaryDir removes the folder and the files written into it when the fixture is
    // destroyed.
    QTemporaryDir dir;
};

TEST_F(NLanguageTest, GetParamFindsFirstExactMatchAtAnyDepth)
{
    const NLanguage lang(NLanguage::English, dir.path());
    struct Case {
        const char* key;
        QString expected;
    };
    // "Dup" must give "first" because the earliest match wins, and "Amp" must give the entity and
    // the CDATA joined into plain text. "Empty" and every unknown key give a null QString, so a
    // caller cannot tell an empty text from a missing one.
    const Case cases[] = {
        {"Open", QStringLiteral("Open")},
        {"Dup", QStringLiteral("first")},
        {"Deep", QStringLiteral("three levels down")},
        {"Amp", QStringLiteral("Fish & chips <raw>")},
        {"Empty", QString()},
        {"open", QString()}, // names are case-sensitive
        {"Missing", QString()},
        {"", QString()},     // the nameless Item was skipped, not stored under ""
        {"color", QString()}, // list names are not keys
    };
    for (const Case& c : cases)
        EXPECT_EQ(lang.GetParam(QString::fromUtf8(c.key)), c.expected) << c.key;
    // Params is scanned directly because a nameless Item has no key to look it up by; the scan
    // shows the Item was dropped rather than stored.
    for (const auto& param : lang.Params())
        EXPECT_NE(param.text, QStringLiteral("orphan"));
    // The List without a name is checked the same way, through ListParams, since it cannot be
    // found by list name.
    for (const auto& entry : lang.ListParams())
        EXPECT_NE(entry.text, QStringLiteral("nameless entry"));
}

TEST_F(NLanguageTest, GetListParamMatchesListNameAndId)
{
    const NLanguage lang(NLanguage::English, dir.path());
    struct Case {
        const char* list;
        std::int32_t id;
        QString expected;
    };
    // The id " +7 " must match 7, so surrounding spaces and a plus sign are accepted; for id 1,
    // the first of the two entries must win.
    const Case cases[] = {
        {"color", 1, QStringLiteral("Two colors")}, // first of two entries with id 1
        {"color", -3, QStringLiteral("Negative")},
        {"color", 7, QStringLiteral("Padded")},
        {"color", 5, QString()},                  // existing list, unknown id
        {"Directions", 1, QString()},             // id of another list
        {"Directions", 0, QStringLiteral("Clockwise")},
        {"Color", 0, QString()},
        {"Open", 0, QString()},                   // keys are not lists
    };
    for (const Case& c : cases)
        EXPECT_EQ(lang.GetListParam(QString::fromUtf8(c.list), c.id), c.expected) << c.list << " " << c.id;
}

TEST_F(NLanguageTest, GetListKeepsFileOrderAcrossInterleavedLists)
{
    const NLanguage lang(NLanguage::English, dir.path());
    // Color entries come before, between and after the "Directions" entry; GetList must return
    // only the color entries, keep duplicates and keep file order.
    const auto entries = lang.GetList(QStringLiteral("color"));
    ASSERT_EQ(entries.size(), 5u);
    // These are the ids in file order: 0, 1, -3, 7 (read from " +7 ") and then the second 1.
    const std::int32_t ids[] = {0, 1, -3, 7, 1};
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].id, ids[i]) << i;
    EXPECT_EQ(entries.back().text, QStringLiteral("Second one"));
    EXPECT_TRUE(lang.GetList(QStringLiteral("nope")).empty());
}

TEST_F(NLanguageTest, ReplaceLanguageSwitchesOnlyWhenTheFileExists)
{
    // Not const, because ReplaceLanguage changes the object.
    NLanguage lang(NLanguage::English, dir.path());
    EXPECT_TRUE(lang.ReplaceLanguage(NLanguage::Japanese));
    EXPECT_EQ(lang.Type(), NLanguage::Japanese);
    EXPECT_EQ(lang.GetParam(QStringLiteral("Open")), QStringLiteral("開く"));
    // Shows that a replacement drops the earlier texts instead of merging the two languages.
    EXPECT_EQ(lang.GetParam(QStringLiteral("Dup")), QString()); // nothing of English is left
    EXPECT_EQ(lang.GetList(QStringLiteral("color")).size(), 1u);

    // SetUp writes no Russian file, and 8 and -1 lie outside the language table; each must return
    // false and leave Japanese in place.
    for (const auto type : {NLanguage::Russian, static_cast<NLanguage::NLangType>(8),
                            static_cast<NLanguage::NLangType>(-1)}) {
        EXPECT_FALSE(lang.ReplaceLanguage(type)) << type;
        EXPECT_EQ(lang.Type(), NLanguage::Japanese);
        EXPECT_EQ(lang.GetParam(QStringLiteral("Open")), QStringLiteral("開く"));
    }
}

TEST_F(NLanguageTest, MissingFileOrDirectoryGivesAnEmptyLanguage)
{
    // A missing file makes the constructor give an empty language instead of throwing.
    const NLanguage missingFile(NLanguage::Spanish, dir.path());
    EXPECT_TRUE(missingFile.Params().empty());
    EXPECT_EQ(missingFile.GetParam(QStringLiteral("Open")), QString());

    // A folder that does not exist is treated the same as a missing file.
    const NLanguage missingDir(NLanguage::English, dir.filePath(QStringLiteral("nowhere")));
    EXPECT_TRUE(missingDir.ListParams().empty());
    EXPECT_EQ(missingDir.GetListParam(QStringLiteral("color"), 0), QString());
}

// A language folder that is empty or relative never resolves against the
// current folder: only the texts built into the program are used then.
TEST_F(NLanguageTest, NoFileIsReadFromTheCurrentFolder)
{
    // The current folder is saved so that it can be restored after the loop.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path())); // holds English.dll with "Dup"
    // Empty, "." and "sub/.." would each resolve to the current folder if they were taken relative
    // to it.
    for (const QString& folder : {QString(), QStringLiteral("."), QStringLiteral("sub/..")}) {
        SCOPED_TRACE(folder.toStdString());
        const NLanguage plain(NLanguage::English, folder);
        EXPECT_TRUE(plain.Params().empty());
        std::optional<NLanguage::FileProblem> problem;
        // LoadOrEnglish reports the problem through the out-parameter and still returns usable
        // texts.
        const NLanguage texts = NLanguage::LoadOrEnglish(NLanguage::English, folder, &problem);
        EXPECT_TRUE(problem.has_value());
        EXPECT_EQ(texts.GetParam(QStringLiteral("Dup")), QString()) << "read from the current folder";
        // Any '&' is removed so the comparison does not depend on where that character falls in
        // the built-in text.
        EXPECT_EQ(texts.GetParam(QStringLiteral("mNew")).remove(QLatin1Char('&')), QStringLiteral("New screen"));
    }
    QDir::setCurrent(before);
}

TEST_F(NLanguageTest, FileNamesFollowTheLanguageTable)
{
    // The names are listed in NLangType order, so index i is the file for language value i.
    const char* names[] = {"SimplifiedChinese.dll", "TraditionalChinese.dll", "English.dll", "Japanese.dll",
                           "Russian.dll",           "Turkce.dll",             "Iran.dll",    "Spanish.dll"};
    for (int i = 0; i < NLanguage::kLanguageCount; ++i)
        EXPECT_EQ(NLanguage::FileName(static_cast<NLanguage::NLangType>(i)), QString::fromLatin1(names[i]));
    // Value 8 lies just past the table, and -1 lies below it; both give an empty name or path.
    EXPECT_TRUE(NLanguage::FileName(static_cast<NLanguage::NLangType>(8)).isEmpty());
    EXPECT_TRUE(NLanguage::FilePath(dir.path(), static_cast<NLanguage::NLangType>(-1)).isEmpty());
}

// A faulty file names itself and the line, and never half-replaces the
// language in use.
TEST_F(NLanguageTest, FaultyFilesAreReportedWithFileAndLineAndChangeNothing)
{
    struct Case {
        const char* what;
        QByteArray xml;
        int line;
    };
    const Case cases[] = {
        {"unclosed element", "<language>\n<Item name=\"A\">a</Item>\n<Item name=\"B\">b\n</language>\n", 4},
        {"not XML at all", "\xff\xfe garbage", 1},
        {"empty file", "", 0},
        {"List without id", "<language>\n<Item name=\"A\">a</Item>\n<List name=\"color\">x</List>\n</language>", 3},
        {"List id not a number", "<language>\n\n<List name=\"color\" id=\"abc\">x</List></language>", 3},
        {"List id with trailing junk", "<language><List name=\"c\" id=\"12x\">x</List></language>", 1},
        {"List id above 32 bits", "<language>\n<List name=\"c\" id=\"2147483648\">x</List></language>", 2},
        {"List id below 32 bits", "<language>\n<List name=\"c\" id=\"-2147483649\">x</List></language>", 2},
        {"elements nested 257 deep", "<language>\n" + Nested(255, "<Item name=\"A\">a</Item>") + "</language>", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same Russian path is overwritten for each case.
        ASSERT_TRUE(WriteFile(Path(NLanguage::Russian), c.xml));

        // try/catch is used instead of EXPECT_THROW so the error's file, line and message can be
        // inspected.
        try {
            NLanguage fresh(NLanguage::Russian, dir.path());
            ADD_FAILURE() << "constructor accepted a faulty file";
        } catch (const NLanguageError& error) {
            EXPECT_EQ(error.file(), Path(NLanguage::Russian));
            if (c.line > 0) {
                EXPECT_EQ(error.line(), c.line);
            }
            const std::string message = error.what();
            EXPECT_NE(message.find("Russian.dll"), std::string::npos) << message;
        }

        // A sound English language is loaded; the failed replace must then leave its type, its
        // "Dup" text and all 5 color entries intact.
        NLanguage lang(NLanguage::English, dir.path());
        EXPECT_THROW(lang.ReplaceLanguage(NLanguage::Russian), NLanguageError);
        EXPECT_EQ(lang.Type(), NLanguage::English);
        EXPECT_EQ(lang.GetParam(QStringLiteral("Dup")), QStringLiteral("first"));
        EXPECT_EQ(lang.GetList(QStringLiteral("color")).size(), 5u);
    }
}

TEST_F(NLanguageTest, ExtremeIdsAndDeepNestingAreRead)
{
    // The root and 255 levels below it: the deepest nesting a file may have.
    const QByteArray xml = "<language><List name=\"x\" id=\"2147483647\">max</List>"
                           "<List name=\"x\" id=\"-2147483648\">min</List>" +
                           Nested(254, "<Item name=\"bottom\">found</Item>") +
                           "<Item name=\"after\">also found</Item></language>";

    // The 254 <g> levels plus the Item make 255 levels under the root, one fewer than the faulty
    // case; "after" shows that reading goes on once the depth unwinds.
    const NLanguageTexts texts = ReadLanguageXml(xml, QStringLiteral("deep.xml"));
    ASSERT_EQ(texts.lists.size(), 2u);
    EXPECT_EQ(texts.lists[0].id, 2147483647);
    // Written as -2147483647 - 1 because 2147483648 does not fit in an int, so -2147483648 would
    // not be an int literal.
    EXPECT_EQ(texts.lists[1].id, -2147483647 - 1);
    ASSERT_EQ(texts.params.size(), 2u);
    EXPECT_EQ(texts.params[0].text, QStringLiteral("found"));
    EXPECT_EQ(texts.params[1].text, QStringLiteral("also found"));
}

TEST_F(NLanguageTest, ExtractParamsAppendsFromTheGivenElementOnly)
{
    // Starts from Japanese so that "Open" already has a text before the extraction.
    NLanguage lang(NLanguage::Japanese, dir.path());
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QByteArray(
        "<root><Item name=\"Outside\">no</Item><part><Item name=\"Open\">later</Item>"
        "<Item name=\"Inside\">yes</Item><List name=\"color\" id=\"4\">four</List></part>"
        "<Item name=\"Sibling\">no</Item></root>")));
    // Only the "part" element is passed, so "Outside" and "Sibling" lie outside the subtree that
    // is read.
    lang.ExtractParams(doc.documentElement().firstChildElement(QStringLiteral("part")));
    EXPECT_EQ(lang.GetParam(QStringLiteral("Inside")), QStringLiteral("yes"));
    EXPECT_EQ(lang.GetParam(QStringLiteral("Open")), QStringLiteral("開く")); // the earlier text still wins
    EXPECT_EQ(lang.GetParam(QStringLiteral("Outside")), QString());
    EXPECT_EQ(lang.GetParam(QStringLiteral("Sibling")), QString());
    // List entries inside the element are appended as well as Items.
    EXPECT_EQ(lang.GetListParam(QStringLiteral("color"), 4), QStringLiteral("four"));
}

} // namespace
