#include "widgets/TMainForm.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TMainForm form;
    form.show();
    form.OpenStartupProjects(app.arguments().mid(1));
    return app.exec();
}
