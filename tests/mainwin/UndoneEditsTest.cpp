// What an edit taken back leaves: a paste undone leaves the stored content
// and the project file as they were, and the next edit changes only itself.
#include "tests/mainwin/MainFixture.h"
#include "tests/support/PastesUndone.h"
#include "tests/support/TestFiles.h"

#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichPanel.h"

#include "document/NkqProgram.h"
#include "document/NkqRegion.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>

#include <sys/stat.h>

namespace {

using testsupport::ReadAll;

ino_t Inode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

class UndoneEdits : public MainFixture {
protected:
    void TearDown() override { QGuiApplication::clipboard()->clear(); }

    // A project of one program with two text regions, the first holding
    // `content`.
    QString ProjectWithText(const QByteArray& content)
    {
        NkqFile doc;
        doc.type = 11;
        NkqProgram* program = doc.AddProgram();
        for (int i = 0; i < 2; ++i) {
            NkqRegion* region = program->AddRegion(RegionText);
            region->RegionW = 128;
            region->RegionH = 32;
        }
        program->regions.at(0)->content.Assign(content);
        QDir().mkpath(Paths().projDir);
        const QString path = Paths().projDir + QStringLiteral("undone.kq3");
        EXPECT_TRUE(doc.SaveToFile(path));
        return path;
    }

    // The editor of the text frame shown, once the frame has its texts.
    static RichEdit* Editor(RecordingForm& form)
    {
        QWidget* frame = form.ParamsFrame();
        auto* panel = frame ? dynamic_cast<RichPanel*>(frame->findChild<QWidget*>(QStringLiteral("RichPanel"))) : nullptr;
        if (!panel)
            return nullptr;
        EXPECT_TRUE(QTest::qWaitFor([panel] { return bool(panel->rve->texts.lookup); }, 5000));
        return panel->rve;
    }

    static void Pump()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

// Stored paragraphs of their own sizes; each kind of paste at the start, in
// the middle of a paragraph, at a paragraph's start and at the end, taken
// back with one Ctrl+Z: the region holds its stored bytes again, and once
// the user has gone on to the other region and saved, the project file has
// not been written. Ctrl+Y brings the paste back. Then one letter typed:
// the content changes by that letter alone, saved and opened again.
TEST_F(UndoneEdits, APasteUndoneLeavesTheRegionAndTheFileAsTheyWere)
{
    CopyLanguages();
    const QByteArray stored = testsupport::ParagraphsOfSizes();
    const QString path = ProjectWithText(stored);
    const QByteArray fileBefore = ReadAll(path);
    const ino_t inodeBefore = Inode(path);
    auto form = Make();
    NFile* screen = form->Control().OpenFile(path);
    ASSERT_TRUE(screen);
    NkqRegion& region = *screen->document->GetProgram(0)->regions.at(0);
    for (const testsupport::PasteKind& paste : testsupport::kPastesToUndo) {
        for (int place : testsupport::kPastePlaces) {
            SCOPED_TRACE(std::string(paste.name) + ", at " + std::to_string(place));
            form->Control().SelectRegion(0, 0, 0);
            RichEdit* editor = Editor(*form);
            ASSERT_TRUE(editor);
            QTextCursor caret = editor->textCursor();
            caret.setPosition(place);
            editor->setTextCursor(caret);
            QGuiApplication::clipboard()->setMimeData(paste.mime());
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
            Pump();
            const QByteArray pasted = region.content.Bytes();
            ASSERT_NE(pasted, stored);
            QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
            Pump();
            EXPECT_EQ(region.content.Bytes().toStdString(), stored.toStdString());
            QTest::keyClick(editor, Qt::Key_Y, Qt::ControlModifier);
            Pump();
            EXPECT_EQ(region.content.Bytes().toStdString(), pasted.toStdString());
            QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
            Pump();

            form->Control().SelectRegion(0, 0, 1);
            messages.clear();
            form->Action(QStringLiteral("fSave"))->trigger();
            ASSERT_TRUE(SavesEnded(*form));
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(ReadAll(path), fileBefore);
            EXPECT_EQ(Inode(path), inodeBefore) << "written again";
        }
    }

    form->Control().SelectRegion(0, 0, 0);
    RichEdit* editor = Editor(*form);
    ASSERT_TRUE(editor);
    editor->moveCursor(QTextCursor::Start);
    QTest::keyClick(editor, Qt::Key_X);
    Pump();
    const QByteArray typed = QByteArray(stored).replace(">line 1<", ">xline 1<");
    ASSERT_NE(typed, stored);
    EXPECT_EQ(region.content.Bytes().toStdString(), typed.toStdString());
    form->Action(QStringLiteral("fSave"))->trigger();
    ASSERT_TRUE(SavesEnded(*form));
    form.reset();
    const auto reopened = NkqFile::Open(path);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->GetProgram(0)->regions.at(0)->content.Bytes().toStdString(), typed.toStdString());
}

}  // namespace
