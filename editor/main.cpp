// The program's entry: one copy at a time, the main window and the windows
// that live as long as the program, the message loop; an exception that
// escapes is shown before the program ends.
#include "editor/app/SingleInstance.h"
#include "editor/app/TMainForm.h"
#include "editor/app/TavrelApplication.h"

#include <QMessageBox>

#include <exception>

int main(int argc, char** argv)
{
    TavrelApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrel"));

    // Held until the process ends.
    SingleInstance instance;
    if (!instance.Acquire()) {
        QMessageBox::information(nullptr, QStringLiteral("Tavrel"), SingleInstance::RunningMessage());
        return 0;
    }
    try {
        TMainForm form;
        form.CreateWindows();
        form.ShowAtStoredPlace();
        form.OpenStartupProjects(app.arguments().mid(1));
        app.exec();
    } catch (const std::exception& e) {
        TavrelApplication::ShowExceptionBox(QString::fromUtf8(e.what()));
    } catch (...) {
        TavrelApplication::ShowExceptionBox(QString());
    }
    return 0;
}
