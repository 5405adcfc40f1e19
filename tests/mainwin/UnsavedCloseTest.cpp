// Screens are saved without asking when they close and when the program
// quits. A screen whose save fails there (here the disk is full) is not
// thrown away with its edits: after the error the user is asked, and unless
// they choose to close it anyway it stays open as it was.
#include "tests/mainwin/FileSizeLimit.h"
#include "tests/mainwin/MainFixture.h"

#include "editor/widgets/TG_NWindow.h"

#include <QAction>
#include <QMdiSubWindow>

#include <optional>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int ProgramsIn(const QString& path)
{
    auto doc = NkqFile::Open(path);
    return doc ? int(doc->GetProgramCount()) : -1;
}

// The ways the user closes the screen at `index` (the quits close them all).
struct CloseWay {
    const char* name;
    bool quits;
    std::function<void(RecordingForm&, int index, const std::function<bool()>& settled)> close;
};

const CloseWay kWays[] = {
    {"File > Exit", true,
     [](RecordingForm& form, int, const std::function<bool()>&) { form.Action(QStringLiteral("fExit"))->trigger(); }},
    {"main window's close button", true, [](RecordingForm& form, int, const std::function<bool()>&) { form.close(); }},
    {"screen window's close button", false,
     [](RecordingForm& form, int index, const std::function<bool()>& settled) {
         auto* sub = qobject_cast<QMdiSubWindow*>(form.Control().GetFile(index)->window->parentWidget());
         ASSERT_TRUE(sub);
         sub->close();
         // The screen closes once the window's close event has been handled.
         EXPECT_TRUE(RunUntil(settled, 5000));
     }},
    {"tree's Close", false,
     [](RecordingForm& form, int index, const std::function<bool()>&) {
         form.Control().ShowFile(index);
         form.Action(QStringLiteral("pfClose"))->trigger();
     }},
};

} // namespace

class UnsavedClose : public MainFixture {
protected:
    // Two screens: "fine.kq3" unchanged, then "edited.kq3" with programs
    // added, too large for the disk set by `full`.
    QString finePath, editedPath;
    QByteArray fineBefore, editedBefore;
    std::optional<FileSizeLimit> full;

    std::unique_ptr<RecordingForm> Open()
    {
        CopyLanguages();
        finePath = Project(QStringLiteral("fine.kq3"));
        editedPath = Project(QStringLiteral("edited.kq3"), 11, 3);
        fineBefore = ReadAll(finePath);
        editedBefore = ReadAll(editedPath);
        auto form = Make();
        EXPECT_TRUE(form->Control().OpenFile(finePath));
        NFile* edited = form->Control().OpenFile(editedPath);
        EXPECT_TRUE(edited);
        for (int i = 0; i < 3; ++i)
            edited->AddProgram();
        return form;
    }

    // Room for the unchanged screen, not for the edited one.
    void FillDisk()
    {
        EXPECT_GT(editedBefore.size(), fineBefore.size() + 64);
        full.emplace(rlim_t(fineBefore.size() + 32));
    }
};

