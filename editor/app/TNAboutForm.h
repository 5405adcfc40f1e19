// The about box: the program's icon, title and notice.
#pragma once

#include <QDialog>

class NLanguage;

class TNAboutForm : public QDialog {
    Q_OBJECT
public:
    TNAboutForm(const NLanguage& language, QWidget* owner);

protected:
    void showEvent(QShowEvent* event) override;

private:
    const NLanguage& language_;
};
