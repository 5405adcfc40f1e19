// The rich-text panel by keyboard: Tab walks the tool strip and then leaves
// the editor without typing a tab, the format keys press their buttons, a
// selection without the focus is drawn as inactive, a stored font that this
// system replaces by another is still named in the font box, and both redo
// keys redo.
#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichPanel.h"
#include "frames/richtext/RichTextTools.h"

#include "display/richtext/RichContent.h"

#include "document/NStream.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window with a field above the panel and one below, as in a frame.
struct Shown {
    Shown()
    {
        auto* column = new QVBoxLayout(&window);
        above = new QLineEdit(&window);
        panel = new RichPanel(RichTextTools::Member::TextFrame, &window);
        below = new QLineEdit(&window);
        column->addWidget(above);
        column->addWidget(panel);
        column->addWidget(below);
        window.resize(700, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QWidget window;
    QLineEdit* above;
    RichPanel* panel;
    QLineEdit* below;
};

TEST(RichKeys, TabWalksTheStripThenLeavesTheEditor)
{
    Shown s;
    RichTextTools& t = *s.panel->tools;
    s.above->setFocus();
    std::vector<QWidget*> visited;
    for (int i = 0; i < 40 && QApplication::focusWidget() != s.below; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    const auto at = [&](QWidget* w) {
        return std::find_if(visited.begin(), visited.end(), [w](QWidget* v) { return v == w || w->isAncestorOf(v); }) -
               visited.begin();
    };
    ASSERT_EQ(QApplication::focusWidget(), s.below) << "Tab leaves the editor";
    const long editor = at(s.panel->rve);
    EXPECT_LT(editor, long(visited.size()));
    // The strip in reading order, all before the editor. A group of
    // alignment buttons is one stop, at its pressed button (the arrow keys
    // move within it).
    // A frame's strip: the font lists, the colour lists and spacing fields,
    // the format buttons.
    QWidget* strip[] = {t.EditFont,        t.EditSize,  t.EditColor, t.BackColor,     t.charSpacingSpin,
                        t.lineSpacingSpin, t.InsertPic, t.EditBold,  t.EditItalic,    t.EditUnderline,
                        t.EditAlignLeft,   t.EditValignTop};
    long last = -1;
    for (QWidget* w : strip) {
        SCOPED_TRACE(w->objectName().toStdString());
        const long here = at(w);
        EXPECT_GT(here, last);
        EXPECT_LT(here, editor);
        last = here;
    }
    EXPECT_FALSE(s.panel->rve->toPlainText().contains(QLatin1Char('\t')));

    // Shift+Tab comes back into the editor, Tab there types nothing.
    QTest::keyClick(s.below, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), s.panel->rve);
    QTest::keyClicks(s.panel->rve, QStringLiteral("ab"));
    QTest::keyClick(s.panel->rve, Qt::Key_Tab);
    EXPECT_EQ(s.panel->rve->toPlainText(), QStringLiteral("ab"));
}

TEST(RichKeys, FormatKeysPressTheirButtons)
{
    Shown s;
    RichTextTools& t = *s.panel->tools;
    RichEdit* edit = s.panel->rve;
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("word"));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    const struct {
        Qt::Key key;
        std::function<bool(const QTextCharFormat&)> applied;
    } textKeys[] = {
        {Qt::Key_B, [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::Bold; }},
        {Qt::Key_I, [](const QTextCharFormat& f) { return f.fontItalic(); }},
        {Qt::Key_U, [](const QTextCharFormat& f) { return f.fontUnderline(); }},
    };
    const auto formatAt = [&](int pos) {
        QTextCursor c(edit->document());
        c.setPosition(pos);
        return c.charFormat();
    };
    for (const auto& k : textKeys) {
        SCOPED_TRACE(QKeySequence(k.key).toString().toStdString());
        QTest::keyClick(edit, k.key, Qt::ControlModifier);
        EXPECT_TRUE(k.applied(formatAt(2)));
        QTest::keyClick(edit, k.key, Qt::ControlModifier);
        EXPECT_FALSE(k.applied(formatAt(2)));
    }
    const struct {
        Qt::Key key;
        QToolButton* button;
        Qt::Alignment alignment;
    } alignKeys[] = {{Qt::Key_E, t.EditAlignCenter, Qt::AlignHCenter},
                     {Qt::Key_R, t.EditAlignRight, Qt::AlignRight},
                     {Qt::Key_J, t.EditAlignNone, Qt::AlignJustify},
                     {Qt::Key_L, t.EditAlignLeft, Qt::AlignLeft}};
    for (const auto& k : alignKeys) {
        SCOPED_TRACE(k.button->objectName().toStdString());
        QTest::keyClick(edit, k.key, Qt::ControlModifier);
        EXPECT_TRUE(k.button->isChecked());
        EXPECT_TRUE(edit->textCursor().blockFormat().alignment() & k.alignment);
    }
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("word"));
}

