#include "editor/app/StartupProjects.h"

#include <QFileInfo>

namespace {

bool HasExtension(const QString& name, const QString& extension)
{
    const QString suffix = QFileInfo(name).suffix();
    return !suffix.isEmpty() && QStringLiteral(".") + suffix.toLower() == extension.toLower();
}

} // namespace

StartupProjects PlanStartupProjects(const QStringList& arguments, const QStringList& openAtExit)
{
    StartupProjects plan;
    if (!arguments.isEmpty()) {
        for (const QString& a : arguments) {
            if (!HasExtension(a, QStringLiteral(".kq3")))
                plan.notProject << a;
            else if (plan.open.size() < kMaxStartupProjects)
                plan.open << a;
            else
                plan.beyondLimit << a;
        }
        return plan;
    }
    plan.open = openAtExit;
    plan.offerNew = openAtExit.isEmpty();
    return plan;
}

QString WithExtension(const QString& name, const QString& extension)
{
    return HasExtension(name, extension) ? name : name + extension;
}
