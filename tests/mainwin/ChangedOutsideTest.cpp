// Closing, quitting and saving write only what the user changed, and never
// over a project file that someone else changed meanwhile (a second copy of
// the program, a text editor, a backup restored): then the user is asked,
// in the real question box, whether to write over it, save a copy, give the
// edits up or keep everything as it is.
#include "tests/mainwin/MainFixture.h"

#include "tests/support/HostileFiles.h"
#include "tests/support/TimeBudget.h"

#include "editor/widgets/TG_NWindow.h"
#include "ui/DirectionMarks.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItem>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

int ProgramsIn(const QString& path)
{
    auto doc = NkqFile::Open(path);
    return doc ? int(doc->GetProgramCount()) : -1;
}

// Clicks `button` in each question about a file changed outside as it
// appears, and records what the questions said and offered.
class QuestionAnswerer {
public:
    explicit QuestionAnswerer(QString button) : button_(std::move(button))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }

    void Stop() { timer_.stop(); }

    QStringList texts;
    QList<QStringList> offered;
    QMessageBox::Icon icon = QMessageBox::NoIcon;

private:
    void Poll()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible() || box->objectName() != QStringLiteral("changedOutsideQuestion"))
                continue;
            texts << box->text();
            icon = box->icon();
            QStringList names;
            for (QAbstractButton* b : box->buttons())
                names << b->objectName();
            offered << names;
            QPushButton* target = box->findChild<QPushButton*>(button_);
            if (target)
                QTest::mouseClick(target, Qt::LeftButton);
            else
                box->reject();
            return;
        }
    }

    QString button_;
    QTimer timer_;
};

enum class Way { Exit, CloseScreen, Save };

const char* WayName(Way way)
{
    switch (way) {
    case Way::Exit: return "File > Exit";
    case Way::CloseScreen: return "tree's Close";
    case Way::Save: return "Save";
    }
    return "";
}

enum class Disk { Unchanged, ChangedOutside, RemovedOutside };
// Untouched: the bytes it held before, in the very file (not rewritten).
enum class Expect { Before, Untouched, Outside, Ours, Absent };

// The file's inode: a file written again through a temporary file has
// another.
ino_t Inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

struct Case {
    Way way;
    bool edited;
    Disk disk;
    const char* answer; // the button clicked; null: no question expected
    Expect file;        // what the project file holds afterwards
    bool copyWritten;   // "Save as" wrote the screen to copy.kq3
    bool screenGone;    // the screen (or the program) closed
};

const Case kCases[] = {
    // Quitting.
    {Way::Exit, false, Disk::ChangedOutside, nullptr, Expect::Outside, false, true},
    {Way::Exit, false, Disk::RemovedOutside, nullptr, Expect::Absent, false, true},
    {Way::Exit, false, Disk::Unchanged, nullptr, Expect::Before, false, true},
    {Way::Exit, true, Disk::Unchanged, nullptr, Expect::Ours, false, true},
    {Way::Exit, true, Disk::ChangedOutside, "overwrite", Expect::Ours, false, true},
    {Way::Exit, true, Disk::ChangedOutside, "saveAs", Expect::Outside, true, true},
    {Way::Exit, true, Disk::ChangedOutside, "discard", Expect::Outside, false, true},
    {Way::Exit, true, Disk::ChangedOutside, "keep", Expect::Outside, false, false},
    {Way::Exit, true, Disk::RemovedOutside, "overwrite", Expect::Ours, false, true},
    // Closing one screen.
    {Way::CloseScreen, false, Disk::ChangedOutside, nullptr, Expect::Outside, false, true},
    {Way::CloseScreen, true, Disk::Unchanged, nullptr, Expect::Ours, false, true},
    {Way::CloseScreen, true, Disk::ChangedOutside, "discard", Expect::Outside, false, true},
    {Way::CloseScreen, true, Disk::ChangedOutside, "keep", Expect::Outside, false, false},
    // Saving: nothing to give up, so no Discard.
    {Way::Save, false, Disk::Unchanged, nullptr, Expect::Untouched, false, false},
    {Way::Save, true, Disk::Unchanged, nullptr, Expect::Ours, false, false},
    {Way::Save, true, Disk::ChangedOutside, "keep", Expect::Outside, false, false},
    {Way::Save, true, Disk::ChangedOutside, "overwrite", Expect::Ours, false, false},
    {Way::Save, true, Disk::ChangedOutside, "saveAs", Expect::Outside, true, false},
};

} // namespace

class ChangedOutside : public MainFixture {};

