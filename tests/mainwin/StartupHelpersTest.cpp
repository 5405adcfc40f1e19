// Start-up helpers: the single-instance lock, the command line and the
// "Advert" file.
#include "editor/app/AdvertFile.h"
#include "editor/app/SingleInstance.h"
#include "editor/app/StartupProjects.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

// Acquire is tried twice on `second`: a refusal leaves the object able to succeed once the lock is
// released.
TEST(SingleInstanceTest, SecondHolderIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    auto first = std::make_unique<SingleInstance>(dir.path());
    ASSERT_TRUE(first->Acquire());
    // The lock file always takes the fixed name "Mirelo" inside the directory given to the
    // constructor.
    EXPECT_EQ(QFileInfo(first->LockPath()).fileName(), QStringLiteral("Mirelo"));
    SingleInstance second(dir.path());
    EXPECT_FALSE(second.Acquire());
    // Destroying the first holder releases its lock, so the retry below succeeds.
    first.reset();
    EXPECT_TRUE(second.Acquire());
}

TEST(SingleInstanceTest, LockOfAProcessThatDiedIsTakenOver)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Mirelo"));
    // A child takes the lock and dies without releasing it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile lock(path);
        lock.tryLock(0);
        // _exit skips destructors, so the QLockFile is never unlocked and its file stays behind as
        // after a crash; the exit code tells whether tryLock got the lock.
        _exit(lock.isLocked() ? 0 : 1);
    }
    int status = 0;
    // Waiting makes sure the child has ended before the takeover is tried.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(path)) << "QLockFile removes its file on destruction only";

    // Acquire must take over a lock file whose owning process no longer exists rather than refuse
    // as for a live holder.
    SingleInstance instance(dir.path());
    EXPECT_TRUE(instance.Acquire());
}

TEST(StartupProjectsTest, ChoosesWhatToOpen)
{
    const QStringList lastExit{QStringLiteral("/p/a.kq3"), QStringLiteral("/p/b.kq3")};
    // Each row gives the command-line arguments, the list saved at the last exit, and the expected
    // projects to open, new-screen offer and arguments rejected as not projects.
    struct Case {
        QStringList args;
        QStringList atExit;
        QStringList open;
        bool offerNew;
        QStringList notProject;
    } cases[] = {
        // Only arguments with the extension in any letter case; no new screen.
        {{QStringLiteral("/x/S.KQ3"), QStringLiteral("/x/notes.txt")}, lastExit, {QStringLiteral("/x/S.KQ3")}, false,
         {QStringLiteral("/x/notes.txt")}},
        // Arguments that are all skipped still suppress the reopening.
        {{QStringLiteral("readme.txt")}, lastExit, {}, false, {QStringLiteral("readme.txt")}},
        {{QStringLiteral("kq3")}, {}, {}, false, {QStringLiteral("kq3")}},
        {{}, lastExit, lastExit, false, {}},
        {{}, {}, {}, true, {}},
    };
    // Rows in order: mixed arguments where the extension matches in upper case; only non-project
    // arguments, which still block reopening; "kq3" without a dot, which is not a project; no
    // arguments, so the last exit's list reopens; nothing at all, so a new screen is offered.
    for (const Case& c : cases) {
        const StartupProjects plan = PlanStartupProjects(c.args, c.atExit);
        EXPECT_EQ(plan.open, c.open) << c.args.join(' ').toStdString();
        EXPECT_EQ(plan.offerNew, c.offerNew) << c.args.join(' ').toStdString();
        EXPECT_EQ(plan.notProject, c.notProject) << c.args.join(' ').toStdString();
    }
}

TEST(StartupProjectsTest, ExtensionIsAppendedOnlyWhenMissing)
{
    EXPECT_EQ(WithExtension(QStringLiteral("hall"), QStringLiteral(".kq3")), QStringLiteral("hall.kq3"));
    EXPECT_EQ(WithExtension(QStringLiteral("hall.KQ3"), QStringLiteral(".kq3")), QStringLiteral("hall.KQ3"));
    // A different extension stays and the wanted one goes after it: "out.bin" becomes
    // "out.bin.kqs".
    EXPECT_EQ(WithExtension(QStringLiteral("out.bin"), QStringLiteral(".kqs")), QStringLiteral("out.bin.kqs"));
    // The check is on the whole trailing extension, so ".kq3x" does not count as ".kq3".
    EXPECT_EQ(WithExtension(QStringLiteral("a.kq3x"), QStringLiteral(".kq3")), QStringLiteral("a.kq3x.kq3"));
}

TEST(AdvertFileTest, LinesKeepFileOrderAndRotate)
{
    // CRLF line ends, a ';' comment line, a blank line and a later section are all in the text;
    // only the two keys of [Advert] become lines.
    const AdvertFile f = AdvertFile::FromText(QStringLiteral("[SPEED]\r\nSPEED=1500\r\n"
                                                             "[Advert]\r\nzzz=Last key first\r\n; note\r\n"
                                                             "aaa=Second line\r\n\r\n[Other]\r\nccc=not shown\r\n"));
    EXPECT_EQ(f.Interval(), 1500);
    // Lines keep file order, not key order: "zzz" comes before "aaa".
    EXPECT_EQ(f.LineAt(0), QStringLiteral("Last key first"));
    EXPECT_EQ(f.LineAt(1), QStringLiteral("Second line"));
    EXPECT_EQ(f.LineAt(2), QStringLiteral("Last key first"));
}

TEST(AdvertFileTest, IntervalAndMissingSections)
{
    struct Case {
        const char* text;
        int interval;
    } cases[] = {
        {"[Advert]\nabc=x\n", 2000},
        {"[speed]\nspeed=0\n", 0},
        {"[SPEED]\nSPEED=fast\n", 2000},
        {"[SPEED]\nSPEED=1\n", AdvertFile::kMinInterval},
        {"[SPEED]\nSPEED=-5\n", -5},
        {"", 2000},
    };
    // Rows: no SPEED section gives 2000; section and key names match in any case and 0 is kept; a
    // non-number gives 2000; 1 is raised to kMinInterval; -5 is expected back unchanged; empty
    // text gives 2000.
    for (const Case& c : cases)
        EXPECT_EQ(AdvertFile::FromText(QString::fromUtf8(c.text)).Interval(), c.interval) << c.text;
    // A file without an [Advert] section yields an empty line rather than failing.
    EXPECT_TRUE(AdvertFile::FromText(QStringLiteral("[SPEED]\nSPEED=10\n")).LineAt(0).isEmpty());
    // Load reports an unreadable file by an empty optional.
    EXPECT_FALSE(AdvertFile::Load(QStringLiteral("/nonexistent/Advert")).has_value());
}
