// Ctrl+S after typing beside two photos: the project file (tens of
// megabytes) is made, compared and written off the window's thread, so the
// window answers at once whatever the project's size. The file holds the
// bytes the screen's document makes, and what the user does next (typing
// on, saving again, closing, quitting) finds the save's result: a failed
// write is told and never taken for a saved file.
#include "tests/mainwin/FileSizeLimit.h"
#include "tests/mainwin/MainFixture.h"

#include "tests/support/CpuTime.h"
#include "tests/support/NoisePhoto.h"
#include "tests/support/TestFiles.h"
#include "tests/support/ThreadWrites.h"

#include "display/richtext/RichContent.h"
#include "display/richtext/StoredPicture.h"
#include "frames/richtext/RichEdit.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

namespace {

using testsupport::ReadAll;

ino_t Inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// What the calling thread has read so far (rchar of /proc/thread-self/io).
std::optional<qint64> BytesThisThreadRead()
{
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return std::nullopt;
}

// Stored text content: a short text, after two photos of `photoSize` (none
// when empty; noise, so that they take what a camera's photos take).
QByteArray Content(QSize photoSize)
{
    const QByteArray text = richtext::FromPlainText(QStringLiteral("Prices today"), QStringLiteral("DejaVu Sans"), 16,
                                                    0xFF0000);
    if (photoSize.isEmpty())
        return text;
    QTextDocument doc;
    EXPECT_TRUE(richtext::Read(text, doc));
    QTextCursor c(&doc);
    for (int n = 1; n <= 2; ++n) {
        const QString name = QStringLiteral("photo%1").arg(n);
        const QByteArray jpeg = testsupport::Encoded(testsupport::NoiseImage(photoSize.width(), photoSize.height(), quint32(n)), "JPEG", 75);
        richtext::AddPicture(doc, name, richtext::PictureFromBytes(jpeg));
        QTextImageFormat f;
        f.setName(name);
        c.insertImage(f);
    }
    return richtext::Write(doc);
}

// The text of the first region of the project at `path`, as the editor
// shows it (a picture is one object character).
QString StoredText(const QString& path)
{
    const auto doc = NkqFile::Open(path);
    QTextDocument content;
    if (!doc || doc->programs.empty() || doc->GetProgram(0)->regions.empty()
        || !richtext::Read(doc->GetProgram(0)->regions.at(0)->content.Bytes(), content))
        return QStringLiteral("<unreadable>");
    return content.toPlainText();
}

// Photos for the cases where the size does not matter: a close or a key
// right after Ctrl+S comes before the save's result has been taken, however
// quick the save.
constexpr QSize kSmallPhotos(1600, 1200);

class SaveInBackground : public MainFixture {
protected:
    // A project of one program with one 128 x 32 text region holding Content.
    QString PhotoProject(const QString& name, QSize photoSize)
    {
        NkqFile doc;
        doc.type = 11;
        doc.width = 128;
        doc.height = 32;
        NkqRegion* text = doc.AddProgram()->AddRegion(RegionText);
        text->SetRegionW(128);
        text->SetRegionH(32);
        text->content.Assign(Content(photoSize));
        QDir().mkpath(Paths().projDir);
        const QString path = Paths().projDir + name;
        EXPECT_TRUE(doc.SaveToFile(path));
        return path;
    }

    // The main window, shown and active, with the projects open.
    std::unique_ptr<RecordingForm> Window(const QStringList& paths)
    {
        CopyLanguages();
        auto form = Make();
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        for (const QString& path : paths)
            EXPECT_TRUE(form->Control().OpenFile(path));
        return form;
    }

    // Shows the text region of screen `index` and gives its editor the focus.
    static RichEdit* Editor(RecordingForm& form, int index)
    {
        form.Control().SelectRegion(index, 0, 0);
        RichEdit* shown = nullptr;
        for (RichEdit* e : form.findChildren<RichEdit*>())
            if (e->isVisible())
                shown = e;
        EXPECT_TRUE(shown);
        if (shown) {
            shown->setFocus();
            QTextCursor end = shown->textCursor();
            end.movePosition(QTextCursor::End);
            shown->setTextCursor(end);
        }
        return shown;
    }