TEST_F(ChangedOutside, OnlyEditsAreWrittenAndNeverOverAnotherChangeWithoutAsking)
{
    CopyLanguages();
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(WayName(c.way)) + (c.edited ? ", edited" : ", untouched") + ", disk "
                     + std::to_string(int(c.disk)) + ", answer " + (c.answer ? c.answer : "-"));
        [&] {
            messages.clear();
            const QString path = Project(QStringLiteral("shared.kq3"), 11, 1);
            const QString copy = Paths().projDir + QStringLiteral("copy.kq3");
            QFile::remove(copy);
            saveAnswer = copy;
            const QByteArray before = ReadAll(path);
            const ino_t inodeBefore = Inode(path);
            // A text editor adds a comment; the project still reads.
            const QByteArray outside = before + "\n<!-- changed elsewhere -->\n";

            auto form = Make();
            RecordingForm* f = form.get();
            NFile* screen = f->Control().OpenFile(path);
            ASSERT_TRUE(screen);
            if (c.edited) {
                for (int i = 0; i < 2; ++i)
                    screen->AddProgram();
            }
            if (c.disk == Disk::ChangedOutside) {
                WriteAll(path, outside);
            } else if (c.disk == Disk::RemovedOutside) {
                ASSERT_TRUE(QFile::remove(path));
            }

            // The question names what happened to the file.
            const QString question = f->GetParam(c.disk == Disk::RemovedOutside ? QStringLiteral("ProjectRemovedOutside")
                                                                                : QStringLiteral("ProjectChangedOutside"))
                                         .arg(path);
            QuestionAnswerer answerer(QString::fromLatin1(c.answer ? c.answer : "keep"));
            switch (c.way) {
            case Way::Exit:
                f->Action(QStringLiteral("fExit"))->trigger();
                break;
            case Way::CloseScreen:
                f->Control().ShowFile(0);
                f->Action(QStringLiteral("pfClose"))->trigger();
                break;
            case Way::Save:
                f->Control().ShowFile(0);
                f->Action(QStringLiteral("fSave"))->trigger();
                ASSERT_TRUE(SavesEnded(*f));
                break;
            }

            if (c.answer) {
                ASSERT_EQ(answerer.texts.size(), 1) << "asked once";
                EXPECT_EQ(answerer.texts[0], question);
                EXPECT_EQ(answerer.icon, QMessageBox::Warning);
                const bool closing = c.way != Way::Save;
                EXPECT_EQ(answerer.offered[0].contains(QStringLiteral("discard")), closing)
                    << answerer.offered[0].join(QLatin1Char(' ')).toStdString();
                EXPECT_TRUE(answerer.offered[0].contains(QStringLiteral("overwrite")));
                EXPECT_TRUE(answerer.offered[0].contains(QStringLiteral("saveAs")));
            } else {
                EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.value(0).toStdString();
            }
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

            if (c.way == Way::Exit) {
                EXPECT_EQ(f->IsShutDown(), c.screenGone);
            } else {
                ASSERT_FALSE(f->IsShutDown());
                EXPECT_EQ(f->Control().GetFileCount(), c.screenGone ? 0 : 1);
            }
            if (!c.screenGone) {
                // Kept as it was: its edits, its name in the tree and on its window.
                ASSERT_EQ(f->Control().GetFileCount(), 1);
                ASSERT_EQ(f->Control().GetFile(0), screen);
                EXPECT_EQ(screen->GetProgramCount(), c.edited ? 3 : 1);
                EXPECT_EQ(screen->node->text(), QStringLiteral("shared.kq3"));
                ASSERT_TRUE(screen->window);
                EXPECT_EQ(screen->window->windowTitle(), ui::IsolatedName(QStringLiteral("shared.kq3")));
                EXPECT_EQ(screen->IsModified(), c.file != Expect::Ours && c.file != Expect::Untouched);
            }

            const auto check = [&] {
                switch (c.file) {
                case Expect::Before: EXPECT_EQ(ReadAll(path), before); break;
                case Expect::Untouched:
                    EXPECT_EQ(ReadAll(path), before);
                    EXPECT_EQ(Inode(path), inodeBefore) << "written again";
                    break;
                case Expect::Outside: EXPECT_EQ(ReadAll(path), outside); break;
                case Expect::Ours: EXPECT_EQ(ProgramsIn(path), 3); break;
                case Expect::Absent: EXPECT_FALSE(QFile::exists(path)); break;
                }
                EXPECT_EQ(QFile::exists(copy), c.copyWritten);
                if (c.copyWritten) {
                    EXPECT_EQ(ProgramsIn(copy), 3);
                }
            };
            check();
            if (!f->IsShutDown()) {
                // Still running: quitting now writes only edits the file
                // lacks, and giving them up leaves the file as it is.
                answerer.Stop();
                QuestionAnswerer discard(QStringLiteral("discard"));
                f->Action(QStringLiteral("fExit"))->trigger();
                EXPECT_TRUE(f->IsShutDown());
                EXPECT_EQ(discard.texts.size(), !c.screenGone && c.file == Expect::Outside ? 1 : 0);
            }
            form.reset();
            // Nothing more is written as the window goes.
            check();
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        }();
    }
}