TEST_F(UnsavedClose, FailedSaveAsksAndKeepsTheScreenOpenUnlessTheUserGivesItUp)
{
    for (const CloseWay& way : kWays) {
        for (const bool closeAnyway : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (closeAnyway ? ", close anyway" : ", keep open"));
            // Each case on its own: a failed assertion ends only that case.
            [&] {
                messages.clear();
                closeUnsavedAsked.clear();
                auto form = Open();
                RecordingForm* f = form.get();
                NFile* edited = f->Control().GetFile(1);
                FillDisk();
                // The user frees room on the disk while the question is open: a
                // second save after "close anyway" would now write the file.
                f->prompts.closeUnsaved = [&](const QString& text) {
                    closeUnsavedAsked << text;
                    full.reset();
                    return closeAnyway;
                };
                const auto settled = [&] { return !closeUnsavedAsked.isEmpty() || f->Control().GetFileCount() < 2; };
                way.close(*f, 1, settled);
                full.reset();

                ASSERT_EQ(messages.size(), 1) << "the failed save is reported";
                EXPECT_EQ(closeUnsavedAsked.size(), 1) << "then the user is asked, once";
                EXPECT_TRUE(closeUnsavedAsked.value(0).contains(QStringLiteral("edited.kq3")))
                    << closeUnsavedAsked.value(0).toStdString();
                EXPECT_EQ(ReadAll(editedPath), editedBefore) << "the old file is untouched";

                if (!closeAnyway) {
                    // Nothing closed, the edit still there.
                    ASSERT_FALSE(f->IsShutDown()) << "the program keeps running";
                    ASSERT_EQ(f->Control().GetFileCount(), 2);
                    ASSERT_EQ(f->Control().GetFile(1), edited);
                    EXPECT_EQ(edited->GetProgramCount(), 6);
                    EXPECT_TRUE(edited->window);
                    // With room again, Save writes the edit, and closing again
                    // closes without a question.
                    messages.clear();
                    f->Control().ShowFile(1);
                    f->Action(QStringLiteral("fSave"))->trigger();
                    ASSERT_TRUE(SavesEnded(*f));
                    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
                    EXPECT_EQ(ProgramsIn(editedPath), 6);
                    way.close(*f, 1, [&] { return f->Control().GetFileCount() < 2; });
                    EXPECT_EQ(closeUnsavedAsked.size(), 1);
                    EXPECT_TRUE(messages.isEmpty());
                } else {
                    if (way.quits) {
                        EXPECT_TRUE(f->IsShutDown());
                    } else {
                        ASSERT_EQ(f->Control().GetFileCount(), 1);
                        EXPECT_EQ(f->Control().GetFile(0)->document->fileName, QStringLiteral("fine.kq3"));
                    }
                    form.reset();
                    EXPECT_EQ(ReadAll(editedPath), editedBefore) << "not written after the user gave it up";
                    EXPECT_EQ(closeUnsavedAsked.size(), 1);
                    EXPECT_EQ(messages.size(), 1);
                }
                EXPECT_EQ(ReadAll(finePath), fineBefore);
            }();
        }
    }
}

// The question reads in the interface's direction: in Persian a sentence
// that began with the Latin file name was laid out left to right.
TEST_F(UnsavedClose, QuestionReadsInTheInterfaceDirection)
{
    auto form = Open();
    NFile* edited = form->Control().GetFile(1);
    for (const auto& [language, rightToLeft] :
         {std::pair{NLanguage::English, false}, std::pair{NLanguage::Persian, true}, std::pair{NLanguage::Russian, false}}) {
        SCOPED_TRACE(language);
        form->LanguageClick(language);
        closeUnsavedAsked.clear();
        EXPECT_FALSE(form->CloseUnsaved(*edited));
        ASSERT_EQ(closeUnsavedAsked.size(), 1);
        EXPECT_TRUE(closeUnsavedAsked[0].contains(QStringLiteral("edited.kq3")));
        EXPECT_EQ(closeUnsavedAsked[0].isRightToLeft(), rightToLeft) << closeUnsavedAsked[0].toStdString();
    }
}

TEST_F(UnsavedClose, SuccessfulSaveClosesWithoutAQuestion)
{
    for (const CloseWay& way : kWays) {
        SCOPED_TRACE(way.name);
        messages.clear();
        closeUnsavedAsked.clear();
        auto form = Open();
        RecordingForm* f = form.get();
        way.close(*f, 1, [&] { return f->Control().GetFileCount() < 2; });
        EXPECT_TRUE(closeUnsavedAsked.isEmpty());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        if (way.quits)
            EXPECT_TRUE(f->IsShutDown());
        else
            EXPECT_EQ(f->Control().GetFileCount(), 1);
        EXPECT_EQ(ProgramsIn(editedPath), 6);
    }
}

// A main window that goes without a close event (the session ends, or its
// owner deletes it) cannot ask: it tries to save and reports the failure.
TEST_F(UnsavedClose, MainWindowDeletedWithoutCloseEventSavesAndReportsWithoutAsking)
{
    auto form = Open();
    FillDisk();
    // Room again once the failure is shown, for the settings written last.
    form->prompts.message = [this](const QString& text) {
        messages << text;
        full.reset();
    };
    form.reset();
    full.reset();
    EXPECT_TRUE(closeUnsavedAsked.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(ReadAll(editedPath), editedBefore);
    EXPECT_EQ(OpenFilesInConfig(), (QStringList{finePath, editedPath}));
}
