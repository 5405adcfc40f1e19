// Text that comes in just after a picture, through the real editors: pasted,
// dropped, typed, inserted from a file, or pasted and then undone and redone.
// It is text: the stored content reads back to one picture and the text the
// editor shows, the region keeps its one page, and so does the project saved
// and opened again.
#include "tests/support/FramesFixture.h"
#include "tests/support/TestFiles.h"

#include "frames/pageeditor/TNhfEditorForm.h"
#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichPanel.h"
#include "frames/richtext/RichTextTools.h"
#include "frames/text/TNTextParams.h"

#include "display/render/RichPages.h"
#include "display/richtext/RichContent.h"
#include "document/NStream.h"

#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <functional>

namespace {

using framestest::FramesTest;

// An address copied from a browser's address bar.
const QString kAddress = QStringLiteral("https://example.org/a");
const QString kTyped = QStringLiteral("xy");

// A picture as a browser's "Copy Image" offers it.
QMimeData* CopiedPicture()
{
    QImage image(40, 16, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 255));
    auto* mime = new QMimeData;
    mime->setImageData(image);
    return mime;
}

void Paste(QWidget* editor, QMimeData* mime)
{
    QGuiApplication::clipboard()->setMimeData(mime);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
}

// Drops `text` at the end of the editor's content, as another program's drag
// does.
void Drop(RichEdit* editor, const QString& text)
{
    QTextCursor end(editor->document());
    end.movePosition(QTextCursor::End);
    const QPoint at = editor->cursorRect(end).center() + QPoint(4, 0);
    QMimeData mime;
    mime.setText(text);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor->viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor->viewport(), &drop);
}

// The ways text comes in after the caret; `pageEditor` for those only the
// page editor offers.
struct Way {
    const char* name;
    bool pageEditorOnly;
    std::function<void(RichEdit*, TNhfEditorForm*)> bring;
};

const Way kWays[] = {
    {"pasted", false, [](RichEdit* e, TNhfEditorForm*) {
         auto* mime = new QMimeData;
         mime->setText(kAddress);
         Paste(e, mime);
     }},
    {"dropped", false, [](RichEdit* e, TNhfEditorForm*) { Drop(e, kAddress); }},
    {"typed", false, [](RichEdit* e, TNhfEditorForm*) { QTest::keyClicks(e, kAddress); }},
    {"pasted, undone and redone", false, [](RichEdit* e, TNhfEditorForm*) {
         auto* mime = new QMimeData;
         mime->setText(kAddress);
         Paste(e, mime);
         QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
         QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
     }},
    {"inserted from a text file", true, [](RichEdit*, TNhfEditorForm* form) { form->insertText->trigger(); }},
};

// The picture characters of a document (each character of a picture's
// format draws it), and its text without them.
int PictureCharacters(const QTextDocument& doc)
{
    int count = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                count += it.fragment().length();
    return count;
}

std::string TextOf(const QTextDocument& doc)
{
    return doc.toPlainText().remove(QChar::ObjectReplacementCharacter).toStdString();
}

// The stored content holds the one picture and the text `editor` shows, and
// is one page of a region of `region`'s size.
void ExpectPictureAndText(const QByteArray& content, const QTextDocument& editor, QSize region)
{
    QTextDocument stored;
    ASSERT_TRUE(richtext::Read(content, stored));
    EXPECT_EQ(PictureCharacters(stored), 1);
    EXPECT_EQ(TextOf(stored), (kAddress + kTyped).toStdString());
    EXPECT_EQ(TextOf(stored), TextOf(editor));
    EXPECT_EQ(PictureCharacters(editor), 1) << "the editor shows one picture";
    EXPECT_EQ(display::RichPages(content, region.width()).Paginate(region.height()).size(), 1u);
}

class TextBesidePictures : public framestest::ClipboardFramesTest {
protected:
    RichEdit* RegionEditor() { return FrameOf<TNTextParams>(RegionText)->richPanel->rve; }
};

}  // namespace