// A main window that goes without a close event cannot ask: edits are not
// written over a file changed outside, and the user is told.
TEST_F(ChangedOutside, WindowDeletedWithoutCloseEventLeavesAChangedFileAndSaysSo)
{
    CopyLanguages();
    const QString path = Project(QStringLiteral("shared.kq3"), 11, 1);
    const QByteArray outside = ReadAll(path) + "\n<!-- changed elsewhere -->\n";
    auto form = Make();
    NFile* screen = form->Control().OpenFile(path);
    ASSERT_TRUE(screen);
    screen->AddProgram();
    WriteAll(path, outside);
    QuestionAnswerer answerer(QStringLiteral("overwrite"));
    form.reset();
    EXPECT_TRUE(answerer.texts.isEmpty());
    EXPECT_EQ(ReadAll(path), outside);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(path)) << messages[0].toStdString();
}

namespace {

// Ends the test program with a message when a step is still busy after
// `limit`: a step that would hang for ever fails instead.
class AbortAfter {
public:
    AbortAfter(std::chrono::seconds limit, std::string what)
        : what_(std::move(what)), thread_([this, limit] { Watch(limit); })
    {
    }
    ~AbortAfter()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    AbortAfter(const AbortAfter&) = delete;
    AbortAfter& operator=(const AbortAfter&) = delete;

private:
    void Watch(std::chrono::seconds limit)
    {
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, limit, [this] { return done_; }))
            return;
        std::fprintf(stderr, "FAILED: %s still busy after %lld s\n", what_.c_str(), (long long)limit.count());
        std::abort();
    }

    std::string what_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace

// Something put in the project file's place that is not a file (a FIFO
// nobody writes to, a link to an endless device) is a change made outside:
// saving asks at once and keeps the edits, instead of waiting on it or
// reading it without end.
TEST_F(ChangedOutside, SaveAsksAtOnceWhenTheFileWasReplacedByWhatIsNoFile)
{
    CopyLanguages();
    for (const char* kind : {"fifo", "devzero"}) {
        SCOPED_TRACE(kind);
        [&] {
            messages.clear();
            const QString path = Project(QStringLiteral("shared.kq3"), 11, 1);
            auto form = Make();
            NFile* screen = form->Control().OpenFile(path);
            ASSERT_TRUE(screen);
            screen->AddProgram();
            ASSERT_TRUE(QFile::remove(path));
            const std::string hostile = QFile::encodeName(path).toStdString();
            testsupport::MakeHostileFile(kind, hostile, 0);

            // Neither the save nor the exit after it may wait on what is there.
            testsupport::FifoWatchdog fifoWatch({hostile}, std::chrono::seconds(5));
            AbortAfter hang(std::chrono::seconds(60), std::string("Save and exit over a ") + kind);
            {
                QuestionAnswerer answerer(QStringLiteral("keep"));
                QElapsedTimer clock;
                clock.start();
                form->Control().ShowFile(0);
                form->Action(QStringLiteral("fSave"))->trigger();
                ASSERT_TRUE(SavesEnded(*form));
                EXPECT_LT(clock.elapsed(), testsupport::Budget(2000));
                EXPECT_FALSE(fifoWatch.Fired()) << "Save waited on the FIFO";
                ASSERT_EQ(answerer.texts.size(), 1) << "asked once";
                EXPECT_TRUE(answerer.texts[0].contains(path)) << answerer.texts[0].toStdString();
                answerer.Stop();
            }
            // The edits are kept, and what is there is left as it was.
            EXPECT_EQ(screen->GetProgramCount(), 2);
            EXPECT_TRUE(screen->IsModified());
            const QFileInfo there(path);
            EXPECT_TRUE(there.isSymLink() || !there.isFile());
            if (std::string(kind) == "fifo") {
                // Told to write over it: refused with the reason, the edits
                // still kept. (Never tried with the link to the device: a
                // writer that followed it would replace the device itself.)
                QuestionAnswerer overwrite(QStringLiteral("overwrite"));
                form->Action(QStringLiteral("fSave"))->trigger();
                ASSERT_TRUE(SavesEnded(*form));
                overwrite.Stop();
                EXPECT_EQ(overwrite.texts.size(), 1);
                ASSERT_EQ(messages.size(), 1);
                EXPECT_TRUE(messages[0].contains(QStringLiteral("not a regular file"))) << messages[0].toStdString();
                messages.clear();
                EXPECT_TRUE(screen->IsModified());
                EXPECT_TRUE(!QFileInfo(path).isFile());
            }

            QuestionAnswerer discard(QStringLiteral("discard"));
            form->Action(QStringLiteral("fExit"))->trigger();
            EXPECT_TRUE(form->IsShutDown());
            EXPECT_EQ(discard.texts.size(), 1);
            form.reset();
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
            EXPECT_FALSE(fifoWatch.Fired()) << "Exit waited on the FIFO";
            ::unlink(hostile.c_str());
        }();
    }
}
