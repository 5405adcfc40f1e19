// Number and address fields that take the digits a Persian or Arabic
// keyboard types.
// Those keyboards type the Extended Arabic-Indic digits (U+06F0-U+06F9) or
// the Arabic-Indic digits (U+0660-U+0669); the fields turn them into ASCII
// digits as they come in, so a field's text, and every number read from it,
// is plain ASCII. Each validator belongs to the line edit it checks. Qt
// treats a text its validator rewrote as set anew, clearing the edit's undo
// steps and its modified flag; so typed digits are turned into ASCII before
// the edit takes them, and a pasted text the validator rewrites is marked
// modified again, as the user put it there.
#pragma once

#include <QIntValidator>
#include <QSpinBox>
#include <QString>
#include <QValidator>

class QLineEdit;

namespace ui {

// Turns every Persian and Arabic-Indic digit of `text` into its ASCII digit.
void ToAsciiDigits(QString& text);

// Decimal digits only, of any length (the field's maximum length bounds it).
class DigitsValidator : public QValidator {
public:
    explicit DigitsValidator(QLineEdit* field);
    State validate(QString& input, int& pos) const override;
};

// QIntValidator's range, after the digits are turned into ASCII.
class IntValidator : public QIntValidator {
public:
    IntValidator(int bottom, int top, QLineEdit* field);
    State validate(QString& input, int& pos) const override;
};

// Takes any text, with its digits turned into ASCII: for fields whose text is
// checked when it is used, such as an address.
class AsciiDigitsValidator : public QValidator {
public:
    explicit AsciiDigitsValidator(QLineEdit* field);
    State validate(QString& input, int& pos) const override;
};

// A spin box that takes digits as the line edits above do: typed digits
// reach its text in ASCII (so Ctrl+Z takes them back), pasted ones are turned
// into ASCII before its range is checked.
class DigitSpinBox : public QSpinBox {
public:
    explicit DigitSpinBox(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
};

}  // namespace ui