    // The panel follows a pause in typing (drawn on a worker, shown here):
    // waits past the pause until the window's thread has had nothing to do
    // for a while, so that only the save is measured.
    static void Settle()
    {
        QTest::qWait(400);
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            const std::int64_t before = testsupport::ThreadCpuNs();
            QTest::qWait(200);
            if (testsupport::ThreadCpuNs() - before < 10'000'000 || waited.elapsed() > 10000)
                return;
        }
    }

    static void CtrlS(QWidget* focus) { QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier); }

    // The file holds what the screen's document makes, and reads back to it.
    static void ExpectFileHolds(NFile& screen)
    {
        const QString path = screen.document->dir + screen.document->fileName;
        EXPECT_EQ(ReadAll(path), screen.document->ToXml());
        QString error;
        const auto reopened = NkqFile::Open(path, &error);
        ASSERT_TRUE(reopened) << error.toStdString();
        EXPECT_EQ(reopened->GetProgram(0)->regions.at(0)->content.Bytes(),
                  screen.document->GetProgram(0)->regions.at(0)->content.Bytes());
    }
};

}  // namespace

TEST_F(SaveInBackground, CtrlSBesidePhotosLeavesTheWindowFreeAndTheFileWhole)
{
    const QString small = PhotoProject(QStringLiteral("small.kq3"), {});
    const QString photos = PhotoProject(QStringLiteral("photos.kq3"), {4000, 3000});
    ASSERT_GT(QFileInfo(photos).size(), 20 * 1024 * 1024);
    auto form = Window({small, photos});

    // A key, then Ctrl+S, in each project in turn: the window's thread
    // works about as long for the photos' 30 MB as for the small file, and
    // neither reads nor writes the file. Measured from Ctrl+S until the
    // save has ended, best of three.
    std::int64_t best[2] = {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()};
    std::int64_t wrote = 0, read = 0;
    for (int round = 0; round < 3; ++round) {
        for (int index : {0, 1}) {
            RichEdit* editor = Editor(*form, index);
            ASSERT_TRUE(editor);
            QTest::keyClick(editor, round % 2 ? Qt::Key_B : Qt::Key_A);
            Settle();
            const std::optional<qint64> wroteBefore = testsupport::BytesThisThreadWrote();
            const std::optional<qint64> readBefore = BytesThisThreadRead();
            const std::int64_t start = testsupport::ThreadCpuNs();
            CtrlS(editor);
            ASSERT_TRUE(SavesEnded(*form));
            best[index] = std::min(best[index], testsupport::ThreadCpuNs() - start);
            if (index == 1 && wroteBefore && readBefore) {
                wrote = std::max<std::int64_t>(wrote, *testsupport::BytesThisThreadWrote() - *wroteBefore);
                read = std::max<std::int64_t>(read, *BytesThisThreadRead() - *readBefore);
            }
        }
    }
    EXPECT_LT(best[1], 3 * best[0] + 40'000'000)
        << "window's thread: " << best[1] / 1'000'000 << " ms for the photos, " << best[0] / 1'000'000
        << " ms for the small project";
    const qint64 size = QFileInfo(photos).size();
    EXPECT_LT(wrote, size / 10) << "the window's thread wrote " << wrote << " bytes of a file of " << size;
    EXPECT_LT(read, size / 10) << "the window's thread read " << read << " bytes of a file of " << size;
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    NFile& screen = *form->Control().GetFile(1);
    ExpectFileHolds(screen);
    EXPECT_FALSE(screen.IsModified());

    // The user types on while the save runs and saves again: that save runs
    // once the first has ended and takes what was typed before it; Ctrl+S
    // once more takes the rest.
    RichEdit* editor = Editor(*form, 1);
    ASSERT_TRUE(editor);
    const QString typed = editor->toPlainText();
    CtrlS(editor);
    QTest::keyClick(editor, Qt::Key_Z);
    CtrlS(editor);
    QTest::keyClick(editor, Qt::Key_Y);
    ASSERT_TRUE(screen.Saving());
    ASSERT_TRUE(SavesEnded(*form));
    EXPECT_TRUE(StoredText(photos).startsWith(typed + QLatin1Char('z'))) << StoredText(photos).toStdString();
    CtrlS(editor);
    ASSERT_TRUE(SavesEnded(*form));
    EXPECT_EQ(StoredText(photos), typed + QStringLiteral("zy"));
    ExpectFileHolds(screen);
    EXPECT_FALSE(screen.IsModified());

    // Quitting writes nothing more: the file is the one the save wrote.
    const ino_t saved = Inode(photos);
    form->Action(QStringLiteral("fExit"))->trigger();
    ASSERT_TRUE(form->IsShutDown());
    form.reset();
    EXPECT_EQ(Inode(photos), saved);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(closeUnsavedAsked.isEmpty());
}

