// The README's table of the main window's keys is the command table's: a
// shortcut added, changed or dropped in the table and not in the README (or
// the other way round) fails here, with the table to paste.
#include "editor/app/MainCommands.h"
#include "editor/app/TMainForm.h"
#include "tests/support/SourceTree.h"

#include <QFile>
#include <QKeySequence>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

namespace {

// The keys the window, its menu bar and its tree handle themselves
// (MainKeys and Qt), listed before the commands' keys.
const char* const kWindowKeys[][2] = {
    {"Alt, F10", "open the menu bar (then the arrow keys, Enter, Esc)"},
    {"Alt+letter", "open that menu; in an open menu, the letter alone picks the item"},
    {"Ctrl+Tab, Ctrl+Shift+Tab", "next / previous pane: tree, screen window, parameter frame"},
    {"Tab, Shift+Tab", "next / previous control within the pane"},
    {"arrow keys", "in the tree: move between screens, programs and regions"},
    {"Menu key, Shift+F10", "in the tree: the pop-up menu of the selected node"},
};

constexpr char kTableHead[] = "| Key | In the main window |";

// A key as the README spells it: as it is printed on the keyboard.
QString KeyName(QKeyCombination key)
{
    const QString name = QKeySequence(key).toString(QKeySequence::PortableText);
    return name == QStringLiteral("Del") ? QStringLiteral("Delete") : name;
}

QString KeyboardTable(std::span<const MainCommand> commands)
{
    struct Row {
        QString text;
        bool range;
        QStringList keys;
    };
    std::vector<Row> rows;
    for (const MainCommand& c : commands) {
        if (!c.HasKey() || !c.keyRow.text)
            continue;
        const QString text = QString::fromUtf8(c.keyRow.text);
        auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.text == text; });
        if (row == rows.end())
            row = rows.insert(rows.end(), Row{text, c.keyRow.range, {}});
        if (const QString key = KeyName(c.key); !row->keys.contains(key))
            row->keys << key;
    }
    QString table = QLatin1String(kTableHead) + QStringLiteral("\n|---|---|\n");
    for (const auto& [keys, text] : kWindowKeys)
        table += QStringLiteral("| %1 | %2 |\n").arg(QLatin1String(keys), QString::fromUtf8(text));
    for (const Row& r : rows) {
        const QString keys =
            r.range ? r.keys.first() + QStringLiteral(" ... ") + r.keys.last() : r.keys.join(QStringLiteral(", "));
        table += QStringLiteral("| %1 | %2 |\n").arg(keys, r.text);
    }
    return table;
}

// The README's table: from its head to the first line that is not a row.
QString ReadmeKeyboardTable(QString* fault)
{
    QFile file(testsupport::SourcePath(QStringLiteral("README.md")));
    if (!file.open(QIODevice::ReadOnly)) {
        *fault = file.fileName() + QStringLiteral(": ") + file.errorString();
        return {};
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const qsizetype head = lines.indexOf(QLatin1String(kTableHead));
    if (head < 0) {
        *fault = file.fileName() + QStringLiteral(" has no line \"") + QLatin1String(kTableHead) + QLatin1Char('"');
        return {};
    }
    QString table;
    for (qsizetype i = head; i < lines.size() && lines[i].startsWith(QLatin1Char('|')); ++i)
        table += lines[i] + QLatin1Char('\n');
    return table;
}

} // namespace

TEST(ReadmeKeyboard, ListsEveryShortcutOfTheCommandTable)
{
    const std::span<const MainCommand> commands = TMainForm::CommandTable();
    QStringList unlisted;
    QSet<QString> names;
    QStringList twice;
    for (const MainCommand& c : commands) {
        if (c.HasKey() && !c.keyRow.text)
            unlisted << QLatin1String(c.name);
        if (names.contains(QLatin1String(c.name)))
            twice << QLatin1String(c.name);
        names.insert(QLatin1String(c.name));
    }
    EXPECT_TRUE(unlisted.isEmpty()) << "commands with a key and no line of the keyboard table: "
                                    << unlisted.join(QStringLiteral(", ")).toStdString();
    // An action is found by its name: a second entry would replace the first.
    EXPECT_TRUE(twice.isEmpty()) << "names used twice: " << twice.join(QStringLiteral(", ")).toStdString();

    QString fault;
    const QString readme = ReadmeKeyboardTable(&fault);
    ASSERT_TRUE(fault.isEmpty()) << fault.toStdString();
    const QString expected = KeyboardTable(commands);
    EXPECT_EQ(readme.toStdString(), expected.toStdString())
        << "README.md's keyboard table differs from the command table (editor/app/MainCommands.cpp). "
           "Paste this in place of the table under \"## Keyboard\":\n\n"
        << expected.toStdString();
}
