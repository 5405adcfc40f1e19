/*
 * Asks for the rows, columns, border width and colour, and an optional fixed cell width for a new
 * table. On OK it inserts the table at the editor's cursor through InsertTable and then accepts.
 * InsertTable clamps every field to its limits and keeps the new table within the cell budget left
 * in the document and the allowed nesting depth. When it refuses or shortens the table, it tells
 * the user through Report. OK closes the dialog whether or not a table went in.
 */
#include "frames/table/TNTableForm.h"

#include "display/richtext/Nesting.h"
#include "display/richtext/RichContent.h"

#include "frames/richtext/RichPictures.h"
#include "ui/DigitFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextTable>

#include <algorithm>

namespace {

QLineEdit* NumberField(QWidget* parent, const char* name, const char* text)
{
    auto* e = new QLineEdit(QString::fromLatin1(text), parent);
    e->setObjectName(QLatin1String(name));
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Bounded clamps the text again when it is read, whatever the field holds.
    e->setValidator(new ui::IntValidator(0, 99999, e));
    return e;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Text that is empty or not a number reads as 0 and so becomes low: an empty row field gives 1
// row.
int Bounded(const QLineEdit* e, int low, int high) { return std::clamp(e->text().toInt(), low, high); }

}  // namespace

TNTableForm::TNTableForm(QWidget* owner, QTextEdit* editor, const richtools::Texts& t)
    : QDialog(owner), editor_(editor), texts_(t)
{
    setObjectName(QStringLiteral("TNTableForm"));
    setWindowTitle(t.GetParam(QStringLiteral("NewTable")));
    auto* grid = new QGridLayout(this);
    tableRow = NumberField(this, "tableRow", "2");
    tableColumn = NumberField(this, "tableColumn", "2");
    tableBorder = NumberField(this, "tableBorder", "1");
    tableColor = new QComboBox(this);
    tableColor->setObjectName(QStringLiteral("tableColor"));
    richtools::FillColorList(*tableColor, 3, t, 0);
    tableUseFixedWidth = new QCheckBox(t.GetParam(QStringLiteral("FixedCellsWidth")), this);
    tableUseFixedWidth->setObjectName(QStringLiteral("tableUseFixedWidth"));
    // Fixed width starts on; the toggled connection below enables the width field only while it is
    // checked.
    tableUseFixedWidth->setChecked(true);
    tableCellWidth = NumberField(this, "tableCellWidth", "100");
    tableColorLabel = Label(this, "tableColorLabel", t.GetParam(QStringLiteral("Color")));

    grid->addWidget(Label(this, "tableRowLabel", t.GetParam(QStringLiteral("Row"))), 0, 0);
    grid->addWidget(tableRow, 0, 1);
    grid->addWidget(Label(this, "tableColumnLabel", t.GetParam(QStringLiteral("Column"))), 0, 2);
    grid->addWidget(tableColumn, 0, 3);
    grid->addWidget(Label(this, "tableBorderLabel", t.GetParam(QStringLiteral("Border"))), 1, 0);
    grid->addWidget(tableBorder, 1, 1);
    grid->addWidget(tableColorLabel, 1, 2);
    grid->addWidget(tableColor, 1, 3);
    grid->addWidget(tableUseFixedWidth, 2, 0, 1, 2);
    grid->addWidget(tableCellWidth, 2, 2, 1, 2);

    btnOk = new QPushButton(t.GetParam(QStringLiteral("OK")), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(t.GetParam(QStringLiteral("Cancel")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 3, 0, 1, 4);
    // Fixed, but never smaller than its texts in the interface language.
    setFixedSize(sizeHint().expandedTo(QSize(331, 160)));

    connect(tableUseFixedWidth, &QCheckBox::toggled, tableCellWidth, &QWidget::setEnabled);
    connect(btnOk, &QPushButton::clicked, this, [this] {
        InsertTable();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TNTableForm::Report(const QString& text)
{
    QMessageBox::information(this, QString(), text);
}

QTextTable* TNTableForm::InsertTable()
{
    // With no editor nothing happens and no message is shown.
    if (!editor_)
        return nullptr;
    // A table has at least one row and one column.
    // All tables of a content share one cell budget: a table beyond what is
    // left of it would not open again, so it gets fewer rows.
    const int room = richtext::kMaxCells - richtext::CellCount(*editor_->document());
    // A content already at kMaxCells has no room even for a 1×1 table.
    if (room < 1) {
        Report(texts_.GetParam(QStringLiteral("TableNoRoom")).arg(richtext::kMaxCells));
        return nullptr;
    }
    // Tables nest as deep as a content may hold them, and no deeper.
    if (const int around = richtext::TablesAround(editor_->textCursor()); !richtext::TableFits(around)) {
        Report(texts_.GetParam(QStringLiteral("TableTooDeep")).arg(around));
        return nullptr;
    }
    // Rows and columns are first clamped to the form's own limits, then to the room left.
    const int askedCols = Bounded(tableColumn, 1, kMaxColumns);
    const int askedRows = Bounded(tableRow, 1, kMaxRows);
    // Since cols is at most room, room / cols is at least 1, so the table keeps at least one row.
    // Example: with room 10 and 4 rows × 5 columns asked, cols stays 5 and rows becomes min(4, 2)
    // = 2, and the shortening is reported.
    const int cols = std::min(askedCols, room);
    const int rows = std::min(askedRows, room / cols);
    // The table still goes in after this message.
    if (rows != askedRows || cols != askedCols)
        Report(texts_.GetParam(QStringLiteral("TableShortened"))
                   .arg(rows)
                   .arg(cols)
                   .arg(askedRows)
                   .arg(askedCols)
                   .arg(richtext::kMaxCells));
    const int border = Bounded(tableBorder, 0, kMaxBorder);
    QTextTableFormat f;
    f.setBorder(border);
    f.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    // An empty colour list (index -1) falls back to red.
    f.setBorderBrush(QBrush(tableColor->currentIndex() >= 0 ? tableColor->currentData().value<QColor>()
                                                            : QColor(255, 0, 0)));
    // Neighbouring cell borders lie on one another.
    f.setCellSpacing(-border);
    f.setCellPadding(0);
    // Without a fixed width the columns get no width constraints.
    if (tableUseFixedWidth->isChecked()) {
        const int width = Bounded(tableCellWidth, 0, kMaxCellWidth);
        // One fixed length per column, all with the same width.
        f.setColumnWidthConstraints(QList<QTextLength>(cols, QTextLength(QTextLength::FixedLength, width)));
    }
    QTextCursor cursor = editor_->textCursor();
    // Cells start in the format the editor is typing in; a cell without one
    // would show in the editor's default colour but light in the renderer's.
    const QTextCharFormat typing = richtools::TypingFormat(*editor_);
    // One edit block, so the insertion and the cell formats undo in one step.
    cursor.beginEditBlock();
    QTextTable* table = cursor.insertTable(rows, cols, f);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Each cell's first block gets the typing format, so text typed there starts in it.
            QTextCursor cell = table->cellAt(r, c).firstCursorPosition();
            cell.setBlockCharFormat(typing);
        }
    }
    cursor.endEditBlock();
    // insertTable leaves the cursor at the start of the first cell; handing it to the editor puts
    // typing there.
    editor_->setTextCursor(cursor);
    editor_->setCurrentCharFormat(typing);
    return table;
}
