#include "ui/DigitFields.h"

#include <QLineEdit>

namespace ui {

namespace {

// What the user types or pastes into `field` leaves it modified, also when
// the validator rewrote the text (which resets the flag); a text set by the
// program emits no textEdited and leaves the flag as the program set it.
void KeepTypedTextModified(QLineEdit* field)
{
    QObject::connect(field, &QLineEdit::textEdited, field, [field] { field->setModified(true); });
}

}  // namespace

void ToAsciiDigits(QString& text)
{
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(char16_t(u'0' + (u - 0x06F0)));
        else if (u >= 0x0660 && u <= 0x0669)
            c = QChar(char16_t(u'0' + (u - 0x0660)));
    }
}

DigitsValidator::DigitsValidator(QLineEdit* field) : QValidator(field) { KeepTypedTextModified(field); }

IntValidator::IntValidator(int bottom, int top, QLineEdit* field) : QIntValidator(bottom, top, field)
{
    KeepTypedTextModified(field);
}

AsciiDigitsValidator::AsciiDigitsValidator(QLineEdit* field) : QValidator(field) { KeepTypedTextModified(field); }

QValidator::State DigitsValidator::validate(QString& input, int&) const
{
    ToAsciiDigits(input);
    for (const QChar c : input)
        if (c < u'0' || c > u'9')
            return Invalid;
    return Acceptable;
}

QValidator::State IntValidator::validate(QString& input, int& pos) const
{
    ToAsciiDigits(input);
    return QIntValidator::validate(input, pos);
}

QValidator::State AsciiDigitsValidator::validate(QString& input, int&) const
{
    ToAsciiDigits(input);
    return Acceptable;
}

QValidator::State DigitSpinBox::validate(QString& input, int& pos) const
{
    ToAsciiDigits(input);
    return QSpinBox::validate(input, pos);
}

}  // namespace ui
