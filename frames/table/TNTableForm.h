// The insert-table dialog: rows, columns, border width and colour, and an
// optional fixed cell width; OK inserts the table at the caret of the editor
// that opened it.
#pragma once

#include "frames/richtext/RichColors.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QTextTable;

class TNTableForm : public QDialog {
public:
    TNTableForm(QWidget* owner, QTextEdit* editor, const richtools::Texts& texts);

    // Inserts the table the controls describe at the editor's caret and
    // returns it (null when there is no editor or no room). A table beyond
    // what is left of the content's cell budget gets fewer rows (or columns),
    // and the user is told so; with no room left, told that nothing was
    // inserted.
    QTextTable* InsertTable();

    QLineEdit* tableRow = nullptr;
    QLineEdit* tableColumn = nullptr;
    QLineEdit* tableBorder = nullptr;
    QComboBox* tableColor = nullptr;
    QCheckBox* tableUseFixedWidth = nullptr;
    QLineEdit* tableCellWidth = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* tableColorLabel = nullptr;

    // Limits that keep a table editable; the format's reader refuses more.
    static constexpr int kMaxRows = 1000;
    static constexpr int kMaxColumns = 100;
    static constexpr int kMaxBorder = 100;
    static constexpr int kMaxCellWidth = 10000;

private:
    void Report(const QString& text);

    QTextEdit* editor_;
    richtools::Texts texts_;
};
