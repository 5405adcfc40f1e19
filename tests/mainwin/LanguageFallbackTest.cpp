// The main window never stands without words: a language file that is
// missing, not a file, empty or broken gives the English texts and a message
// naming the file, and no text is read from the current folder.
#include "tests/mainwin/MainFixture.h"

#include "tests/support/TestFiles.h"

#include <QAction>
#include <QGuiApplication>
#include <QDir>

#include <sys/stat.h>

using testsupport::WriteAll;

namespace {

QString ActionText(const TMainForm& form, const char* name)
{
    const QAction* a = form.findChild<QAction*>(QLatin1String(name));
    return a ? a->text() : QStringLiteral("<no action>");
}

} // namespace

TEST_F(MainFixture, UnusableLanguageFileFallsBackToEnglishAndSaysWhichFile)
{
    enum class Fault { Missing, Fifo, Directory, Empty, Invalid, AllMissing };
    const struct {
        const char* what;
        Fault fault;
        const char* messageKey;
    } cases[] = {
        {"missing", Fault::Missing, "LanguageFileMissing"},
        {"FIFO", Fault::Fifo, "LanguageFileMissing"},
        {"directory", Fault::Directory, "LanguageFileMissing"},
        {"empty", Fault::Empty, "LanguageFileBroken"},
        {"invalid", Fault::Invalid, "LanguageFileBroken"},
        {"no language file at all (built-in English)", Fault::AllMissing, "LanguageFileMissing"},
    };
    // A folder of the user's with a Russian file of its own: never read.
    QTemporaryDir cwd;
    WriteAll(cwd.filePath(QStringLiteral("Russian.dll")),
             "<language><Item name=\"mNew\">FROM THE CURRENT FOLDER</Item><Item name=\"screen\">cwd</Item></language>");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(Paths().languageDir).removeRecursively();
        QFile::remove(Paths().configFile);
        CopyLanguages();
        const QString russian = NLanguage::FilePath(Paths().languageDir, NLanguage::Russian);
        QFile::remove(russian);
        switch (c.fault) {
        case Fault::Missing: break;
        case Fault::Fifo: ASSERT_EQ(::mkfifo(QFile::encodeName(russian).constData(), 0600), 0); break;
        case Fault::Directory: ASSERT_TRUE(QDir().mkpath(russian)); break;
        case Fault::Empty: WriteAll(russian, ""); break;
        case Fault::Invalid: WriteAll(russian, "<language><Item name=\"mNew\">broken"); break;
        case Fault::AllMissing: QDir(Paths().languageDir).removeRecursively(); break;
        }
        {
            NSetting s(Paths(), QLocale(QLocale::English));
            s.language = NLanguage::Russian;
        }
        messages.clear();
        auto form = Make();
        form->windows.screenWizard = [](NFile&) { return false; };
        form->OpenStartupProjects({});
        EXPECT_EQ(ActionText(*form, "fNew").remove(QLatin1Char('&')), QStringLiteral("New screen"));
        EXPECT_EQ(form->Control().NewFileName(), QStringLiteral("screen-1.kq3"));
        ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
        EXPECT_TRUE(messages[0].startsWith(form->GetParam(QLatin1String(c.messageKey)).section(QStringLiteral("%1"), 0, 0)))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(russian)) << messages[0].toStdString();
        form->close();
    }
    QDir::setCurrent(before);
}

// After a start in English because the Russian file was missing, choosing
// Russian says the file is still missing, and once it is back, switches.
TEST_F(MainFixture, ChoosingALanguageWhoseFileIsMissingSaysSoAndWorksOnceTheFileIsBack)
{
    CopyLanguages();
    const QString russian = NLanguage::FilePath(Paths().languageDir, NLanguage::Russian);
    const QString kept = dir.filePath(QStringLiteral("Russian.dll"));
    ASSERT_TRUE(QFile::rename(russian, kept));
    {
        NSetting s(Paths(), QLocale(QLocale::English));
        s.language = NLanguage::Russian;
    }
    auto form = Make();
    form->windows.screenWizard = [](NFile&) { return false; };
    form->OpenStartupProjects({});
    messages.clear();

    form->LanguageClick(NLanguage::Russian);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(russian)) << messages[0].toStdString();
    EXPECT_EQ(ActionText(*form, "fNew").remove(QLatin1Char('&')), QStringLiteral("New screen"));

    ASSERT_TRUE(QFile::rename(kept, russian));
    form->LanguageClick(NLanguage::Russian);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(ActionText(*form, "fNew").remove(QLatin1Char('&')), QStringLiteral("Новый экран"));
    form->close();
}

// The layout follows the texts shown: Persian stored but its file missing
// gives English texts read left to right, not English laid out mirrored.
TEST_F(MainFixture, EnglishShownInPlaceOfPersianIsLaidOutLeftToRight)
{
    CopyLanguages();
    const QString persian = NLanguage::FilePath(Paths().languageDir, NLanguage::Persian);
    const QString kept = dir.filePath(QStringLiteral("Iran.dll"));
    ASSERT_TRUE(QFile::rename(persian, kept));
    {
        NSetting s(Paths(), QLocale(QLocale::English));
        s.language = NLanguage::Persian;
    }
    auto form = Make();
    form->windows.screenWizard = [](NFile&) { return false; };
    form->OpenStartupProjects({});
    EXPECT_EQ(ActionText(*form, "fNew").remove(QLatin1Char('&')), QStringLiteral("New screen"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(form->layoutDirection(), Qt::LeftToRight);

    ASSERT_TRUE(QFile::rename(kept, persian));
    form->LanguageClick(NLanguage::Persian);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    form->LanguageClick(NLanguage::English);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    form->close();
}
