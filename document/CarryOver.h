// Files that an earlier version kept beside the program (config.xml, Advert,
// ProjFile/*.kq3) are copied once to the places AppPaths gives them now. The
// originals stay; a file already at its new place is never overwritten. The
// program folders already carried over are listed in a stamp file beside
// config.xml, so the copy happens once per folder.
#pragma once

#include "document/AppPaths.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

struct CarryOverResult {
    std::vector<std::pair<QString, QString>> copied; // from, to
    std::vector<std::pair<QString, QString>> alreadyThere; // left where they were: the new place had one
    QStringList failed;                              // "path: reason"

    bool Empty() const { return copied.empty() && alreadyThere.empty() && failed.empty(); }
    // Where a project listed in config.xml lives now: its copy, or the file of
    // that name the new place already held (the path unchanged when it was
    // not carried over).
    QString NewPlaceOf(const QString& path) const;
};

// Does nothing when the files already live beside the program.
CarryOverResult CarryOverEarlierFiles(const AppPaths& paths);
