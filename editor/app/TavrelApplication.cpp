#include "editor/app/TavrelApplication.h"

#include "editor/app/MessageBoxTitle.h"

#include "platform/qt/PooledThreads.h"

#include <QMessageBox>

#include <exception>

TavrelApplication::TavrelApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    showException = &ShowExceptionBox;
}

TavrelApplication::~TavrelApplication()
{
    platform::EndPooledThreads();
}

void TavrelApplication::ShowExceptionBox(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tavrel"), text, QMessageBox::Ok);
    box.exec();
}

bool TavrelApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        // Every message box, also those of the other libraries' dialogs.
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(receiver))
                KeepTitleRoom(*box);
            // A window that opens shows where the keyboard is at once, not
            // only after the first Tab (a mouse click hides it again).
            if (auto* window = qobject_cast<QWidget*>(receiver); window && window->isWindow())
                window->setAttribute(Qt::WA_KeyboardFocusChange);
        }
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (showException)
            showException(QString::fromUtf8(e.what()));
    } catch (...) {
        // Another kind of exception is shown with an empty text.
        if (showException)
            showException(QString());
    }
    return false;
}
