// Application settings, kept in config.xml: interface language, how text and
// pictures become LED dots, the serial port, the defaults of a new screen and
// the projects open at the last exit. Members are public.
#pragma once

#include "document/AppPaths.h"

#include <QDomElement>
#include <QLocale>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>

class NSetting {
public:
    static constexpr std::int32_t kMinPacketSize = 64;
    static constexpr std::int32_t kMaxPacketSize = 1020;
    // The ranges the settings windows allow.
    static constexpr std::int32_t kMinScanRange = 1;
    static constexpr std::int32_t kMaxScanRange = 255;
    static constexpr std::int32_t kDefaultModule = 11;
    static constexpr std::int32_t kMaxColor = 1;     // one or two colours
    static constexpr std::int32_t kMaxScanMode = 11; // the wizard's scan list

    // Takes the defaults (the language from `locale`), creates the program's
    // directories, then reads paths.configFile when it exists. A file that is
    // not well-formed leaves every default in place (see loadError) and is
    // copied beside it first (see keptAs), as is a file with values that do not
    // convert (see unreadValues); when that copy cannot be made, or the file
    // cannot be opened at all, the file is not overwritten at exit either.
    explicit NSetting(const AppPaths& paths, const QLocale& locale = QLocale::system());
    // Settings beside this process's program (AppPaths::FromSystem).
    NSetting();
    // Writes config.xml unless SaveAtExit did, or the file is kept (errors
    // are dropped here: call SaveAtExit to learn of them).
    ~NSetting();
    NSetting(const NSetting&) = delete;
    NSetting& operator=(const NSetting&) = delete;

    QStringList openFiles;
    std::int32_t language = 2;
    std::int32_t TextScanRange = 30;
    std::int32_t PicScanRange = 127;
    std::int32_t PreviewPos = 0;
    std::int32_t Baudrate = 57600;
    std::int32_t PacketSize = 1020;
    QString exeDir;
    QString projDir;
    QString tempDir;
    QString CommPort = QStringLiteral("/dev/ttyS0");
    std::int32_t TextOrder = 0;
    std::uint32_t TextFilterColor = 0;
    std::uint32_t PicFilterColor = 16777215;
    bool UsePassword = true;
    // Defaults of a new screen.
    std::int32_t module = kDefaultModule;
    std::int32_t width = 128;
    std::int32_t height = 32;
    std::int32_t dataPola = 1;
    std::int32_t dataMirror = 0;
    std::int32_t color = 0;
    std::int32_t OEPola = 1;
    std::int32_t scanMode = 6;
    std::int32_t use138 = 1;

    // The main window as the user left it: its place and size when not
    // maximised (empty: none stored yet) and whether it was maximised.
    QRect windowRect;
    bool windowMaximized = false;

    AppPaths paths;
    QLocale locale;
    // Why config.xml was not read (empty when it was, or did not exist):
    // the file's path and, for a file that is not well-formed, the line; for
    // a file with values that do not convert, those values.
    QString loadError;
    // The values of config.xml that did not convert (name="value"); each
    // kept its default. The file is then kept beside it (keptAs) as well.
    QStringList unreadValues;
    // The values brought back into the range the settings windows allow, as
    // name="value read" -> value used.
    QStringList correctedValues;
    // Whether the unreadable file was copied beside it (to keptAs); when it
    // was not (it could not be opened, or the copy failed) it is left as it
    // is and not written over at exit.
    bool keptAsBad = false;
    // Where the unreadable file was copied: config.xml.bad, or when that is
    // kept from an earlier start, config.xml.2.bad, config.xml.3.bad ...
    // A copy kept for the user is never written over.
    QString keptAs;
    static constexpr int kMaxKeptFiles = 100;
    // The n-th name an unreadable settings file is kept under (n from 1).
    static QString KeptName(const QString& configFile, int n);
    // Copies `bytes` to the first free name of KeptName(configFile, 1 ..
    // kMaxKeptFiles), written whole before it takes the name; false with
    // `why` (naming the file) when no copy was made.
    static bool KeepBeside(const QString& configFile, const QByteArray& bytes, QString* kept, QString* why);

    enum class ExitSave { Saved, Failed, FileKept };
    // Writes config.xml once at exit: Failed (with the reason in `error`),
    // or FileKept when a file that could not be read was left untouched (the
    // settings of the run are then not saved either). Only what this
    // instance changed is written: a value another instance changed on disk
    // meanwhile stays, unless this one changed the same value.
    ExitSave SaveAtExit(QString* error = nullptr);

    void UseDefaultParams();
    // Reads `system`, `NewFile` and `OpenFile` elements at any depth below
    // `node`. Attributes that do not convert keep their current value and
    // are listed in unreadValues. The paths of open projects are stored as
    // paths.ToStored gives them and read back through paths.FromStored.
    void ExtractParams(const QDomNode& node);
    // Reads the file's text; false (nothing changed) when it is not well-formed.
    bool LoadFromXml(const QByteArray& xml, QString* error = nullptr);
    QByteArray ToXml() const;
    // Writes config.xml atomically.
    bool Save(QString* error = nullptr) const;

    // Adds a project to reopen at the next start, once.
    void AddFile(const QString& path)
    {
        if (!openFiles.contains(path))
            openFiles.append(path);
    }
    void ItemClear() { openFiles.clear(); }
    int GetItemCount() const { return int(openFiles.size()); }
    QString IndexOf(int index) const { return openFiles.value(index); }
    // Payload bytes of one serial file packet.
    std::int32_t GetPacket() const { return PacketSize - 20; }

    // Interface language (0..7) for a locale: traditional Chinese for
    // Taiwan, simplified Chinese for mainland China and Hong Kong, Japanese,
    // English for every other locale.
    static std::int32_t LanguageForLocale(const QLocale& locale);
    static std::int32_t LanguageForLocaleId(int localeId);
    static int LocaleIdOf(const QLocale& locale);

private:
    void ReadElement(const QDomElement& e);
    void Load();
    // Writes config.xml when this instance changed a value since reading it
    // (or there is none), merged with what changed on disk meanwhile.
    bool SaveChanges(QString* error = nullptr);
    bool keepConfigFile_ = false;
    // config.xml as read at start (empty: there was none, or it could not be
    // read) and the settings as they were after reading it.
    QByteArray diskAtLoad_;
    QByteArray baseXml_;
    bool savedAtExit_ = false;
    // config.xml stores an open project's path in another form than this
    // install writes (see AppPaths::ToStored): it is rewritten at exit even
    // when no value changed.
    bool storedFormOutdated_ = false;
    // Brings values a hand-edited file may hold back into the range the
    // settings windows allow, listing each in correctedValues.
    void CorrectValues();
};
