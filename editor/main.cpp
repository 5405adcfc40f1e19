// The program's entry: one copy at a time, the main window and the windows
// that live as long as the program, the message loop; an exception that
// escapes is shown before the program ends.
#include "app/SingleInstance.h"
#include "app/TMainForm.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

#include <exception>

namespace {

void ShowException(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tavrel"), text, QMessageBox::Ok);
    box.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrel"));

    SingleInstance instance;
    if (!instance.Acquire()) {
        QMessageBox::information(nullptr, QStringLiteral("Tavrel"), SingleInstance::RunningMessage());
        return 0;
    }
    try {
        TMainForm form;
        form.CreateWindows();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            form.move(screen->availableGeometry().center() - form.rect().center());
        form.show();
        form.OpenStartupProjects(app.arguments().mid(1));
        app.exec();
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowException(QString());
    }
    return 0;
}
