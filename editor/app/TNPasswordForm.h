// The access-code prompt asked before guarded commands while the password
// setting is on. The caller shows it modally and acts only on Accepted.
#pragma once

#include <QDialog>

class NLanguage;
class QLabel;
class QLineEdit;
class QPushButton;

class TNPasswordForm : public QDialog {
    Q_OBJECT
public:
    TNPasswordForm(const NLanguage& language, QWidget* owner);

    // The two codes that open the lock, compared as whole texts.
    static bool IsAccessCode(const QString& text);

    QLineEdit* pwEdit = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCtl = nullptr;

    void btnOKClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    const NLanguage& language_;
};

// Asks for the access code when `usePassword` is set; true when the command
// may go on.
bool PasswordGranted(bool usePassword, const NLanguage& language, QWidget* owner);
