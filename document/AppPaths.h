// Where the program's own files live. Beside the program when its directory
// is writable (a build tree, a portable install); otherwise the language
// files come from the installed data directory and the settings, the advert
// file, projects and scratch files go under the user's XDG directories.
#pragma once

#include <QString>

#include <functional>

// The places the decision is made from; tests fill them with temporary dirs.
struct AppPathRoots {
    QString programDir;       // directory of the running program
    QString configHome;       // $XDG_CONFIG_HOME or ~/.config
    QString dataHome;         // $XDG_DATA_HOME or ~/.local/share
    QString cacheHome;        // $XDG_CACHE_HOME or ~/.cache
    QString installedDataDir; // read-only data of an installed program (<prefix>/share/tavrel)
    // Whether a directory may be written; the real check by default.
    std::function<bool(const QString&)> isWritable;

    // The roots of this process: the running program's directory and the
    // XDG variables of the environment.
    static AppPathRoots FromSystem();
    static AppPathRoots ForProgramDir(const QString& programDir);
};

// Every directory ends with a '/'.
struct AppPaths {
    QString exeDir;      // the program's directory
    QString configFile;  // config.xml
    QString advertFile;  // the optional "Advert" file
    QString languageDir; // language/
    QString projDir;     // ProjFile/
    QString tempDir;     // temp/
    bool besideProgram = true;

    static AppPaths Resolve(const AppPathRoots& roots);
    static AppPaths ForProgramDir(const QString& programDir) { return Resolve(AppPathRoots::ForProgramDir(programDir)); }
    // Resolves for this process (cached after the first call is not done:
    // callers keep the result).
    static AppPaths FromSystem() { return Resolve(AppPathRoots::FromSystem()); }

    // Creates the project, scratch and language directories and the
    // directory of config.xml when missing; failures are ignored (a language
    // directory that is read-only is only read).
    void EnsureDirectories() const;
};
