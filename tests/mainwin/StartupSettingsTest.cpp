// What start-up keeps of the settings file and of the projects it is given.
#include "MainFixture.h"

#include "TestFiles.h"

#include <QDir>

using testsupport::ReadAll;
using testsupport::WriteAll;

TEST_F(MainFixture, UnreadableSettingsFileIsReportedOnceAndKept)
{
    CopyLanguages();
    const QString config = Paths().configFile;
    const QByteArray broken = "<root>\n<OpenFile>/projects/hall.kq3</OpenFile>\n<system language=\"2\">\n</root>";
    WriteAll(config, broken);
    auto form = Make();
    form->windows.screenWizard = [](NFile&) { return false; };
    form->OpenStartupProjects({});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(form->GetParam(QStringLiteral("SettingsFileNotRead"))));
    EXPECT_TRUE(messages[0].contains(config)) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("line 4"))) << messages[0].toStdString();
    form->close();
    form.reset();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(ReadAll(config + QStringLiteral(".bad")), broken);
    EXPECT_NE(ReadAll(config), broken) << "replaced by the settings of this run";
}

TEST_F(MainFixture, ProjectGivenWithARelativePathIsRememberedAbsolute)
{
    const QString path = Project(QStringLiteral("hall.kq3"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Paths().projDir));
    {
        auto form = Make();
        form->OpenStartupProjects({QStringLiteral("hall.kq3")});
        ASSERT_EQ(form->Control().GetFileCount(), 1);
        // Whatever folder the program is in when it ends.
        QTemporaryDir elsewhere;
        QDir::setCurrent(elsewhere.path());
        form->close();
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty()) << "the project was saved where it was opened";
    }
    QDir::setCurrent(before);
    EXPECT_EQ(OpenFilesInConfig(), QStringList({QFileInfo(path).absoluteFilePath()}));
}

TEST_F(MainFixture, SettingsThatDoNotConvertAreReportedOnceAndKept)
{
    CopyLanguages();
    const QString config = Paths().configFile;
    const QByteArray odd = "<root><system Baudrate=\"115200x\" UsePassword=\"ture\" PacketSize=\"512\"/></root>";
    WriteAll(config, odd);
    auto form = Make();
    form->windows.screenWizard = [](NFile&) { return false; };
    form->OpenStartupProjects({});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(form->GetParam(QStringLiteral("SettingsValuesNotRead")))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Baudrate=\"115200x\""))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("UsePassword=\"ture\""))) << messages[0].toStdString();
    EXPECT_EQ(form->Setting().PacketSize, 512) << "the values that convert are taken";
    form->close();
    form.reset();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(ReadAll(config + QStringLiteral(".bad")), odd);
    EXPECT_NE(ReadAll(config), odd) << "replaced by the settings of this run";

    // The next start reads its own file without a word.
    messages.clear();
    auto next = Make();
    next->windows.screenWizard = [](NFile&) { return false; };
    next->OpenStartupProjects({});
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// The main window opens as the user left it: maximised again when it was,
// and back at its own place and size once no longer maximised.
TEST_F(MainFixture, MainWindowOpensWhereAndAsTheUserLeftIt)
{
    const struct {
        const char* what;
        QRect place;
        bool maximized;
    } cases[] = {
        {"maximised", QRect(40, 30, 700, 500), true},
        {"at its own place", QRect(60, 50, 640, 480), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto form = Make();
            form->ShowAtStoredPlace();
            form->setGeometry(c.place);
            if (c.maximized)
                form->showMaximized();
            QCoreApplication::processEvents();
            form->close();
        }
        auto form = Make();
        form->ShowAtStoredPlace();
        QCoreApplication::processEvents();
        EXPECT_EQ(form->isMaximized(), c.maximized);
        form->showNormal();
        QCoreApplication::processEvents();
        EXPECT_EQ(form->geometry(), c.place);
        form->close();
    }
}
