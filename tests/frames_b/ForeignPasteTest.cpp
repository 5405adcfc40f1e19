// Pastes of what a web browser and an office suite really put on the
// clipboard (kept in clipboard/), through the real editors and Ctrl+V: the
// content arrives whole, or the user is told what was left out.
#include "FramesFixture.h"
#include "TestFiles.h"

#include "pageeditor/TNhfEditorForm.h"
#include "richtext/RichEdit.h"
#include "richtext/RichPanel.h"
#include "text/TNTextParams.h"

#include "NStream.h"
#include "richtext/RichContent.h"

#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {

using framesb::FramesTest;

QByteArray ClipboardFile(const QString& name)
{
    const QString path = qEnvironmentVariable("TAVREL_SOURCE_DIR", QStringLiteral(TAVREL_SOURCE_DIR_DEFAULT)) +
                         QStringLiteral("/tests/frames_b/clipboard/") + name;
    const QByteArray bytes = testsupport::ReadAll(path);
    EXPECT_FALSE(bytes.isEmpty()) << path.toStdString();
    return bytes;
}

// The clipboard as the program that made `name` offers it: each of its kinds
// kept in clipboard/ as name.html, name.rtf, name.txt.
QMimeData* Clipboard(const QString& name)
{
    auto* mime = new QMimeData;
    const QString base = name + QLatin1Char('.');
    mime->setHtml(QString::fromUtf8(ClipboardFile(base + QStringLiteral("html"))));
    mime->setText(QString::fromUtf8(ClipboardFile(base + QStringLiteral("txt"))));
    if (name.startsWith(QLatin1String("office")))
        mime->setData(QStringLiteral("text/rtf"), ClipboardFile(base + QStringLiteral("rtf")));
    return mime;
}

// What a web browser and a word processor put on the clipboard, and text of
// each of its parts: headings, coloured runs, list items, three scripts,
// tables with merged cells.
const struct Copied {
    const char* name;
    QStringList parts;
} kCopied[] = {
    {"browser-notice",
     {QStringLiteral("Station notice"), QStringLiteral("Platform changes this week"), QStringLiteral("Riverside"),
      QStringLiteral("08:15 Northgate"), QStringLiteral("Tickets from 2.50"),
      QStringLiteral("Поезд отправляется с четвёртой платформы."), QStringLiteral("قطار از سکوی چهار حرکت می‌کند."),
      QStringLiteral("列车从四号站台出发。"), QStringLiteral("Zone")}},
    {"office-timetable",
     {QStringLiteral("Timetable valid from 1 December, winter"), QStringLiteral("Расписание"),
      QStringLiteral("برنامه"), QStringLiteral("时刻表"), QStringLiteral("Москва — Санкт-Петербург"),
      QStringLiteral("تهران"), QStringLiteral("13:35"), QStringLiteral("End")}},
};

void ExpectWhole(const QString& text, const Copied& copied)
{
    for (const QString& part : copied.parts)
        EXPECT_TRUE(text.contains(part)) << part.toStdString();
}

// Text runs of doc that name no font or no colour, as "text" entries: a
// paste lays the caret's format under what it brings, so that every run has
// both.
QStringList RunsWithoutFontOrColour(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat() && (!f.hasProperty(QTextFormat::FontFamilies) ||
                                       !f.hasProperty(QTextFormat::ForegroundBrush)))
                out << it.fragment().text();
        }
    return out;
}

class ForeignPaste : public FramesTest {
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        FramesTest::TearDown();
    }
    RichEdit* RegionEditor() { return FrameOf<TNTextParams>(RegionText)->richPanel->rve; }
    static void Paste(QWidget* editor, QMimeData* mime)
    {
        QGuiApplication::clipboard()->setMimeData(mime);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    }
    static QString StoredText(const QByteArray& content)
    {
        QTextDocument doc;
        EXPECT_TRUE(richtext::Read(content, doc));
        return doc.toPlainText();
    }
    static QStringList StoredRunsWithoutFontOrColour(const QByteArray& content)
    {
        QTextDocument doc;
        EXPECT_TRUE(richtext::Read(content, doc));
        return RunsWithoutFontOrColour(doc);
    }
};

}  // namespace

// A page copied in a web browser and a document copied in a word
// processor, pasted into the page editor and into a text region, and again
// over themselves: each paste arrives whole and is saved whole. Laying the
// caret's format over the pasted runs once walked runs that the change had
// joined (red text next to text of no colour, pasted where red is typed).
TEST_F(ForeignPaste, CopiedContentArrivesWholeInEveryEditor)
{
    PageEditorEnv env;
    env.texts.lookup = [this](const QString& key) { return language->GetParam(key); };
    env.projDir = tmp.path();
    NFile* screen = NewScreen();
    for (const Copied& copied : kCopied) {
        SCOPED_TRACE(copied.name);
        const QString name = QString::fromLatin1(copied.name);
        NStream page;
        NStreamEdit record{&page, 0, 0};
        {
            TNhfEditorForm form(nullptr, record, env);
            Paste(form.rve, Clipboard(name));
            QTest::keyClick(form.rve, Qt::Key_A, Qt::ControlModifier);
            Paste(form.rve, Clipboard(name));
            ExpectWhole(form.rve->toPlainText(), copied);
            form.done(QDialog::Accepted);
        }
        ExpectWhole(StoredText(page.Bytes()), copied);

        NRegion* region = NewRegion(screen, RegionText);
        QTest::keyClicks(RegionEditor(), QStringLiteral("before "));
        Paste(RegionEditor(), Clipboard(name));
        Pump();
        const QString stored = StoredText(region->document->content.Bytes());
        EXPECT_TRUE(stored.startsWith(QStringLiteral("before ") + copied.parts.first().left(5)));
        ExpectWhole(stored, copied);
        EXPECT_EQ(StoredRunsWithoutFontOrColour(region->document->content.Bytes()).join(QLatin1Char('|')), QString());
    }
}
