// Persian turns the whole interface right to left; the pictures of the LED
// panels (screen window, preview, border editor) and the rich-text editors,
// which show the content as the panel will, stay left to right.
#include "tests/mainwin/MainFixture.h"

#include "display/widgets/border/TCustomBorderForm.h"
#include "display/widgets/preview/TNPreviewForm.h"
#include "editor/widgets/TG_NWindow.h"

#include "document/NStream.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

TEST_F(MainFixture, PersianMirrorsTheInterfaceButNotThePanels)
{
    CopyLanguages();
    auto form = Make();
    form->show();
    NFile* screen = form->Control().OpenFile(Project(QStringLiteral("p.kq3"), 11, 1));
    ASSERT_TRUE(screen && screen->window);
    form->Control().AddProgram();
    form->Control().AddRegion(RegionText);
    ASSERT_TRUE(form->ParamsFrame());
    const QTextEdit* editor = form->ParamsFrame()->findChild<QTextEdit*>();
    ASSERT_TRUE(editor);
    NStream borders;
    TCustomBorderForm borderForm(&borders, [](const QString& key) { return key; });
    preview::TNPreviewForm previewForm(nullptr, &form->Language());

    const struct {
        NLanguage::NLangType language;
        Qt::LayoutDirection interface;
    } cases[] = {{NLanguage::Persian, Qt::RightToLeft}, {NLanguage::Russian, Qt::LeftToRight},
                 {NLanguage::Persian, Qt::RightToLeft}, {NLanguage::English, Qt::LeftToRight}};
    for (const auto& c : cases) {
        form->LanguageClick(c.language);
        ASSERT_EQ(form->Setting().language, int(c.language));
        EXPECT_EQ(QGuiApplication::layoutDirection(), c.interface) << c.language;
        EXPECT_EQ(form->layoutDirection(), c.interface) << c.language;
        EXPECT_EQ(form->ParamsFrame() ? form->ParamsFrame()->layoutDirection() : c.interface, c.interface);
        EXPECT_TRUE(screen->window->panel->isLeftToRight()) << c.language;
        // The tree sits at the start of the reading direction, beside the screens.
        QCoreApplication::processEvents();
        const int treeX = form->treeView->mapTo(form.get(), QPoint()).x();
        const int screensX = form->mdiArea->mapTo(form.get(), QPoint()).x();
        if (c.interface == Qt::RightToLeft)
            EXPECT_GT(treeX, screensX) << c.language;
        else
            EXPECT_LT(treeX, screensX) << c.language;
        // The move and page buttons act on that picture: the left arrow stays
        // on the left of the right arrow, "previous page" before "next page".
        QCoreApplication::processEvents(); // the tool bar lays its buttons out again
        const auto x = [&](const QWidget* button) { return button->mapTo(screen->window, QPoint()).x(); };
        EXPECT_LT(x(screen->window->leftBtn), x(screen->window->rightBtn)) << c.language;
        EXPECT_LT(x(screen->window->previewPrev), x(screen->window->previewNext)) << c.language;
        EXPECT_TRUE(previewForm.DispBox()->isLeftToRight()) << c.language;
        EXPECT_TRUE(borderForm.borderImage->isLeftToRight()) << c.language;
        EXPECT_TRUE(editor->isLeftToRight()) << c.language;
        EXPECT_NE(editor->document()->defaultTextOption().textDirection(), Qt::RightToLeft) << c.language;
    }
}

// The tree paints what it holds: after the language turns the interface
// right to left, moving the highlight to another node leaves no trace of it
// on the node it left (what is on screen equals a fresh painting).
TEST_F(MainFixture, TreeLeavesNoStaleHighlightRightToLeft)
{
    CopyLanguages();
    auto form = Make();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(form->Control().OpenFile(Project(QStringLiteral("p.kq3"), 11, 1)));
    form->Control().AddRegion(RegionText);
    form->Control().AddRegion(RegionTemperature);
    form->LanguageClick(NLanguage::Persian);
    QTreeView* tree = form->treeView;
    tree->expandAll();
    const QModelIndex program = tree->model()->index(0, 0, tree->model()->index(0, 0));
    const QModelIndex first = tree->model()->index(0, 0, program);
    const QModelIndex second = tree->model()->index(1, 0, program);
    ASSERT_TRUE(first.isValid() && second.isValid());

    tree->setCurrentIndex(second);
    QTest::qWait(50);
    tree->setCurrentIndex(first);
    QTest::qWait(50);
    QWidget* viewport = tree->viewport();
    const QImage onScreen = form->screen()
                                ->grabWindow(form->winId(), viewport->mapTo(form.get(), QPoint()).x(),
                                             viewport->mapTo(form.get(), QPoint()).y(), viewport->width(),
                                             viewport->height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
    const QImage fresh = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(onScreen.size(), fresh.size());
    if (!qEnvironmentVariableIsEmpty("TAVREL_KEEP_PICTURES")) {
        onScreen.save(QStringLiteral("/tmp/tree_onscreen.png"));
        fresh.save(QStringLiteral("/tmp/tree_fresh.png"));
    }
    EXPECT_EQ(onScreen, fresh);
    form->LanguageClick(NLanguage::English);
    form->close();
}
