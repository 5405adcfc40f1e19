// Every literal key the program looks up must exist in every language file:
// a missing key shows as an empty caption, which no compiler catches.
// Scans *.cpp and *.h below TAVREL_SOURCE_DIR (build trees, tests and hidden
// folders skipped) for GetParam("..."), GetListParam("...", n),
// GetList("...") and AssignList(combo, "...", id), with or without
// QStringLiteral around the literal.
#include "tests/language/LanguageTestSupport.h"

#include "document/NLanguage.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One literal lookup found in a source file: the file relative to the root, its 1-based line, and
// the key or list name. hasId and id are set only when GetListParam has an integer literal as its
// second argument.
struct Use {
    QString file;
    int line;
    QString name;
    bool isList;
    bool hasId;
    std::int32_t id;
};

// A file is excluded when any folder component starts with "build" or "." or equals "tests"; for
// example, "build-x" and "tests/frames" are skipped while "frames" is kept.
bool Skipped(const QString& relativeDir)
{
    for (const QString& part : relativeDir.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part.startsWith(QLatin1String("build")) || part.startsWith(QLatin1Char('.')) || part == QLatin1String("tests"))
            return true;
    }
    return false;
}

int LineOf(const QString& text, qsizetype offset)
{
    return int(text.left(offset).count(QLatin1Char('\n'))) + 1;
}

