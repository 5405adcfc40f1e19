#include "editor/app/MainKeys.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTreeView>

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
    shortcut(QKeySequence(Qt::Key_F10), &window, Qt::WindowShortcut, [this] { OpenMenuBar(); });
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

void MainKeys::OpenMenuBar()
{
    QMenuBar* bar = window_.menuBar();
    const QList<QAction*> menus = bar->actions();
    if (menus.isEmpty())
        return;
    // The first menu opens; its menu takes the arrow keys and passes those
    // beyond its ends on to the bar. On an entry with no menu (About, a
    // command of its own) no menu is open, and the keys would go to the
    // control that has the focus, leaving the entry highlighted: until the
    // bar is left, this object hands them to the bar.
    bar->setActiveAction(menus.first());
    if (!menuBarKeys_) {
        menuBarKeys_ = true;
        qApp->installEventFilter(this);
    }
}

void MainKeys::LeaveMenuBar(bool unhighlight)
{
    if (!menuBarKeys_)
        return;
    menuBarKeys_ = false;
    qApp->removeEventFilter(this);
    if (unhighlight)
        window_.menuBar()->setActiveAction(nullptr);
}

bool MainKeys::MenuBarKey(QKeyEvent& key)
{
    QMenuBar* bar = window_.menuBar();
    QAction* entry = bar->activeAction();
    if (QApplication::activePopupWidget())
        return false;  // an open menu has the keys
    if (!entry || !QApplication::activeWindow() || QApplication::activeWindow() != &window_) {
        LeaveMenuBar();
        return false;
    }
    switch (key.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        // The bar moves on, opening the next entry's menu, if it has one.
        QCoreApplication::sendEvent(bar, &key);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (entry->menu()) {
            bar->setActiveAction(entry);
        } else {
            LeaveMenuBar();
            entry->trigger();
        }
        return true;
    case Qt::Key_Escape:
        LeaveMenuBar();
        return true;
    default:
        // Any other key leaves the bar and does what it does.
        LeaveMenuBar();
        return false;
    }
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
    if (menuBarKeys_) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (MenuBarKey(*static_cast<QKeyEvent*>(event)))
                return true;
            break;
        case QEvent::MouseButtonPress:
            // The mouse takes over: the bar and its menus answer the click.
            LeaveMenuBar(false);
            break;
        default:
            break;
        }
    }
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
