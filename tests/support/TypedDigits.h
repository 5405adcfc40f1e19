// Digits as Persian and Arabic keyboards type them, and what every number
// field of the program must make of them: one table for all the fields.
#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace testsupport {

struct TypedDigits {
    const char* name;
    const char16_t* typed;
    const char* shown; // the field's text afterwards
};

inline constexpr TypedDigits kTypedDigits[] = {
    {"ASCII", u"128", "128"},
    {"Persian", u"\u06F1\u06F2\u06F8", "128"},
    {"Arabic-Indic", u"\u0661\u0662\u0668", "128"},
    {"mixed", u"1\u06F2\u0668\u06F0", "1280"},
    {"a letter refused", u"\u06F1a\u06F2", "12"},
    {"the Arabic decimal separator refused", u"\u06F1\u066B\u06F5", "15"},
    {"a minus sign refused", u"-\u06F5", "5"},
    {"other scripts' digits refused", u"\u0967\uFF12", ""},
};

// Types `text` into `w` key by key as a keyboard sends it (QTest::keyClicks
// types only Latin-1).
inline void TypeKeys(QWidget* w, const QString& text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(w, &press);
    }
}

// Types each case of the table into `field`, emptied first, and checks what
// the field then shows, and that it counts as typed by the user (modified),
// as whatever reads the field on confirmation may ask.
inline void ExpectTypedDigitsShown(QLineEdit* field)
{
    SCOPED_TRACE(field->objectName().toStdString());
    for (const TypedDigits& c : kTypedDigits) {
        SCOPED_TRACE(c.name);
        field->clear();
        field->setModified(false);
        TypeKeys(field, QString::fromUtf16(c.typed));
        EXPECT_EQ(field->text().toStdString(), c.shown);
        EXPECT_EQ(field->isModified(), *c.shown != 0) << "what was typed counts as typed";
    }
    // Ctrl+Z takes back digits typed on any keyboard, and the field is then
    // still modified by the digits typed before.
    for (const char16_t* typed : {u"12", u"1\u06F2", u"\u0661\u06F2"}) {
        SCOPED_TRACE(QString::fromUtf16(typed).toStdString());
        field->setText(QStringLiteral("7"));
        field->end(false);
        TypeKeys(field, QString::fromUtf16(typed));
        ASSERT_EQ(field->text().toStdString(), "712");
        QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::sendEvent(field, &undo);
        EXPECT_EQ(field->text().toStdString(), "7") << "the typed digits taken back";
    }
}

} // namespace testsupport