// Closing the screen or quitting right after Ctrl+S waits for the save and
// takes its result: the file holds the edit, nothing is asked, and a save
// that failed is told once before the user is asked whether to close anyway.
TEST_F(SaveInBackground, ClosingWhileASaveRunsTakesItsResult)
{
    struct Way {
        const char* name;
        bool quits;
        std::function<void(RecordingForm&)> close;
    };
    const Way ways[] = {
        {"File > Exit", true, [](RecordingForm& f) { f.Action(QStringLiteral("fExit"))->trigger(); }},
        {"tree's Close", false,
         [](RecordingForm& f) {
             f.Control().ShowFile(0);
             f.Action(QStringLiteral("pfClose"))->trigger();
         }},
    };
    const QString name = QStringLiteral("photos.kq3");
    const QString path = PhotoProject(name, kSmallPhotos);
    const QByteArray before = ReadAll(path);
    for (const Way& way : ways) {
        for (const bool diskFull : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (diskFull ? ", disk full" : ""));
            [&] {
                testsupport::WriteAll(path, before);
                messages.clear();
                closeUnsavedAsked.clear();
                closeUnsavedAnswer = false;
                auto form = Window({path});
                NFile* screen = form->Control().GetFile(0);
                RichEdit* editor = Editor(*form, 0);
                ASSERT_TRUE(editor);
                QTest::keyClick(editor, Qt::Key_X);
                const QByteArray edited = screen->document->ToXml();
                std::optional<FileSizeLimit> full;
                if (diskFull)
                    full.emplace(rlim_t(before.size() / 2));
                CtrlS(editor);
                ASSERT_TRUE(screen->Saving());
                way.close(*form);

                if (!diskFull) {
                    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
                    EXPECT_TRUE(closeUnsavedAsked.isEmpty());
                    EXPECT_TRUE(way.quits ? form->IsShutDown() : form->Control().GetFileCount() == 0);
                    form.reset();
                    EXPECT_EQ(ReadAll(path), edited);
                    return;
                }
                // The failed save is told, then the user asked once; kept
                // open, the screen keeps its edit and the file is as it was.
                ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
                EXPECT_TRUE(messages[0].contains(name)) << messages[0].toStdString();
                EXPECT_EQ(closeUnsavedAsked.size(), 1);
                EXPECT_FALSE(form->IsShutDown());
                ASSERT_EQ(form->Control().GetFileCount(), 1);
                EXPECT_TRUE(screen->IsModified());
                EXPECT_EQ(ReadAll(path), before);
                // With room again, closing saves the edit.
                full.reset();
                messages.clear();
                way.close(*form);
                EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
                EXPECT_EQ(closeUnsavedAsked.size(), 1);
                form.reset();
                EXPECT_EQ(ReadAll(path), edited);
            }();
        }
    }
}

// A save that fails on the worker (the disk is full) is told when it ends
// and leaves the file as it was and the screen edited; Ctrl+S once there is
// room writes it.
TEST_F(SaveInBackground, AFailedSaveIsToldAndTheNextCtrlSWrites)
{
    const QString path = PhotoProject(QStringLiteral("photos.kq3"), kSmallPhotos);
    const QByteArray before = ReadAll(path);
    auto form = Window({path});
    NFile* screen = form->Control().GetFile(0);
    RichEdit* editor = Editor(*form, 0);
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_X);
    {
        FileSizeLimit full(rlim_t(before.size() / 2));
        CtrlS(editor);
        ASSERT_TRUE(SavesEnded(*form));
    }
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(path)) << messages[0].toStdString();
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_TRUE(screen->IsModified());

    messages.clear();
    QTest::keyClick(editor, Qt::Key_Y);
    CtrlS(editor);
    ASSERT_TRUE(SavesEnded(*form));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    ExpectFileHolds(*screen);
    EXPECT_FALSE(screen->IsModified());
}
