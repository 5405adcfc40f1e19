#include "ui/DigitFields.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace ui {

namespace {

bool HasForeignDigits(const QString& text)
{
    QString ascii = text;
    ToAsciiDigits(ascii);
    return ascii != text;
}

// Turns the digits of keys typed into the field into ASCII before the field
// takes them, so that the field's text needs no rewrite: Qt takes a text its
// validator rewrote as set anew, clearing the field's undo steps and its
// modified flag.
class TypedDigitsToAscii : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!HasForeignDigits(key->text()))
                return false;
            QString text = key->text();
            ToAsciiDigits(text);
            QKeyEvent ascii(QEvent::KeyPress, key->key(), key->modifiers(), key->nativeScanCode(),
                            key->nativeVirtualKey(), key->nativeModifiers(), text, key->isAutoRepeat(),
                            std::uint16_t(key->count()));
            QCoreApplication::sendEvent(watched, &ascii);
            event->setAccepted(ascii.isAccepted());
            return true;
        }
        if (event->type() == QEvent::InputMethod) {
            const auto* input = static_cast<QInputMethodEvent*>(event);
            if (!HasForeignDigits(input->commitString()))
                return false;
            QString text = input->commitString();
            ToAsciiDigits(text);
            QInputMethodEvent ascii(input->preeditString(), input->attributes());
            ascii.setCommitString(text, input->replacementStart(), input->replacementLength());
            QCoreApplication::sendEvent(watched, &ascii);
            return true;
        }
        return false;
    }
};

// Digits the user types reach `field` in ASCII. Pasted or dropped digits are
// still turned into ASCII by the validator; that text is then marked
// modified, as the user put it there (a text set by the program emits no
// textEdited and leaves the flag as the program set it).
void TakeTypedDigits(QLineEdit* field)
{
    field->installEventFilter(new TypedDigitsToAscii(field));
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

DigitsValidator::DigitsValidator(QLineEdit* field) : QValidator(field) { TakeTypedDigits(field); }

IntValidator::IntValidator(int bottom, int top, QLineEdit* field) : QIntValidator(bottom, top, field)
{
    TakeTypedDigits(field);
}

AsciiDigitsValidator::AsciiDigitsValidator(QLineEdit* field) : QValidator(field) { TakeTypedDigits(field); }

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

DigitSpinBox::DigitSpinBox(QWidget* parent) : QSpinBox(parent)
{
    // Keys reach the spin box, which hands them to its edit directly (past
    // the edit's filters), or the edit itself when it has the focus.
    installEventFilter(new TypedDigitsToAscii(this));
    TakeTypedDigits(lineEdit());
}

QValidator::State DigitSpinBox::validate(QString& input, int& pos) const
{
    ToAsciiDigits(input);
    return QSpinBox::validate(input, pos);
}

}  // namespace ui
