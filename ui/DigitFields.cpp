#include "ui/DigitFields.h"

namespace ui {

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
