// Texts of the main window in Russian and Persian: the status bar names the
// port's state (not the button that changes it), and a caption that joins a
// Persian word and a file extension shows the extension as written.
#include "tests/mainwin/MainFixture.h"

#include "tests/support/GlyphOrder.h"

#include "comm/NCommBox.h"
#include "tests/sim/serial/SerialControllerSim.h"
#include "editor/widgets/TG_NWindow.h"

#include <QAction>
#include <QFontMetrics>
#include <QStandardItem>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QTextLayout>

namespace {

// Where the character at `index` of `text` starts when the text is laid out
// right to left as the Persian interface lays it out.
qreal VisualX(const QString& text, int index)
{
    QTextLayout layout(text);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const qreal a = line.cursorToX(index);
    const qreal b = line.cursorToX(index + 1);
    return std::min(a, b);
}

}  // namespace

TEST_F(MainFixture, StatusBarNamesThePortsStateInEveryLanguage)
{
    CopyLanguages();
    SerialControllerSim sim;
    ASSERT_TRUE(sim.Ok());
    NFile* screen = nullptr;
    auto form = MakeOnSerialPort(sim.SlavePath(), &screen);
    ASSERT_TRUE(screen);

    const struct {
        NLanguage::NLangType language;
        const char* open;
        const char* closed;
    } cases[] = {{NLanguage::Russian, "Открыт", "Закрыт"}, {NLanguage::Persian, "باز", "بسته"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(form->CommBox().SetActive(true));
        form->LanguageClick(c.language);
        EXPECT_EQ(form->ShownCommStatus().text, sim.SlavePath() + QStringLiteral("  57600  ") + QString::fromUtf8(c.open));
        form->CommBox().SetActive(false);
        form->UpdateCommStatus();
        EXPECT_EQ(form->ShownCommStatus().text,
                  sim.SlavePath() + QStringLiteral("  57600  ") + QString::fromUtf8(c.closed));
    }
    form->LanguageClick(NLanguage::English);
    form->close();
}

TEST_F(MainFixture, PersianExportCaptionShowsTheExtensionAsWritten)
{
    CopyLanguages();
    auto form = Make();
    form->LanguageClick(NLanguage::Persian);
    const QString caption = form->Action(QStringLiteral("fExportKQS"))->text();
    const int dot = caption.indexOf(QStringLiteral(".kqs"));
    ASSERT_GE(dot, 0) << caption.toStdString();
    EXPECT_TRUE(caption.contains(form->Language().GetParam(QStringLiteral("Export"))));
    // ".kqs" reads left to right, to the left of the Persian word.
    EXPECT_LT(VisualX(caption, dot), VisualX(caption, dot + 1)) << "the dot before the letters";
    EXPECT_LT(VisualX(caption, dot + 1), VisualX(caption, dot + 3));
    EXPECT_LT(VisualX(caption, dot + 3), VisualX(caption, 0)) << "the extension left of the word";
    form->LanguageClick(NLanguage::English);
    form->close();
}

// A new screen in Persian is named after the Persian word for a screen,
// "صفحه-1.kq3". Its name reads as a file name in a left-to-right text does,
// in the tree and in its window's title: the name before the extension
// right to left (the number left of the word, as Persian writes it), then
// ".kq3" at the right end, not "kq3.1-صفحه".
TEST_F(MainFixture, PersianNewScreenNameReadsAsWritten)
{
    CopyLanguages();
    passwordAnswer = true;
    auto form = Make();
    form->LanguageClick(NLanguage::Persian);
    form->windows.screenWizard = [](NFile&) { return true; };
    form->Action(QStringLiteral("fNew"))->trigger();
    ASSERT_EQ(form->Control().GetFileCount(), 1);
    NFile* screen = form->Control().GetFile(0);
    const QString name = form->Language().GetParam(QStringLiteral("screen")) + QStringLiteral("-1.kq3");
    ASSERT_EQ(screen->document->fileName, name);
    const auto* delegate = qobject_cast<const QStyledItemDelegate*>(form->treeView->itemDelegate());
    ASSERT_TRUE(delegate);
    const struct {
        const char* where;
        QString shown;
    } places[] = {
        {"tree", delegate->displayText(screen->node->text(), QLocale(QLocale::Persian))},
        {"window title", screen->window->windowTitle()},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.where);
        const QString& s = p.shown;
        const int word = s.indexOf(name.left(1));
        const int dash = s.indexOf(QLatin1Char('-'));
        const int dot = s.indexOf(QLatin1Char('.'));
        const int ext = s.indexOf(QStringLiteral("kq3"));
        ASSERT_TRUE(word >= 0 && dash > word && dot > dash && ext > dot) << s.toStdString();
        using testsupport::GlyphX;
        EXPECT_LT(GlyphX(s, dash + 1), GlyphX(s, dash)) << "the number left of the word";
        EXPECT_LT(GlyphX(s, dash), GlyphX(s, word));
        EXPECT_LT(GlyphX(s, word), GlyphX(s, dot)) << "the extension right of the name";
        EXPECT_LT(GlyphX(s, dot), GlyphX(s, ext)) << "the dot before the letters";
        EXPECT_LT(GlyphX(s, ext), GlyphX(s, ext + 2));
    }
    form->LanguageClick(NLanguage::English);
    form->close();
}

// A screen's file name in the tree and in its window's title reads as it is
// written, also where it mixes Latin and Persian letters, quotes and signs.
TEST_F(MainFixture, PersianShowsFileNamesInTheirWrittenOrder)
{
    CopyLanguages();
    auto form = Make();
    form->LanguageClick(NLanguage::Persian);
    const QString name = QString::fromUtf8("Scr \"a\" & <b> صفحه ۲.kq3");
    NFile* screen = form->Control().OpenFile(Project(name));
    ASSERT_TRUE(screen && screen->node && screen->window);
    const auto* delegate = qobject_cast<const QStyledItemDelegate*>(form->treeView->itemDelegate());
    ASSERT_TRUE(delegate);

    const struct {
        const char* where;
        QString shown;
    } places[] = {
        {"tree", delegate->displayText(screen->node->text(), QLocale(QLocale::Persian))},
        {"window title", screen->window->windowTitle()},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.where);
        const QString& s = p.shown;
        // Left to right as written: "Scr", then "<b>", then the Persian
        // word, then "kq3".
        const int scr = s.indexOf(QLatin1Char('S'));
        const int tag = s.indexOf(QLatin1Char('<'));
        const int word = s.indexOf(QChar(0x0635));
        const int ext = s.indexOf(QStringLiteral("kq3"));
        ASSERT_TRUE(scr >= 0 && tag >= 0 && word >= 0 && ext >= 0) << s.toStdString();
        EXPECT_LT(VisualX(s, scr), VisualX(s, tag));
        EXPECT_LT(VisualX(s, tag), VisualX(s, word));
        EXPECT_LT(VisualX(s, word), VisualX(s, ext));
        EXPECT_LT(VisualX(s, ext), VisualX(s, ext + 1));
    }
    // A name that starts with a Persian word reads right to left: its
    // number to the left of the word.
    form->Control().AddProgram();
    NProgram* program = form->Control().GetCurrentProgram();
    ASSERT_TRUE(program && form->treeViewEdited(program->node, QString::fromUtf8("برنامه 5")));
    const QString shown = delegate->displayText(program->node->text(), QLocale(QLocale::Persian));
    EXPECT_LT(VisualX(shown, shown.indexOf(QLatin1Char('5'))), VisualX(shown, shown.indexOf(QChar(0x0628))));
    form->LanguageClick(NLanguage::English);
    form->close();
}
