// Files the user opens or saves that go wrong: a file that is XML but not a
// screen project, and a disk that fills up while the project is written. The
// user gets a message; the file on disk stays as it was.
#include "tests/mainwin/FileSizeLimit.h"
#include "tests/mainwin/MainFixture.h"

#include <QAction>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

TEST_F(MainFixture, XmlThatIsNoScreenProjectIsRefusedAndNeverWrittenOver)
{
    const std::pair<const char*, QByteArray> files[] = {
        {"other.kq3", "<?xml version=\"1.0\"?><other/>"},
        {"page.kq3", "<html><body><p>menu</p></body></html>"},
        {"bare.kq3", "<?xml version=\"1.0\" encoding=\"utf-8\"?><kqfile></kqfile>"},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        messages.clear();
        const QString path = dir.filePath(QLatin1String(name));
        ASSERT_TRUE(WriteAll(path, bytes));
        auto form = Make();
        form->prompts.openFile = [&path](const QString&, const QString&) { return path; };
        form->Action(QStringLiteral("fOpen"))->trigger();
        EXPECT_EQ(form->Control().GetFileCount(), 0) << "no screen is made of it";
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(path)) << messages[0].toStdString();
        form->close(); // open screens are saved here
        form.reset();
        EXPECT_EQ(ReadAll(path), bytes);
    }
}

TEST_F(MainFixture, SavingOntoAFullDiskKeepsTheOldFileAndSaysWhy)
{
    const QString path = Project(QStringLiteral("sign.kq3"), 11, 1);
    const QByteArray before = ReadAll(path);
    const QString copyPath = dir.filePath(QStringLiteral("copy.kq3"));
    auto form = Make();
    NFile* f = form->Control().OpenFile(path);
    ASSERT_TRUE(f);
    for (int i = 0; i < 5; ++i)
        f->AddProgram();
    saveAnswer = copyPath;

    for (const char* command : {"fSave", "fSaveAs"}) {
        SCOPED_TRACE(command);
        messages.clear();
        {
            const FileSizeLimit full(before.size() / 2);
            form->Action(QLatin1String(command))->trigger();
            ASSERT_TRUE(SavesEnded(*form));
        }
        ASSERT_EQ(messages.size(), 1) << "the failure is not passed over in silence";
        EXPECT_TRUE(messages[0].contains(QStringLiteral("too large"))) << messages[0].toStdString();
        EXPECT_EQ(ReadAll(path), before);
        EXPECT_FALSE(QFile::exists(copyPath)) << "no part of a copy is left";
    }

    // With room again, the same command saves everything.
    messages.clear();
    form->Action(QStringLiteral("fSave"))->trigger();
    ASSERT_TRUE(SavesEnded(*form));
    EXPECT_TRUE(messages.isEmpty());
    auto reread = NkqFile::Open(path);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->GetProgramCount(), 6u);
}

// A project folder that cannot be written (here a plain file stands where
// the folder should be): cancelling the wizard of a new screen writes
// nothing and so has nothing to complain about.
TEST_F(MainFixture, CancelledNewScreenInAFolderThatCannotBeWrittenSaysNothing)
{
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    ASSERT_TRUE(WriteAll(blocker, "a file, not a folder"));
    passwordAnswer = true;
    auto form = Make();
    form->Setting().projDir = blocker + QLatin1Char('/');
    int wizards = 0;
    form->windows.screenWizard = [&](NFile&) { return ++wizards, false; };
    form->Action(QStringLiteral("fNew"))->trigger();
    EXPECT_EQ(wizards, 1);
    EXPECT_EQ(form->Control().GetFileCount(), 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ReadAll(blocker), QByteArray("a file, not a folder"));
}
