// Date and time fields driven as a user drives them, and an interface that
// reads right to left for the length of a test.
#pragma once

#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>

namespace testsupport {

// A click on the section the user sees at the field's left end, then Up.
inline void StepLeftSection(QDateTimeEdit& field)
{
    auto* edit = field.findChild<QLineEdit*>();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    QTest::keyClick(&field, Qt::Key_Up);
}

// One click into the section `index` (0: the first in the format's order) of
// a field of numbers, then `digits` typed, as a user fills the field in.
inline void ClickSectionAndType(QDateTimeEdit& field, int index, const QString& digits)
{
    auto* edit = field.findChild<QLineEdit*>();
    const QString text = edit->text();
    int start = 0;
    for (int i = 0; i < index; ++i) {
        while (start < text.size() && text[start].isDigit())
            ++start;
        while (start < text.size() && !text[start].isDigit())
            ++start;
    }
    const QFontMetrics metrics(edit->font());
    const int x = edit->contentsRect().left() + edit->textMargins().left() + 2 +
                  metrics.horizontalAdvance(text.left(start)) + metrics.horizontalAdvance(text.mid(start, 1)) / 2 + 1;
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
    QTest::keyClicks(&field, digits);
}

// The text a field shows for its value when its sections read in the order
// of `format`.
inline QString InFormatOrder(const QDateTimeEdit& field, const QString& format)
{
    return field.dateTime().toString(format);
}

// The whole interface mirrored, as a right-to-left language sets it.
class RightToLeftInterface {
public:
    RightToLeftInterface() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }
    ~RightToLeftInterface() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
    RightToLeftInterface(const RightToLeftInterface&) = delete;
    RightToLeftInterface& operator=(const RightToLeftInterface&) = delete;
};

}  // namespace testsupport
