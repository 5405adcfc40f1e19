// Where the program's own files live. The settings, the advert file,
// projects and scratch files go under the user's XDG directories wherever the
// program is, unless the user asked for a portable install (a marker file
// "tavrel-portable" beside the program, or TAVREL_PORTABLE=1): then they live
// beside the program. The language files come from language/ beside the
// program when it is there (a build tree, a portable install), otherwise from
// the installed data directory.
#pragma once

#include <QString>

// The places the decision is made from; tests fill them with temporary dirs.
struct AppPathRoots {
    QString programDir;       // directory of the running program
    QString configHome;       // $XDG_CONFIG_HOME or ~/.config
    QString dataHome;         // $XDG_DATA_HOME or ~/.local/share
    QString cacheHome;        // $XDG_CACHE_HOME or ~/.cache
    QString installedDataDir; // read-only data of an installed program (<prefix>/share/tavrel)
    bool portable = false;    // the user asked for everything beside the program

    // The roots of this process: the running program's directory, the XDG
    // variables of the environment and the portable marker or variable.
    static AppPathRoots FromSystem();
    static AppPathRoots ForProgram(const QString& programDir);

    static constexpr const char* kPortableMarker = "tavrel-portable";
    static constexpr const char* kPortableVariable = "TAVREL_PORTABLE";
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
    // Everything beside `programDir`, as a portable install keeps it (tests
    // use it to keep every file inside a temporary directory).
    static AppPaths ForProgramDir(const QString& programDir);
    // Resolves for this process; callers keep the result.
    static AppPaths FromSystem() { return Resolve(AppPathRoots::FromSystem()); }

    // How config.xml stores the path of a file, and back. In a portable
    // install a file inside the program's folder is stored relative to it
    // ("ProjFile/hall.kq3"), so that the folder can move (a USB stick mounted
    // elsewhere, the folder renamed) and still find its files, and never those
    // of a copy left at the old place; any other path is stored as it is.
    // A relative stored path names a file in the program's folder whether or
    // not the install is portable (a portable install's config.xml may be
    // carried over to the user's folders); an absolute one is used as it is.
    QString ToStored(const QString& path) const;
    QString FromStored(const QString& stored) const;

    // Creates the project, scratch and language directories and the
    // directory of config.xml when missing; failures are ignored (a language
    // directory that is read-only is only read).
    void EnsureDirectories() const;
};