// How many pixels of the editor show the colour of a selection that has the
// keyboard.
int FocusedSelectionPixels(RichEdit& edit)
{
    const QColor active = edit.palette().color(QPalette::Active, QPalette::Highlight);
    const QImage image = edit.viewport()->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == active;
    return n;
}

TEST(RichKeys, ASelectionWithoutTheFocusLooksInactive)
{
    Shown s;
    RichEdit* edit = s.panel->rve;
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("selected words"));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::qWait(20);
    EXPECT_GT(FocusedSelectionPixels(*edit), 50) << "focused: highlighted";
    s.below->setFocus();
    QTest::qWait(20);
    EXPECT_TRUE(edit->textCursor().hasSelection());
    EXPECT_EQ(FocusedSelectionPixels(*edit), 0) << "the selection is drawn as inactive";
}

// A stored family this system lacks ("Arial", replaced by another family
// when drawn) is what the font box shows after the content is loaded again.
TEST(RichKeys, TheFontBoxNamesTheStoredFamilyAfterReloading)
{
    Shown s;
    const QString stored = QStringLiteral("Arial");
    QTextDocument doc;
    QTextCharFormat f;
    f.setFontFamilies(QStringList{stored});
    f.setForeground(QColor(255, 0, 0));
    QTextCursor(&doc).insertText(QStringLiteral("hello"), f);
    const QByteArray bytes = richtext::Write(doc);

    RichPanel reopened(RichTextTools::Member::TextFrame, &s.window);
    reopened.show();
    reopened.LoadContent(NStream(bytes), richtools::Texts{});
    QTest::qWait(10);
    EXPECT_EQ(reopened.tools->EditFont->currentText(), stored)
        << "installed: " << QFontDatabase::families().contains(stored);
    reopened.rve->setFocus();
    QTextCursor c = reopened.rve->textCursor();
    c.setPosition(3);
    reopened.rve->setTextCursor(c);
    EXPECT_EQ(reopened.tools->EditFont->currentText(), stored);
}

// Undo takes back what was typed; both redo keys bring it back, whatever
// the desktop's key scheme (X11's names only Ctrl+Shift+Z).
TEST(RichKeys, UndoAndBothRedoKeys)
{
    Shown s;
    RichEdit* editor = s.panel->rve;
    s.panel->tools->Reset();
    editor->setFocus();
    const struct {
        const char* name;
        QKeyCombination redo;
    } keys[] = {
        {"Ctrl+Y", Qt::ControlModifier | Qt::Key_Y},
        {"Ctrl+Shift+Z", Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        editor->clear();
        QTest::keyClicks(editor, QStringLiteral("abc"));
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(editor->toPlainText(), QString());
        QTest::keyClick(editor, k.redo.key(), k.redo.keyboardModifiers());
        EXPECT_EQ(editor->toPlainText(), QStringLiteral("abc"));
    }
}

} // namespace