std::vector<Use> ScanSources(const QString& root)
{
    // A string literal, optionally wrapped in QStringLiteral( / QLatin1String( / u"".
    const QString literal = QStringLiteral(R"re((?:QStringLiteral\s*\(\s*|QLatin1String(?:View)?\s*\(\s*|u)?"((?:[^"\\\n]|\\.)*)")re");
    const QRegularExpression param(QStringLiteral(R"re(\bGetParam\s*\(\s*)re") + literal);
    // \)? steps over the parenthesis that closes a QStringLiteral. Capture 2 holds the id only
    // when it is an integer literal; a variable such as id leaves it empty, and the use is then
    // checked as a whole list.
    const QRegularExpression listParam(QStringLiteral(R"re(\bGetListParam\s*\(\s*)re") + literal +
                                       QStringLiteral(R"re(\)?\s*,\s*(-?\d+)?)re"));
    const QRegularExpression getList(QStringLiteral(R"re(\bGetList\s*\(\s*)re") + literal);
    // The list name is the first string literal among the arguments.
    const QRegularExpression assignList(QStringLiteral(R"re(\bAssignList\s*\([^;"]*?,\s*)re") + literal);

    std::vector<Use> uses;
    // The name filters keep only .cpp and .h files, so other files such as .txt are never read.
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if (Skipped(QFileInfo(relative).path()))
            continue;
        QFile file(path);
        // A file that cannot be opened is skipped without a failure.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        auto collect = [&](const QRegularExpression& re, bool isList, bool withId) {
            for (auto m = re.globalMatch(text); m.hasNext();) {
                const auto match = m.next();
                // Each use starts with no id; only the GetListParam pattern sets one below.
                Use use{relative, LineOf(text, match.capturedStart()), match.captured(1), isList, false, 0};
                if (withId && !match.captured(2).isEmpty()) {
                    use.hasId = true;
                    use.id = match.captured(2).toInt();
                }
                uses.push_back(use);
            }
        };
        // Each pattern scans the whole text on its own. GetList needs "(" straight after the name,
        // so GetListParam calls are not counted twice.
        collect(param, false, false);
        collect(listParam, true, true);
        collect(getList, true, false);
        collect(assignList, true, false);
    }
    return uses;
}

TEST(SourceKeys, EveryLiteralKeyExistsInEveryLanguage)
{
    // SourceDir is empty when the build did not provide the source folder, and scanning then would
    // check nothing.
    ASSERT_FALSE(langtest::SourceDir().isEmpty()) << "TAVREL_SOURCE_DIR is not set";
    const std::vector<Use> uses = ScanSources(langtest::SourceDir());
    for (int i = 0; i < NLanguage::kLanguageCount; ++i) {
        const auto type = static_cast<NLanguage::NLangType>(i);
        // The files are read from the source tree; a faulty file throws NLanguageError out of the
        // test.
        const NLanguage lang(type, langtest::SourceLanguageDir());
        for (const Use& use : uses) {
            const std::string where = use.file.toStdString() + ":" + std::to_string(use.line) + " (" +
                                      NLanguage::FileName(type).toStdString() + ")";
            if (!use.isList) {
                // Params is scanned instead of using GetParam, because GetParam gives an empty
                // string both for a missing key and for a key whose text is empty; here a key with
                // an empty text still counts as present.
                bool found = false;
                for (const auto& param : lang.Params())
                    found = found || param.name == use.name;
                EXPECT_TRUE(found) << "no text for key \"" << use.name.toStdString() << "\" used at " << where;
            } else if (use.hasId) {
                // A list use with an id needs a non-empty entry for that exact id in that list.
                EXPECT_FALSE(lang.GetListParam(use.name, use.id).isEmpty())
                    << "no entry " << use.id << " in list \"" << use.name.toStdString() << "\" used at " << where;
            } else {
                EXPECT_FALSE(lang.GetList(use.name).empty())
                    << "no list \"" << use.name.toStdString() << "\" used at " << where;
            }
        }
    }
}

// The scanner itself: what it must and must not pick up.
TEST(SourceKeys, ScannerRecognisesTheCallForms)
{
    // "frames" must be scanned, "build-x" and "tests/frames" are excluded by Skipped, and
    // notes.txt by the name filter; the Nope keys show whether any of these were read.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkpath(QStringLiteral("frames"));
    QDir(root.path()).mkpath(QStringLiteral("build-x"));
    QDir(root.path()).mkpath(QStringLiteral("tests/frames"));
    // The id variable and region->DispEffect are not literals, so "mirror" and "DisplayEffects"
    // are recorded without ids; GetParam(key) is not recorded at all.
    const QByteArray code = R"(
        label->setText(lang->GetParam("RegionRect"));
        box->setTitle(lang.GetParam( QStringLiteral("EffectSetting") ));
        auto t = language->GetListParam(QStringLiteral("color"), 1) + lang.GetListParam("mirror", id);
        for (const auto& e : lang.GetList("ScanMode")) {}
        lang.AssignList(*ui->DispEffects, "DisplayEffects", region->DispEffect);
        lang.AssignList(*combo, QStringLiteral("BorderEffects"), 200);
        lang.GetParam(key); // not a literal: not checked
    )";
    ASSERT_TRUE(langtest::WriteFile(root.filePath(QStringLiteral("frames/Frame.cpp")), code));
    ASSERT_TRUE(langtest::WriteFile(root.filePath(QStringLiteral("build-x/Gen.cpp")), "GetParam(\"Nope1\")"));
    ASSERT_TRUE(langtest::WriteFile(root.filePath(QStringLiteral("tests/frames/T.cpp")), "GetParam(\"Nope2\")"));
    ASSERT_TRUE(langtest::WriteFile(root.filePath(QStringLiteral("frames/notes.txt")), "GetParam(\"Nope3\")"));

    QStringList found;
    for (const Use& use : ScanSources(root.path()))
        found << QStringLiteral("%1%2%3").arg(use.isList ? QStringLiteral("list:") : QString(), use.name,
                                             use.hasId ? QStringLiteral("#") + QString::number(use.id) : QString());
    // The uses are sorted because directory order and the separate pattern passes do not follow
    // source order.
    found.sort();
    // AssignList's third argument is never captured, so "BorderEffects" has no id even though 200
    // is a literal.
    const QStringList expected = {QStringLiteral("EffectSetting"),       QStringLiteral("RegionRect"),
                                  QStringLiteral("list:BorderEffects"),  QStringLiteral("list:DisplayEffects"),
                                  QStringLiteral("list:ScanMode"),       QStringLiteral("list:color#1"),
                                  QStringLiteral("list:mirror")};
    EXPECT_EQ(found, expected);
}

} // namespace
