// What the page editor needs from the program: interface texts, the project
// directory, and the dialogs it opens. Tests replace the dialogs.
#pragma once

#include "frames/richtext/RichColors.h"

#include "display/render/LedColor.h"

#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

struct PageEditorEnv {
    richtools::Texts texts;
    QString projDir;
    // The size of the region the pages are shown in; empty when not known.
    QSize regionSize;
    // Which LEDs the region's screen lights for text; nothing when not known.
    std::optional<display::LedRule> ledRule;
    // File-open dialog: (parent, filter in "Text (*.ext)" form) -> path, empty
    // when cancelled. Unset: a QFileDialog in projDir.
    std::function<QString(QWidget* parent, const QString& filter)> chooseFile;
    // Input box: (parent, title, label, text shown first) -> the text, or
    // nothing when cancelled. Unset: a QInputDialog.
    std::function<std::optional<QString>(QWidget*, const QString&, const QString&, const QString&)> askText;
    // Yes/no question: (parent, text) -> true for OK. Unset: a message box.
    std::function<bool(QWidget* parent, const QString& text)> confirm;
    // The insert-table dialog (modal) on the editor. Unset: TNTableForm.
    std::function<void(QWidget* parent, class QTextEdit* editor)> newTable;
    // For a region's content edited here: how many more bytes that content
    // may take before its project is beyond what opens again. Unset: the
    // content is a page file, bound by the page file's limit.
    std::function<qint64()> projectRoom;
};
