// The main window's commands as one table (TMainForm::CommandTable): for each
// command its action name, caption, picture and shortcut, what it does, when
// it is enabled, where it sits (a menu, a tool bar or one of the tree's
// pop-up menus, in the order of the table) and the line of the README's
// keyboard table that names its key. The window makes its actions, menus,
// tool bars, captions and shortcuts from it; the README's table is checked
// against it.
#pragma once

#include <QKeyCombination>
#include <QStyle>

class TMainForm;

// Where a command sits; each place shows its commands in the table's order.
enum class CommandPlace {
    // The main menu.
    FileMenu,
    SettingMenu,
    OperateMenu,
    MenuBar, // an item of the menu bar itself
    // The tool bars.
    AddBar,
    SendBar,
    PreviewBar,
    // The tree's pop-up menus: of a screen, of a program (with its "add
    // region" sub-menu) and of a region.
    ScreenPopup,
    ProgramPopup,
    AddRegionPopup,
    RegionPopup,
};

// A command's picture: one of the style's standard ones or one of the
// program's own (MainImage).
struct CommandIcon {
    enum Kind { None, Standard, Image };
    Kind kind = None;
    int which = 0;
};
constexpr CommandIcon StandardIcon(QStyle::StandardPixmap pixmap) { return {CommandIcon::Standard, int(pixmap)}; }
constexpr CommandIcon ImageIcon(int index) { return {CommandIcon::Image, index}; }

// A line of the README's keyboard table. Commands naming the same text share
// the line, their keys listed in the table's order (each once); the lines
// follow the order of their first commands.
struct KeyRow {
    const char* text = nullptr; // what the keys do; null: the key is not listed
    bool range = false;         // the keys read "first ... last"
};

struct MainCommand {
    CommandPlace place;
    const char* name;              // the action's object name
    const char* text;              // the language key of its caption
    const char* textEnd = nullptr; // a fixed ending read left to right (".kqs")
    bool separated = false;        // a separator line before it in its menu
    CommandIcon icon = {};
    QKeyCombination key = {};      // Qt::Key_unknown: no shortcut
    // The key acts only where the focus is in the tree or the screen window.
    bool paneKey = false;
    int data = -1;                 // the action's data (a region type); -1: none
    void (*run)(TMainForm& form) = nullptr;
    // When it is enabled (its window is there); null: always.
    bool (*enabled)(const TMainForm& form) = nullptr;
    KeyRow keyRow = {};

    bool HasKey() const { return key.key() != Qt::Key_unknown; }
};
