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
    // The same bound for both lists: the projects named on the command
    // line and those open at the last exit (config.xml may hold any number).
    const auto take = [&plan](const QString& path) {
        if (plan.open.size() < kMaxStartupProjects)
            plan.open << path;
        else
            plan.beyondLimit << path;
    };
    if (!arguments.isEmpty()) {
        for (const QString& a : arguments) {
            if (!HasExtension(a, QStringLiteral(".kq3")))
                plan.notProject << a;
            else
                take(a);
        }
        return plan;
    }
    for (const QString& path : openAtExit)
        take(path);
    plan.offerNew = openAtExit.isEmpty();
    return plan;
}

QString WithExtension(const QString& name, const QString& extension)
{
    return HasExtension(name, extension) ? name : name + extension;
}
