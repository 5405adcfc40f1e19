// Which projects the main window opens when it is first shown.
#pragma once

#include <QStringList>

struct StartupProjects {
    QStringList open;       // paths, in the order to open them
    bool offerNew = false;  // no project at all: offer a new screen
    QStringList notProject; // arguments skipped for their extension
    QStringList beyondLimit; // projects beyond kMaxStartupProjects, not opened
};

// The most projects opened at start, whether named on the command line or
// open at the last exit: each takes its window, tree and memory, and a
// thousand kept the window black for most of a minute. Those beyond are not
// opened, and the user is told.
inline constexpr int kMaxStartupProjects = 50;

// Command-line arguments whose extension, in lower case, is ".kq3" are
// opened, up to kMaxStartupProjects of them (the rest listed in beyondLimit),
// and others are skipped (listed in notProject); only when there are no arguments at all
// are the projects open at the last exit reopened (as many, the rest in
// beyondLimit), and only when there are
// none of those either is a new screen offered.
StartupProjects PlanStartupProjects(const QStringList& arguments, const QStringList& openAtExit);

// `name` with ".kq3" appended unless its extension, in lower case, is
// already ".kq3" (the same rule with another extension for exports).
QString WithExtension(const QString& name, const QString& extension);
