// The real main window for benchmarks: a program folder in `dir` with the
// language files copied beside it, lanpost and the serial port left out, and
// every question answered without a window.
#pragma once

#include "editor/app/TMainForm.h"

#include "document/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <memory>

inline std::unique_ptr<TMainForm> MakeBenchMainWindow(const QTemporaryDir& dir)
{
    const AppPaths paths = AppPaths::ForProgramDir(dir.path());
    QDir().mkpath(paths.languageDir);
    const QDir from(QStringLiteral(TAVREL_SOURCE_DIR "/language"));
    for (const QString& f : from.entryList({QStringLiteral("*.dll")}, QDir::Files))
        QFile::copy(from.filePath(f), paths.languageDir + f);
    QDir().mkpath(paths.projDir);
    MainFormEnv env;
    env.paths = paths;
    env.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    env.makerMarker = dir.filePath(QStringLiteral("none.bin"));
    env.openSerialPort = false;
    env.lanStartup = [](KQP_HWND) { return std::uint8_t(1); };
    env.lanPost = [](const KQP_Packet*) { return 0; };
    env.lanRelease = [] { return 0; };
    auto form = std::make_unique<TMainForm>(std::move(env));
    form->prompts.message = [](const QString&) {};
    form->prompts.inform = [](const QString&) {};
    form->prompts.confirm = [](const QString&, const QString&) { return true; };
    form->prompts.closeUnsaved = [](const QString&) { return true; };
    return form;
}
