// The main window's keyboard: the panes that Ctrl+Tab walks (tree, screen
// window, parameter frame), F10 for the menu bar, the tree's own keys
// (F2 rename, Menu key). The commands' own shortcuts are in the command
// table (MainCommands.cpp).
#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class QMainWindow;
class QMdiArea;
class QMenu;
class QTreeView;
class QWidget;

class MainKeys : public QObject {
public:
    struct Panes {
        QTreeView* tree = nullptr;
        QMdiArea* screens = nullptr;
        // The parameter frame currently shown (or the empty one).
        std::function<QWidget*()> frame;
        // The pop-up menu for the tree's current node (null: none).
        std::function<QMenu*()> treeMenu;
        std::function<void()> rename;
    };

    MainKeys(QMainWindow& window, Panes panes);

    // Moves the focus to the next (step 1) or previous (step -1) pane that
    // can take it; the tree when the focus is in none of them.
    void FocusPane(int step);
    // The pane holding the focus: 0 tree, 1 screen window, 2 frame, -1 none.
    int FocusedPane() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* PaneRoot(int pane) const;
    // The pop-up menu of the tree's current node, beside the node.
    void ShowTreeMenu();
    // F10: the first menu of the menu bar open, the bar taking the keys until
    // it is left (Esc, a command run, a click, another key).
    void OpenMenuBar();
    // Stops handing keys to the bar, its highlight taken away or left as it is.
    void LeaveMenuBar(bool unhighlight = true);
    // A key pressed while the bar has the keys and no menu is open; true when
    // the bar took it.
    bool MenuBarKey(QKeyEvent& key);

    QMainWindow& window_;
    Panes panes_;
    bool menuBarKeys_ = false;
};
