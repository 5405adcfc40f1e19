/*
 * Builds the access-code prompt and decides whether a guarded command may go on. The user types up
 * to eight ASCII digits. OK, Return or Enter checks them with IsAccessCode: a match accepts the
 * dialog, and a mismatch shows the language's error text in red, which the next edit clears.
 * PasswordGranted skips the prompt entirely while the setting is off and otherwise runs it
 * modally.
 */
#include "editor/app/TNPasswordForm.h"

#include "editor/app/MessageBoxTitle.h"

#include "document/NLanguage.h"
#include "ui/DigitFields.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TNPasswordForm::TNPasswordForm(const NLanguage& language, QWidget* owner) : QDialog(owner), language_(language)
{
    setObjectName(QStringLiteral("NPasswordForm"));
    setWindowTitle(language.GetParam(QStringLiteral("PasswordAuthentication")));

    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto* label = new QLabel(language.GetParam(QStringLiteral("Password")), this);
    pwEdit = new QLineEdit(this);
    pwEdit->setObjectName(QStringLiteral("pwEdit"));
    pwEdit->setEchoMode(QLineEdit::Password);
    // Eight characters is enough for the codes. The validator rejects any other digit characters,
    // which could never match the ASCII comparison.
    pwEdit->setMaxLength(8);
    // The codes are digits; a Persian or an Arabic keyboard types its own.
    pwEdit->setValidator(new ui::AsciiDigitsValidator(pwEdit));
    label->setBuddy(pwEdit);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: red;"));
    btnOK = new QPushButton(language.GetParam(QStringLiteral("OK")), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Neither button is a default button, so Enter is not taken by one. keyPressEvent sends Return
    // and Enter to btnOKClick instead, even when Cancel has the focus.
    btnOK->setAutoDefault(false);
    btnCtl = new QPushButton(language.GetParam(QStringLiteral("Cancel")), this);
    btnCtl->setObjectName(QStringLiteral("btnCtl"));
    btnCtl->setAutoDefault(false);

    auto* edit = new QHBoxLayout;
    edit->addWidget(picture);
    edit->addWidget(label);
    edit->addWidget(pwEdit, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCtl);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(edit);
    layout->addWidget(Label1);
    layout->addLayout(buttons);

    KeepTitleRoom(*this);

    connect(btnOK, &QPushButton::clicked, this, &TNPasswordForm::btnOKClick);
    connect(btnCtl, &QPushButton::clicked, this, &QDialog::reject);
    // With Label1 as the context object, the connection ends when the label is destroyed. The
    // error text disappears as soon as the user edits the code.
    connect(pwEdit, &QLineEdit::textChanged, Label1, [this] { Label1->clear(); });
}

bool TNPasswordForm::IsAccessCode(const QString& text)
{
    // The whole text must equal a code exactly, with no trimming, so extra leading digits or zeros
    // fail.
    return text == QLatin1String("582") || text == QLatin1String("40716");
}

void TNPasswordForm::btnOKClick()
{
    // A wrong code leaves the dialog open and keeps what was typed, so the user can correct it.
    if (IsAccessCode(pwEdit->text()))
        accept();
    else
        Label1->setText(language_.GetParam(QStringLiteral("PasswordError")));
}

void TNPasswordForm::keyPressEvent(QKeyEvent* event)
{
    // Both the main Return key and the keypad Enter key check the code. Returning here keeps
    // QDialog from handling Enter itself. Every other key, Esc included, goes to QDialog, which
    // rejects on Esc.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnOKClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool PasswordGranted(bool usePassword, const NLanguage& language, QWidget* owner)
{
    if (!usePassword)
        return true;
    // The prompt lives on the stack and is destroyed on return. Cancel, Esc and the window's close
    // button all end in Rejected, so each of them yields false.
    TNPasswordForm prompt(language, owner);
    return prompt.exec() == QDialog::Accepted;
}
