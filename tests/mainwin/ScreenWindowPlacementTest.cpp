// Screen windows in a main window that is not maximised: each opens inside
// the visible part of the work area with its title bar and close button
// showing, and a window larger than that part makes the area scroll.
#include "tests/mainwin/MainFixture.h"

#include "editor/widgets/TG_NWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSet>
#include <QTest>

namespace {

struct ScreenSize {
    std::uint32_t width, height, zoom;
};

QMdiSubWindow* SubWindowOf(const NFile* file)
{
    return file && file->window ? qobject_cast<QMdiSubWindow*>(file->window->parentWidget()) : nullptr;
}

// Why the window is not where the user can reach it, or empty. A window
// just opened lies inside the visible part of the area unless it is larger;
// one opened before may also be reached by scrolling (a larger window added
// the scroll bars, which took some of the room).
QString Unreachable(const QMdiArea& area, const QMdiSubWindow& sub, bool justOpened)
{
    const QRect view = area.viewport()->rect();
    const QRect frame = sub.geometry();
    const auto where = [&] {
        return QStringLiteral(" (window %1,%2 %3x%4 in %5x%6)")
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height())
            .arg(view.width())
            .arg(view.height());
    };
    if (frame.left() < view.left() || frame.top() < view.top())
        return QStringLiteral("title bar cut off") + where();
    if (frame.right() > view.right() &&
        ((justOpened && frame.width() <= view.width()) || !area.horizontalScrollBar()->isVisible()))
        return QStringLiteral("right side out of reach") + where();
    if (frame.bottom() > view.bottom() &&
        ((justOpened && frame.height() <= view.height()) || !area.verticalScrollBar()->isVisible()))
        return QStringLiteral("bottom out of reach") + where();
    return {};
}

} // namespace

TEST_F(MainFixture, ScreenWindowsOpenInsideTheWorkArea)
{
    auto form = Make();
    // Room for the tool bar with its English captions above the work area.
    form->resize(900, 680);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto* area = form->findChild<QMdiArea*>(QStringLiteral("mdiArea"));
    ASSERT_TRUE(area);

    const std::vector<ScreenSize> sizes = {{128, 32, 3}, {128, 32, 3}, {64, 16, 1}, {96, 48, 3},
                                           {128, 32, 3}, {128, 64, 2}, {512, 64, 3}, {128, 32, 3}};
    std::vector<QString> paths;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        NkqFile doc;
        doc.type = 11;
        doc.width = sizes[i].width;
        doc.height = sizes[i].height;
        doc.preview = sizes[i].zoom;
        QDir().mkpath(Paths().projDir);
        paths.push_back(Paths().projDir + QStringLiteral("s%1.kq3").arg(i));
        ASSERT_TRUE(doc.SaveToFile(paths.back()));
    }

    const auto open = [&](const QString& path) {
        NFile* file = form->Control().OpenFile(path);
        QCoreApplication::processEvents();
        QMdiSubWindow* sub = SubWindowOf(file);
        EXPECT_TRUE(sub) << path.toStdString();
        if (sub) {
            EXPECT_EQ(Unreachable(*area, *sub, true).toStdString(), "") << path.toStdString();
        }
        return sub;
    };
    QSet<QPoint> corners;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        QMdiSubWindow* sub = open(paths[i]);
        if (sub && sub->width() <= area->viewport()->width() && sub->height() <= area->viewport()->height())
            corners.insert(sub->pos());
    }
    // Cascaded: no window hides another's title bar.
    EXPECT_EQ(corners.size(), qsizetype(sizes.size() - 1));
    // Every window stays reachable, the large one included.
    for (int i = 0; i < form->Control().GetFileCount(); ++i)
        if (QMdiSubWindow* sub = SubWindowOf(form->Control().GetFile(i))) {
            EXPECT_EQ(Unreachable(*area, *sub, false).toStdString(), "") << i;
        }

    // Closed and opened again, a window comes back inside the area.
    form->Control().CloseFile(0);
    form->Control().CloseFile(form->Control().GetFileCount() - 2);
    open(paths[0]);
    open(paths[6]);

    // Zoomed in beyond the area, a window makes it scroll.
    NFile* last = form->Control().GetFile(form->Control().GetFileCount() - 1);
    ASSERT_TRUE(last && last->window);
    last->window->zoomOutClick();
    last->window->zoomInClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(Unreachable(*area, *SubWindowOf(last), true).toStdString(), "");
}
