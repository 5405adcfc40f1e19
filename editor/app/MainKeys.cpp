#include "editor/app/MainKeys.h"

#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTreeView>

const CommandKey kCommandKeys[] = {
    {"addProg", Qt::CTRL | Qt::Key_1},  {"addText", Qt::CTRL | Qt::Key_2},  {"addHypertext", Qt::CTRL | Qt::Key_3},
    {"addTime", Qt::CTRL | Qt::Key_4},  {"addClock", Qt::CTRL | Qt::Key_5}, {"addCount", Qt::CTRL | Qt::Key_6},
    {"addTemp", Qt::CTRL | Qt::Key_7},  {"preveiwBtn", Qt::CTRL | Qt::Key_P}, {"oSendProj", Qt::Key_F9},
    {"adjustTime", Qt::CTRL | Qt::Key_T},
    // In the pop-up menus, shown beside their items (active while it is open).
    {"ppDelete", Qt::Key_Delete}, {"prDelete", Qt::Key_Delete}, {"pfRename", Qt::Key_F2},
    {"ppRename", Qt::Key_F2},     {"prRename", Qt::Key_F2},
};
const int kCommandKeyCount = int(std::size(kCommandKeys));

namespace {

bool Takes(QWidget* w)
{
    return w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

// The first control of `root` in its Tab chain.
QWidget* FirstControl(QWidget* root)
{
    if (!root || !root->isVisible())
        return nullptr;
    if (Takes(root))
        return root;
    for (QWidget* w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain())
        if (root->isAncestorOf(w) && Takes(w))
            return w;
    return nullptr;
}

} // namespace

MainKeys::MainKeys(QMainWindow& window, Panes panes) : QObject(&window), window_(window), panes_(std::move(panes))
{
    const auto shortcut = [&](const QKeySequence& key, QWidget* parent, Qt::ShortcutContext context, auto slot) {
        auto* s = new QShortcut(key, parent);
        s->setContext(context);
        connect(s, &QShortcut::activated, this, slot);
    };
    // Ctrl+Tab walks the panes; F6 belongs to the communication settings.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), &window, Qt::WindowShortcut, [this] { FocusPane(1); });
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), &window, Qt::WindowShortcut, [this] { FocusPane(-1); });
    shortcut(QKeySequence(Qt::Key_F10), &window, Qt::WindowShortcut, [this] {
        const QList<QAction*> menus = window_.menuBar()->actions();
        if (!menus.isEmpty())
            window_.menuBar()->setActiveAction(menus.first());
    });
    // F2 renames the selected node from the tree and from the screen window.
    for (QWidget* w : {static_cast<QWidget*>(panes_.tree), static_cast<QWidget*>(panes_.screens)})
        shortcut(QKeySequence(Qt::Key_F2), w, Qt::WidgetWithChildrenShortcut, [this] {
            if (panes_.rename)
                panes_.rename();
        });
    // Shift+F10 asks for the same menu as the Menu key.
    shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), panes_.tree, Qt::WidgetShortcut, [this] { ShowTreeMenu(); });
    panes_.tree->installEventFilter(this);
}

QWidget* MainKeys::PaneRoot(int pane) const
{
    switch (pane) {
    case 0: return panes_.tree;
    case 1: {
        QMdiSubWindow* sub = panes_.screens->activeSubWindow();
        if (!sub && !panes_.screens->subWindowList().isEmpty())
            sub = panes_.screens->subWindowList().first();
        return sub ? sub->widget() : nullptr;
    }
    case 2: return panes_.frame ? panes_.frame() : nullptr;
    default: return nullptr;
    }
}

int MainKeys::FocusedPane() const
{
    QWidget* focus = window_.focusWidget();
    if (!focus)
        return -1;
    for (int pane = 0; pane < 3; ++pane)
        if (QWidget* root = PaneRoot(pane); root && (root == focus || root->isAncestorOf(focus)))
            return pane;
    if (panes_.screens->isAncestorOf(focus))
        return 1;
    return -1;
}

void MainKeys::FocusPane(int step)
{
    const int from = FocusedPane();
    for (int i = 1; i <= 3; ++i) {
        const int pane = from < 0 ? (step > 0 ? i - 1 : 3 - i) : ((from + step * i) % 3 + 3) % 3;
        QWidget* target = FirstControl(PaneRoot(pane));
        if (!target)
            continue;
        if (pane == 1)
            if (auto* sub = qobject_cast<QMdiSubWindow*>(PaneRoot(1)->parentWidget()))
                panes_.screens->setActiveSubWindow(sub);
        target->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return;
    }
}

void MainKeys::ShowTreeMenu()
{
    const QModelIndex index = panes_.tree->currentIndex();
    QMenu* menu = index.isValid() && panes_.treeMenu ? panes_.treeMenu() : nullptr;
    if (!menu)
        return;
    const QRect r = panes_.tree->visualRect(index);
    menu->popup(panes_.tree->viewport()->mapToGlobal(r.isValid() ? r.center() : QPoint()));
}

bool MainKeys::eventFilter(QObject* watched, QEvent* event)
{
    // The Menu key (or Shift+F10) opens the pop-up menu of the current node
    // beside it; the mouse opens it where it was clicked (the window's own
    // handler).
    if (watched == panes_.tree && event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        ShowTreeMenu();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
