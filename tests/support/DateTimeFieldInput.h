// Date and time fields driven as a user drives them, and an interface that
// reads right to left for the length of a test.
#pragma once

#include <QDateTimeEdit>
#include <QGuiApplication>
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
