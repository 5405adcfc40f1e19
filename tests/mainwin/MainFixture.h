// A main window in a temporary program directory: the language files copied
// beside it, lanpost replaced by recorders, the serial port left closed, and
// the questions to the user answered by the test.
#pragma once

#include "editor/app/TMainForm.h"

#include "editor/model/NControl.h"
#include "editor/model/NFile.h"
#include "editor/model/NProgram.h"
#include "editor/model/NRegion.h"

#include "document/NCardType.h"
#include "document/NLanguage.h"
#include "document/NSetting.h"
#include "document/NkqFile.h"
#include "document/NkqProgram.h"
#include "document/NkqRegion.h"
#include "platform/Messages.h"
#include "tests/support/SourceTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// Handles the window's events until `done` holds or `timeoutMs` passes.
inline bool RunUntil(const std::function<bool()>& done, int timeoutMs = 15000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Handles the window's events until no screen of `form` is being saved in
// the background (Ctrl+S writes on a worker) or `timeoutMs` passes. It
// sleeps between turns: the window's thread spends no time of its own
// while it waits.
inline bool SavesEnded(TMainForm& form, int timeoutMs = 15000)
{
    return QTest::qWaitFor(
        [&form] {
            for (int i = 0; i < form.Control().GetFileCount(); ++i)
                if (form.Control().GetFile(i)->Saving())
                    return false;
            return true;
        },
        timeoutMs);
}

class RecordingForm : public TMainForm {
public:
    using TMainForm::TMainForm;
    QStringList balloons;
    void ShowBalloon(const QString& text) override { balloons << text; }
};

struct LanRecord {
    std::vector<KQP_HWND> startups;
    std::vector<std::uint32_t> commands;
    std::vector<std::uint32_t> transports;
    std::function<void()> onRelease;
    int releases = 0;
};

inline const NCARDTYPE* ModelWithFlags(std::uint8_t want, std::uint8_t mask)
{
    for (const NCARDTYPE& c : CardTable())
        if ((c.commFlags & mask) == want)
            return &c;
    return nullptr;
}

class MainFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<LanRecord> lan = std::make_shared<LanRecord>();
    QStringList messages;
    QStringList informed; // information boxes (good news)
    QStringList confirms;
    bool confirmAnswer = true;
    bool passwordAnswer = false;
    int passwordAsked = 0;
    QString saveAnswer;
    QStringList closeUnsavedAsked;
    bool closeUnsavedAnswer = false;

    AppPaths Paths() const { return AppPaths::ForProgramDir(dir.path()); }

    void CopyLanguages()
    {
        QDir().mkpath(Paths().languageDir);
        const QDir from(testsupport::LanguageDir());
        for (const QString& f : from.entryList({QStringLiteral("*.dll")}, QDir::Files))
            QFile::copy(from.filePath(f), Paths().languageDir + f);
    }

    MainFormEnv Env(const QLocale& locale = QLocale(QLocale::English, QLocale::UnitedStates))
    {
        MainFormEnv env;
        env.paths = Paths();
        env.locale = locale;
        env.makerMarker = dir.filePath(QStringLiteral("qaro.bin"));
        env.openSerialPort = false;
        auto rec = lan;
        env.lanStartup = [rec](KQP_HWND w) {
            rec->startups.push_back(w);
            return std::uint8_t(1);
        };
        env.lanPost = [rec](const KQP_Packet* p) {
            rec->commands.push_back(p->command);
            rec->transports.push_back(p->transport);
            return 0;
        };
        env.lanRelease = [rec] {
            ++rec->releases;
            if (rec->onRelease)
                rec->onRelease();
            return 0;
        };
        return env;
    }

    std::unique_ptr<RecordingForm> Make(MainFormEnv env)
    {
        auto form = std::make_unique<RecordingForm>(std::move(env));
        form->prompts.message = [this](const QString& t) { messages << t; };
        form->prompts.inform = [this](const QString& t) { informed << t; };
        form->prompts.confirm = [this](const QString& t, const QString&) {
            confirms << t;
            return confirmAnswer;
        };
        form->prompts.password = [this] {
            ++passwordAsked;
            return passwordAnswer;
        };
        form->prompts.saveFile = [this](const QString&, const QString&, const QString&) { return saveAnswer; };
        form->prompts.openFile = [](const QString&, const QString&) { return QString(); };
        form->prompts.openUrl = [](const QUrl&) {};
        form->prompts.closeUnsaved = [this](const QString& t) {
            closeUnsavedAsked << t;
            return closeUnsavedAnswer;
        };
        return form;
    }

    std::unique_ptr<RecordingForm> Make() { return Make(Env()); }

    // A project file of the given model in the project directory.
    QString Project(const QString& name, std::uint32_t model = 11, int programs = 0)
    {
        NkqFile doc;
        doc.type = model;
        for (int i = 0; i < programs; ++i)
            doc.AddProgram();
        QDir().mkpath(Paths().projDir);
        const QString path = Paths().projDir + name;
        EXPECT_TRUE(doc.SaveToFile(path));
        return path;
    }

    // The main window with the serial device `port` at 57600 bit/s chosen in
    // config.xml and opened at start, and a screen of a serial-only model open and current
    // (null when it could not be opened).
    std::unique_ptr<RecordingForm> MakeOnSerialPort(const QString& port, NFile** screen)
    {
        {
            NSetting s(Paths(), QLocale(QLocale::English));
            s.CommPort = port;
            s.Baudrate = 57600;
        }
        MainFormEnv env = Env();
        env.openSerialPort = true;
        auto form = Make(std::move(env));
        const NCARDTYPE* serial = ModelWithFlags(CardCommSerial, CardCommSerial | CardCommEthernet);
        EXPECT_TRUE(serial) << "no serial-only controller model";
        *screen = serial ? form->Control().OpenFile(Project(QStringLiteral("com.kq3"), serial->id)) : nullptr;
        form->Control().SelectFile(0);
        return form;
    }

    QStringList OpenFilesInConfig()
    {
        NSetting reread(Paths(), QLocale(QLocale::English));
        return reread.openFiles;
    }
};
