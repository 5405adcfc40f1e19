/*
 * Makes Enter press whichever push button of a window has the focus. A single helper object, made
 * once per window and owned by it, filters events of the window and of each of its buttons. A key
 * press that IsEnter accepts on an enabled, focused button clicks that button and is consumed;
 * every other event passes on. Each Show of the window installs the filter again, on the buttons
 * found at that moment.
 */
#include "ui/ButtonKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace ui {
namespace {

bool IsEnter(const QKeyEvent& key)
{
    // The keypad's Enter carries KeypadModifier, so masking it lets that key count, while Shift or
    // Ctrl with Enter still do not.
    const auto modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

class EnterPresses : public QObject {
public:
    explicit EnterPresses(QWidget& window) : QObject(&window), window_(window)
    {
        setObjectName(QLatin1String(kName));
        Watch();
    }

    static constexpr const char* kName = "EnterPressesFocusedButton";

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_) {
            if (event->type() == QEvent::Show)
                Watch();
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !button->isEnabled() || !button->hasFocus() || !IsEnter(*static_cast<QKeyEvent*>(event)))
            return false;
        button->click();
        return true;
    }

private:
    void Watch()
    {
        window_.installEventFilter(this);
        // Qt keeps one entry per filter and object: watching again is harmless.
        for (QPushButton* b : window_.findChildren<QPushButton*>())
            b->installEventFilter(this);
    }

    QWidget& window_;
};

} // namespace

void EnterPressesFocusedButton(QWidget& window)
{
    // Once per window (the helper has no meta-object of its own: found by name).
    if (!window.findChild<QObject*>(QLatin1String(EnterPresses::kName), Qt::FindDirectChildrenOnly))
        new EnterPresses(window);
}

} // namespace ui
