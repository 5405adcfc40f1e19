// Hostile files in place of a language file: the loader answers at once,
// and what it reads it reads only from a regular file of a sane size.
#include "document/NLanguage.h"
#include "tests/support/TimeBudget.h"
#include "document/NLanguageReader.h"

#include "document/FileRead.h"
#include "tests/support/HostileFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

TEST(LanguageFileDoor, HostileFilesAreRefusedAtOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(NLanguage::FileName(NLanguage::English));
    const std::string name = QFile::encodeName(path).toStdString();
    for (const std::string& hostile : testsupport::HostileKinds()) {
        SCOPED_TRACE(hostile);
        testsupport::MakeHostileFile(hostile, name, std::uint64_t(fileread::Limit(fileread::Kind::Language)) + 1);
        testsupport::FifoWatchdog watchdog({name}, std::chrono::seconds(3));
        QElapsedTimer clock;
        clock.start();
        QString told;
        bool loaded = false;
        try {
            NLanguage language(NLanguage::English, dir.path());
            loaded = !language.GetParam(QStringLiteral("Open")).isEmpty();
        } catch (const NLanguageError& error) {
            told = QString::fromUtf8(error.what());
        }
        EXPECT_LT(clock.elapsed(), testsupport::Budget(2000));
        EXPECT_FALSE(watchdog.Fired()) << "the loader waited on the FIFO";
        EXPECT_FALSE(loaded);
        // What is a file but no language file is refused naming it.
        if (hostile == "oversize" || hostile == "random" || hostile == "empty") {
            EXPECT_TRUE(told.contains(path)) << told.toStdString();
        }
        std::error_code ec;
        std::filesystem::remove_all(name, ec);
        std::filesystem::remove(name + ".other", ec);
    }
}
