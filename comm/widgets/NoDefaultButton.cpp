#include "comm/widgets/NoDefaultButton.h"

#include "ui/ButtonKeys.h"

#include <QDialog>
#include <QEvent>
#include <QPushButton>

namespace commui {
namespace {

void ClearDefaults(QDialog& dialog)
{
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

// Runs before QDialog picks its default button: a show event reaches the
// window before QDialog::setVisible looks for an automatic default.
class ShowWatcher : public QObject {
public:
    explicit ShowWatcher(QDialog& dialog) : QObject(&dialog), dialog_(dialog) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &dialog_ && event->type() == QEvent::Show)
            ClearDefaults(dialog_);
        return false;
    }

private:
    QDialog& dialog_;
};

} // namespace

void NoDefaultButton(QDialog& dialog)
{
    ClearDefaults(dialog);
    dialog.installEventFilter(new ShowWatcher(dialog));
    ui::EnterPressesFocusedButton(dialog);
}

} // namespace commui
