// Small controls and combo-box helpers shared by the parameter frames.
#pragma once

#include <QColor>
#include <QLineEdit>
#include <QString>

class QComboBox;
class QGroupBox;

namespace frames {

// A right-aligned edit that takes digits only, at most `maxChars` of them,
// starting as "0". Persian and Arabic-Indic digits are taken as the ASCII
// digits they stand for.
class NumberEdit : public QLineEdit {
public:
    NumberEdit(int maxChars, QWidget* parent = nullptr);
    // The value shown; 0 for an empty edit.
    int Value() const;
    void SetValue(int v);
    // Never narrower than its longest number: a layout short of room does
    // not cut digits off.
    QSize minimumSizeHint() const override;
};

// Appends an entry with a colour swatch; the entry's data is its index.
void AddSwatch(QComboBox& combo, const QString& text, QColor colour);
// Selects the entry whose item data is `id` (none when no entry has it).
// Returns the index selected or -1.
// A list whose entries change with the language: the box keeps the width of
// its widest entry, and layouts do not squeeze it below that; the list it
// drops down shows every entry whole.
void FitEntries(QComboBox& combo);
int SelectById(QComboBox& combo, int id);
// The item data of the selected entry; `fallback` when nothing is selected.
int SelectedId(const QComboBox& combo, int fallback = 0);
// Selects entry `index` when it exists, otherwise nothing.
void SelectIndex(QComboBox& combo, int index);

// A captioned panel.
QGroupBox* CaptionedPanel(const char* objectName, QWidget* parent);

}  // namespace frames
