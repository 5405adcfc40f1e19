// The main window by keyboard alone: mnemonics in every language, the menu
// bar from F10 and Alt+letter, the tree's keys, the panes Ctrl+Tab walks and
// the shortcuts of the commands. Keys are real key events on the shown
// window.
#include "tests/mainwin/MainFixture.h"

#include "editor/app/TSysSettingForm.h"
#include "ui/Mnemonics.h"
#include "editor/widgets/TG_NWindow.h"
#include "frames/richtext/RichEdit.h"
#include "frames/richtext/RichPanel.h"
#include "frames/richtext/RichTextTools.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStandardItem>
#include <QComboBox>
#include <QDialog>
#include <QKeySequence>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <map>
#include <set>

namespace {

// The key that opens a caption's item, as Qt reads the caption's mark (not
// as the code that marks it does); empty when it has none.
QKeySequence MnemonicOf(const QString& caption) { return QKeySequence::mnemonic(caption); }

TEST(Mnemonics, OneFreeTypableCharacterPerCaption)
{
    const struct {
        const char* name;
        QStringList captions;
        QStringList expected;
    } cases[] = {
        {"first letters of words", {"File", "Settings", "Operations", "Language", "About"},
         {"&File", "&Settings", "&Operations", "&Language", "&About"}},
        {"a taken first letter moves on, words first",
         {"Save", "Save as", "Send", "Screen test"}, {"&Save", "Save &as", "S&end", "Screen &test"}},
        {"a letter taken without regard to case", {"open", "Other"}, {"&open", "O&ther"}},
        {"marks of the file are kept, a clash is replaced", {"E&xit", "E&xport", "&New"},
         {"E&xit", "&Export", "&New"}},
        {"literal ampersands stay", {"Save && send"}, {"&Save && send"}},
        {"Persian letters are typed with one key; a word after a zero-width non-joiner counts",
         {"پرونده", "تنظیمات", "پیش‌نمایش"}, {"&پرونده", "&تنظیمات", "پیش‌&نمایش"}},
        {"inside a Persian word no letter is marked, as that breaks its joining",
         {"خروجی", "خروج", "تنظیمات"}, {"&خروجی", "خروج(&A)", "&تنظیمات"}},
        {"the prolonged sound mark is no key", {"ツール", "ヘルプ X"}, {"ツール(&A)", "ヘルプ &X"}},
        {"ideographs get a Latin letter", {"文件", "设置", "IP 管理"}, {"文件(&A)", "设置(&B)", "&IP 管理"}},
        {"kana are never chosen", {"ファイル", "日本語"}, {"ファイル(&A)", "日本語(&B)"}},
        {"empty captions stay empty", {"", "Open"}, {"", "&Open"}},
        {"a suffix of an earlier run is replaced", {"文件(&A)", "A"}, {"文件(&B)", "&A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::WithMnemonics(c.captions), c.expected);
    }
    EXPECT_EQ(ui::WithoutMnemonic(QStringLiteral("文件(&A)")), QStringLiteral("文件"));
    EXPECT_EQ(ui::WithoutMnemonic(QStringLiteral("Save &as && send")), QStringLiteral("Save as & send"));
}

class Keyboard : public MainFixture {
protected:
    std::unique_ptr<RecordingForm> ShownWithRegion()
    {
        CopyLanguages();
        auto form = Make();
        form->resize(1280, 800);
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        NFile* f = form->Control().OpenFile(Project(QStringLiteral("hall.kq3"), 11, 1));
        EXPECT_TRUE(f);
        form->Control().SelectProgram(0, 0);
        form->Control().AddRegion(RegionText);
        QTest::qWait(50);
        return form;
    }
};

// Every menu of the menu bar and every pop-up menu of the tree, in every
// language: each item has a mnemonic of its own within its menu. The menu
// bar's are those a user of each language finds (listed as they read).
TEST_F(Keyboard, EveryMenuItemHasAUniqueMnemonicInEveryLanguage)
{
    const std::map<int, QStringList> menuBars{
        {NLanguage::English, {"&File", "&Settings", "&Operations", "&Language", "&About"}},
        {NLanguage::SimplifiedChinese, {"文件(&A)", "设置(&B)", "操作(&C)", "语言(&D)", "关于(&E)"}},
        {NLanguage::TraditionalChinese, {"檔案(&A)", "設定(&B)", "操作(&C)", "語言(&D)", "關於(&E)"}},
        {NLanguage::Japanese, {"ファイル(&A)", "設定(&B)", "操作(&C)", "言語(&D)", "バージョン情報(&E)"}},
        {NLanguage::Russian, {"&Файл", "&Настройки", "&Операции", "&Язык", "О &программе"}},
        {NLanguage::Turkish, {"&Dosya", "&Ayarlar", "&İşlemler", "D&il", "&Hakkında"}},
        {NLanguage::Persian, {"&فایل", "&تنظیمات", "&عملیات", "&زبان", "&درباره"}},
        {NLanguage::Spanish, {"&Archivo", "&Configuración", "&Operaciones", "&Idioma", "Acerca &de"}},
    };
    CopyLanguages();
    auto form = Make();
    std::vector<QMenu*> menus{form->findChild<QMenu*>(QStringLiteral("fileMenu")),
                              form->findChild<QMenu*>(QStringLiteral("progMenu")),
                              form->findChild<QMenu*>(QStringLiteral("regionMenu"))};
    for (QAction* a : form->menuBar()->actions())
        if (a->menu())
            menus.push_back(a->menu());
    for (QMenu* sub : form->findChildren<QMenu*>(QStringLiteral("ppAddRegion")))
        menus.push_back(sub);
    for (int language : {2, 0, 1, 3, 4, 5, 6, 7, 2}) {
        form->LanguageClick(language);
        SCOPED_TRACE(language);
        QStringList menuBar;
        for (QAction* a : form->menuBar()->actions())
            menuBar << a->text();
        EXPECT_EQ(menuBar.join(QStringLiteral(" | ")).toStdString(),
                  menuBars.at(language).join(QStringLiteral(" | ")).toStdString());
        std::vector<QWidget*> lists(menus.begin(), menus.end());
        lists.push_back(form->menuBar());
        for (QWidget* list : lists) {
            ASSERT_TRUE(list);
            std::set<int> seen;
            for (QAction* a : list->actions()) {
                if (a->isSeparator())
                    continue;
                const QKeySequence m = MnemonicOf(a->text());
                EXPECT_FALSE(m.isEmpty()) << a->text().toStdString();
                EXPECT_TRUE(seen.insert(m[0].toCombined()).second)
                    << "twice in " << list->objectName().toStdString() << ": " << a->text().toStdString();
            }
        }
    }
}

TEST_F(Keyboard, F10AndAltLetterOpenTheMenus)
{
    auto form = ShownWithRegion();
    auto* fileMenu = form->findChild<QMenu*>(QStringLiteral("fMenu"));
    auto* settingMenu = form->findChild<QMenu*>(QStringLiteral("sMenu"));
    ASSERT_TRUE(fileMenu && settingMenu);

    QTest::keyClick(form->treeView, Qt::Key_F10);
    EXPECT_TRUE(RunUntil([&] { return fileMenu->isVisible(); }, 2000)) << "F10 opens the first menu";
    fileMenu->close();
    RunUntil([&] { return !QApplication::activePopupWidget(); }, 2000);

    // Alt pressed and released alone highlights the menu bar; Esc leaves it.
    QTest::keyPress(form->treeView, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(form->treeView, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_TRUE(form->menuBar()->activeAction()) << "Alt";
    QTest::keyClick(form->menuBar(), Qt::Key_Escape);
    form->menuBar()->setActiveAction(nullptr);

    ASSERT_EQ(settingMenu->title(), QStringLiteral("&Settings"));
    QTest::keyClick(form->treeView, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(RunUntil([&] { return settingMenu->isVisible(); }, 2000)) << "Alt+S";
    settingMenu->close();
}

// F10 and the arrow keys reach the command of the menu bar that has no menu
// of its own (About): Enter runs it, and Esc in its window or on the bar
// leaves the bar with nothing highlighted and the keys back in the tree.
// Keys go where the application sends them: to the open menu, or else to
// the focused control.
TEST_F(Keyboard, F10ReachesTheMenuBarsOwnCommand)
{
    auto form = ShownWithRegion();
    form->CreateWindows();
    QAction* about = form->Action(QStringLiteral("aMenu"));
    ASSERT_TRUE(about && about->isEnabled());
    const auto press = [](Qt::Key key) {
        QWidget* to = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
        ASSERT_TRUE(to);
        QTest::keyClick(to, key);
    };
    const auto toAbout = [&] {
        form->treeView->setFocus();
        press(Qt::Key_F10);
        for (int i = 0; i < 8 && form->menuBar()->activeAction() != about; ++i)
            press(Qt::Key_Right);
        ASSERT_EQ(form->menuBar()->activeAction(), about);
        ASSERT_FALSE(QApplication::activePopupWidget());
    };
    const struct {
        const char* name;
        Qt::Key key;
        bool runs;
    } cases[] = {{"Enter, then Esc in the window", Qt::Key_Return, true}, {"Esc on the bar", Qt::Key_Escape, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        toAbout();
        bool shown = false;
        QTimer::singleShot(0, form.get(), [&] {
            if (auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shown = true;
                QTest::keyClick(window, Qt::Key_Escape);
            }
        });
        press(c.key);
        // The window system gives the main window back its activation once
        // About is closed; the headless one may need telling.
        if (!RunUntil([&] { return QApplication::activeWindow() == form.get(); }, 1000))
            QApplication::setActiveWindow(form.get());
        EXPECT_EQ(shown, c.runs);
        EXPECT_FALSE(form->menuBar()->activeAction()) << form->menuBar()->activeAction()->text().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), form->treeView);
    }
}

// A click in the tree leaves the focus there, and the tree's keys act on
// the clicked node: F2 edits its name, Delete asks before deleting it, the
// Menu key opens its pop-up menu.
TEST_F(Keyboard, TheTreeKeepsTheFocusAndItsKeysWork)
{
    auto form = ShownWithRegion();
    NFile* f = form->Control().GetCurrentFile();
    ASSERT_TRUE(f && f->programs.size() == 1 && f->programs[0]->regions.size() == 1);
    QStandardItem* regionNode = f->programs[0]->regions[0]->node;
    const QRect rect = form->treeView->visualRect(regionNode->index());
    ASSERT_TRUE(rect.isValid());
    QTest::mouseClick(form->treeView->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::qWait(50);
    EXPECT_TRUE(form->treeView->hasFocus()) << "focus on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    EXPECT_EQ(form->treeView->currentIndex(), regionNode->index());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    auto* editor = form->treeView->findChild<QLineEdit*>();
    ASSERT_TRUE(editor && editor->isVisible()) << "F2 edits the name";
    {
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("Door"));
        QTest::keyClick(editor, Qt::Key_Return);
    }
    // The edit is handed over once the editor has closed.
    EXPECT_TRUE(RunUntil([&] { return f->programs[0]->regions[0]->document->name == QStringLiteral("Door"); }, 2000));
    EXPECT_TRUE(form->treeView->hasFocus());

    // The Menu key reaches the focused widget as a keyboard request for its
    // pop-up menu (the platform turns the key into that request).
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(QApplication::focusWidget(), &menuKey);
    auto* regionMenu = form->findChild<QMenu*>(QStringLiteral("regionMenu"));
    EXPECT_TRUE(RunUntil([&] { return regionMenu->isVisible(); }, 2000)) << "Menu key";
    regionMenu->close();
    RunUntil([&] { return !QApplication::activePopupWidget(); }, 2000);
    QTest::keyClick(form->treeView, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(RunUntil([&] { return regionMenu->isVisible(); }, 2000)) << "Shift+F10";
    regionMenu->close();
    RunUntil([&] { return !QApplication::activePopupWidget(); }, 2000);

    confirmAnswer = false;
    QTest::keyClick(form->treeView, Qt::Key_Delete);
    ASSERT_EQ(confirms.size(), 1);
    EXPECT_EQ(f->programs[0]->regions.size(), 1u) << "refused";
    confirmAnswer = true;
    QTest::keyClick(form->treeView, Qt::Key_Delete);
    EXPECT_EQ(confirms.size(), 2);
    EXPECT_TRUE(f->programs[0]->regions.empty());
}

// Ctrl+Tab walks tree -> screen window -> parameter frame -> tree, and
// Ctrl+Shift+Tab back; Tab inside a pane moves through its controls.
TEST_F(Keyboard, CtrlTabWalksThePanes)
{
    auto form = ShownWithRegion();
    form->treeView->setFocus(Qt::OtherFocusReason);
    QTest::qWait(20);
    const auto paneOf = [&]() -> std::string {
        QWidget* w = QApplication::focusWidget();
        if (!w)
            return "none";
        if (w == form->treeView)
            return "tree";
        if (form->mdiArea->isAncestorOf(w))
            return "screen";
        if (form->ParamsFrame() && form->ParamsFrame()->isAncestorOf(w))
            return "frame";
        return w->metaObject()->className();
    };
    const std::vector<std::string> forward{"screen", "frame", "tree", "screen"};
    for (const std::string& expected : forward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QTest::qWait(10);
        EXPECT_EQ(paneOf(), expected);
    }
    const std::vector<std::string> back{"tree", "frame"};
    for (const std::string& expected : back) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::qWait(10);
        EXPECT_EQ(paneOf(), expected);
    }
    // Tab in the frame stays with the frame's controls for a while.
    QWidget* first = QApplication::focusWidget();
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(paneOf(), "frame");
    EXPECT_NE(QApplication::focusWidget(), first);
}

// Tab through a text region's frame goes as it reads: each effect's list
// then its speed, the tool strip with the frame's own Editor button, then
// the text box.
TEST_F(Keyboard, TabWalksTheTextFrameInReadingOrder)
{
    auto form = ShownWithRegion();
    QWidget* frame = form->ParamsFrame();
    ASSERT_TRUE(frame);
    QWidget* first = frame->findChild<QWidget*>(QStringLiteral("DispEffects"));
    ASSERT_TRUE(first);
    first->setFocus(Qt::TabFocusReason);
    QStringList order;
    for (int i = 0; i < 40; ++i) {
        QWidget* w = QApplication::focusWidget();
        if (!w || !frame->isAncestorOf(w))
            break;
        QWidget* named = w;
        while (named->objectName().isEmpty() || named->objectName().startsWith(QLatin1String("qt_")))
            named = named->parentWidget();
        order << named->objectName();
        QTest::keyClick(w, Qt::Key_Tab);
    }
    const QStringList expected{"DispEffects", "DispSpeed", "ClearEffects", "ClearSpeed", "DwellTime",
                               "EditFont",    "Editor",    "EditBold",     "rve"};
    qsizetype last = -1;
    for (const QString& name : expected) {
        const qsizetype at = order.indexOf(name);
        EXPECT_GT(at, last) << name.toStdString() << " in " << order.join(QStringLiteral(" -> ")).toStdString();
        last = std::max(last, at);
    }
}

TEST_F(Keyboard, PreviewAndSendHaveShortcuts)
{
    auto form = ShownWithRegion();
    int sends = 0;
    int previews = 0;
    form->windows.send = [&](NFile&, std::shared_ptr<IScreenCompiler>) { ++sends; };
    form->windows.preview = [&](NFile&, NProgram&, NStream&) { ++previews; };
    form->UpdateCommands();
    form->Control().SelectProgram(0, 0);
    form->treeView->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(form->treeView, Qt::Key_F9);
    EXPECT_EQ(sends, 1);
    QTest::keyClick(form->treeView, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(previews + int(form->balloons.size()), 1) << "the preview runs or names why it cannot";
    const int regions = int(form->Control().GetCurrentProgram()->regions.size());
    QTest::keyClick(form->treeView, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(int(form->Control().GetCurrentProgram()->regions.size()), regions + 1) << "Ctrl+2 adds a text region";
}

} // namespace

namespace {

// System settings: Tab reads each group top down, the slider before the
// colour under it; the window shows its focus as soon as it opens.
TEST_F(Keyboard, SystemSettingsTabInReadingOrderWithTheFocusShown)
{
    CopyLanguages();
    auto form = Make();
    form->CreateWindows();
    TSysSettingForm* settings = form->SysSettingForm();
    ASSERT_TRUE(settings);
    settings->ApplyLanguage();
    settings->show();
    QApplication::setActiveWindow(settings);
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
    EXPECT_TRUE(settings->testAttribute(Qt::WA_KeyboardFocusChange)) << "focus drawn before the first Tab";
    settings->tsRange->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> order{settings->tsRange};
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.push_back(QApplication::focusWidget());
    }
    const std::vector<QWidget*> expected{settings->tsRange, settings->tsFilter, settings->psRange,
                                         settings->psFilter};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), order.begin()))
        << [&] {
               QStringList names;
               for (QWidget* w : order)
                   names << (w ? w->objectName() : QStringLiteral("-"));
               return names.join(QStringLiteral(" -> ")).toStdString();
           }();
    // Enter on the focused Close button closes the window.
    settings->Button1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(settings->Button1, Qt::Key_Return);
    EXPECT_FALSE(settings->isVisible());
    settings->hide();
}

} // namespace

namespace {

// The pixels where two grabs of one widget differ, as a share of its area.
double ChangedShare(const QImage& a, const QImage& b)
{
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return double(changed) / (a.width() * a.height());
}

// System settings opens with the focus on its first control, the text's scan
// range slider, and the slider shows it plainly: not only its groove outline
// changes, its whole area is marked, and the mark goes with the focus.
TEST_F(Keyboard, SystemSettingsOpensWithItsFocusPlainlyShown)
{
    CopyLanguages();
    auto form = Make();
    form->CreateWindows();
    TSysSettingForm* settings = form->SysSettingForm();
    ASSERT_TRUE(settings);
    settings->show();
    QApplication::setActiveWindow(settings);
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
    EXPECT_EQ(QApplication::focusWidget(), settings->tsRange);
    const QImage focused = settings->tsRange->grab().toImage();
    settings->tsFilter->setFocus(Qt::TabFocusReason);
    const QImage unfocused = settings->tsRange->grab().toImage();
    ASSERT_EQ(focused.size(), unfocused.size());
    EXPECT_GT(ChangedShare(focused, unfocused), 0.3);
    settings->hide();
}

} // namespace

namespace {

// A click on a format button of a text region's tool strip leaves the keys
// in the region's editor, as a word processor's tool bar does: what is typed
// next is text in that format, and Ctrl+Z takes the change back. The frame
// sits in the main window's scroll area, which took the focus of every click
// on something in the frame that takes none itself.
TEST_F(Keyboard, AFormatButtonClickedLeavesTheKeysInTheTextEditor)
{
    auto form = ShownWithRegion();
    RichPanel* panel = nullptr;
    for (RichPanel* p : form->findChildren<RichPanel*>())
        if (p->isVisible())
            panel = p;
    ASSERT_NE(panel, nullptr);
    RichEdit* edit = panel->rve;
    RichTextTools& t = *panel->tools;
    for (QToolButton* button : {t.EditBold, t.EditItalic, t.EditUnderline, t.EditAlignCenter, t.EditAlignLeft}) {
        SCOPED_TRACE(button->objectName().toStdString());
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("ab"));
        QTest::mouseClick(button, Qt::LeftButton);
        QWidget* keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr);
        EXPECT_EQ(keys, edit) << keys->metaObject()->className();
        QTest::keyClicks(keys, QStringLiteral("c"));
        EXPECT_EQ(edit->toPlainText().toStdString(), "abc");
        QTest::keyClick(keys, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(edit->toPlainText().toStdString(), "ab");
    }
}

} // namespace

namespace {

// A pick in a list of the tool strip (font, size, colour, background) gives
// the keys back to the editor: the next letter typed is text, not a search
// in the list that would pick another colour without a word.
TEST_F(Keyboard, APickInAToolListGivesTheKeysBackToTheTextEditor)
{
    auto form = ShownWithRegion();
    RichPanel* panel = nullptr;
    for (RichPanel* p : form->findChildren<RichPanel*>())
        if (p->isVisible())
            panel = p;
    ASSERT_NE(panel, nullptr);
    RichEdit* edit = panel->rve;
    RichTextTools& t = *panel->tools;
    for (QComboBox* list : {t.EditFont, t.EditSize, t.EditColor, t.BackColor}) {
        ASSERT_NE(list, nullptr);
        SCOPED_TRACE(list->objectName().toStdString());
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("ab"));
        // The list takes the focus as a click on it does, and a pick is made.
        list->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(list, list->currentIndex() + 1 < list->count() ? Qt::Key_Down : Qt::Key_Up);
        QWidget* keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr);
        EXPECT_EQ(keys, edit) << keys->metaObject()->className();
        QTest::keyClicks(keys, QStringLiteral("r"));
        EXPECT_EQ(edit->toPlainText().toStdString(), "abr");
    }
}

} // namespace
