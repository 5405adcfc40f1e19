#include "NoDefaultButton.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace commui {
namespace {

bool IsEnter(const QKeyEvent& key)
{
    const auto modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

// Enter on a focused button presses it, as Space does. A button that is
// not a default button would otherwise pass Enter on to the window.
class EnterPresses : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !button->isEnabled() || !button->hasFocus() || !IsEnter(*static_cast<QKeyEvent*>(event)))
            return false;
        button->click();
        return true;
    }
};

void ClearDefaults(QDialog& dialog, EnterPresses& enter)
{
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->installEventFilter(&enter);  // installed once: Qt drops a repeat
    }
}

// Runs before QDialog picks its default button: a show event reaches the
// window before QDialog::setVisible looks for an automatic default.
class ShowWatcher : public QObject {
public:
    explicit ShowWatcher(QDialog& dialog) : QObject(&dialog), dialog_(dialog), enter_(new EnterPresses(this)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &dialog_ && event->type() == QEvent::Show)
            ClearDefaults(dialog_, *enter_);
        return false;
    }

    EnterPresses& Enter() { return *enter_; }

private:
    QDialog& dialog_;
    EnterPresses* enter_;
};

} // namespace

void NoDefaultButton(QDialog& dialog)
{
    auto* watcher = new ShowWatcher(dialog);
    ClearDefaults(dialog, watcher->Enter());
    dialog.installEventFilter(watcher);
}

} // namespace commui