TEST_F(TextBesidePictures, TextAfterAPictureIsStoredAsText)
{
    const QSize regionSize(512, 32);
    NFile* screen = NewScreen(std::uint32_t(regionSize.width()), std::uint32_t(regionSize.height()), 11);
    for (const Way& way : kWays) {
        if (way.pageEditorOnly)
            continue;
        SCOPED_TRACE(way.name);
        // A program of its own for each way, with one text region.
        control->AddProgram();
        NRegion* region = NewRegion(screen, RegionText);
        ASSERT_EQ(QSize(int(region->document->RegionW), int(region->document->RegionH)), regionSize);
        RichEdit* editor = RegionEditor();
        Paste(editor, CopiedPicture());
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        way.bring(editor, nullptr);
        QTest::keyClicks(editor, kTyped);
        Pump();
        ExpectPictureAndText(region->document->content.Bytes(), *editor->document(), regionSize);
    }

    // The project saved and opened again holds what the editors showed.
    const QString path = screen->document->dir + screen->document->fileName;
    control->CloseFile(control->IndexOfFile(screen));
    NFile* again = control->OpenFile(path);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->GetProgramCount(), 4);
    for (const auto& program : again->programs) {
        SCOPED_TRACE("reopened");
        ASSERT_EQ(program->regions.size(), 1u);
        const QByteArray content = program->regions[0]->document->content.Bytes();
        QTextDocument shown;
        ASSERT_TRUE(richtext::Read(content, shown));
        ExpectPictureAndText(content, shown, regionSize);
    }

    // The page editor, through each way, Insert > Text file too.
    const QString textFile = tmp.filePath(QStringLiteral("address.txt"));
    testsupport::WriteAll(textFile, kAddress.toUtf8());
    PageEditorEnv env;
    env.texts.lookup = [this](const QString& key) { return language->GetParam(key); };
    env.projDir = tmp.path();
    env.chooseFile = [textFile](QWidget*, const QString&) { return textFile; };
    for (const Way& way : kWays) {
        SCOPED_TRACE(std::string("page editor: ") + way.name);
        NStream page;
        NStreamEdit record{&page, 0, 0};
        {
            TNhfEditorForm form(nullptr, record, env);
            Paste(form.rve, CopiedPicture());
            QTest::keyClick(form.rve, Qt::Key_End, Qt::ControlModifier);
            way.bring(form.rve, &form);
            QTest::keyClicks(form.rve, kTyped);
            form.done(QDialog::Accepted);
            ExpectPictureAndText(page.Bytes(), *form.rve->document(), regionSize);
        }
    }
}

// A picture pasted into a new region and taken back with Ctrl+Z leaves the
// caret with the region's font and colour: the tools show them, and what
// comes next (the picture pasted again, text typed after it) is stored in
// them, as the panel draws it.
TEST_F(TextBesidePictures, UndoingAPicturePasteKeepsTheFontAndColourOfWhatComesNext)
{
    NFile* screen = NewScreen(128, 32, 11);
    NRegion* region = NewRegion(screen, RegionText);
    RichEdit* editor = RegionEditor();
    RichTextTools& tools = *FrameOf<TNTextParams>(RegionText)->richPanel->tools;
    const QString font = tools.EditFont->currentText();
    const QString colour = tools.EditColor->currentText();
    ASSERT_FALSE(font.isEmpty());
    Paste(editor, CopiedPicture());
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(tools.EditFont->currentText(), font) << "after the undo";
    EXPECT_EQ(tools.EditColor->currentText(), colour) << "after the undo";
    Paste(editor, CopiedPicture());
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(editor, kTyped);
    Pump();
    EXPECT_EQ(tools.EditFont->currentText(), font) << "typing after the picture";
    QTextDocument stored;
    ASSERT_TRUE(richtext::Read(region->document->content.Bytes(), stored));
    EXPECT_EQ(TextOf(stored), kTyped.toStdString());
    for (QTextBlock b = stored.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat())
                continue;
            EXPECT_TRUE(f.hasProperty(QTextFormat::FontFamilies)) << it.fragment().text().toStdString();
            EXPECT_TRUE(f.hasProperty(QTextFormat::ForegroundBrush)) << it.fragment().text().toStdString();
        }
}
