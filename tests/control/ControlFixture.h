// A screen, the settings and texts of a run, a serial engine whose far end is
// the simulated controller, and a recorder of the requests a dialog hands to
// lanpost.
#pragma once

#include "tests/support/EventLoopWait.h"
#include "comm/NCommBox.h"
#include "document/NLanguage.h"
#include "document/NSetting.h"
#include "document/NkqFile.h"
#include "tests/support/PostedPackets.h"
#include "tests/sim/serial/SerialControllerSim.h"
#include "comm/TranslateLanReply.h"
#include "comm/control/ControllerLink.h"
#include "tests/support/SourceTree.h"
#include "tests/support/TestMain.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <cstdlib>

// lanpost, should anything start it without a fixture's own settings, takes
// a port of the system's choosing.
inline const testsupport::TestProgramStep kLanpostAnyPort{testsupport::TestProgramStep::BeforeApplication,
                                                         [] { ::setenv("LANPOST_LOCAL_UDP_PORT", "0", 1); }};

using testsupport::SourceDir;

using testsupport::RunFor;
using testsupport::RunUntil;

using testsupport::PostedPacket;

inline control::PacketPoster Recorder(std::vector<PostedPacket>& out)
{
    return [&out](const KQP_Packet& p) { out.push_back(testsupport::CopyOf(p)); };
}

// Model ids of the table by the links they have.
inline constexpr std::uint32_t kSerialModel = 0;    // serial only
inline constexpr std::uint32_t kEthernetModel = 3;  // Ethernet only

class ControlFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        settings = std::make_unique<NSetting>(AppPaths::ForProgramDir(temp.path()), QLocale(QLocale::English));
        settings->language = NLanguage::English;
        language = std::make_unique<NLanguage>(NLanguage::English, SourceDir() + QStringLiteral("/language"));
        ASSERT_FALSE(language->GetParam(QStringLiteral("Setting")).isEmpty());
        SetLanReplyTexts([this](const QString& k) { return language->GetParam(k); });

        sim = std::make_unique<SerialControllerSim>();
        ASSERT_TRUE(sim->Ok());
        port = std::make_unique<QSerialPort>();
        box = std::make_unique<NCommBox>(port.get());
        box->UseLanguage(language.get());
        box->SetPort(sim->SlavePath());
        box->SetBaudrate(57600);
        box->SetMakerMarkerPath(QStringLiteral("/nonexistent/qaro.bin"));
        box->OnMainReport = [this](const QString& t, TColor c) { mainReports.push_back(t); (void)c; };
        box->OnMessageBox = [this](const QString& t) { messageBoxes.push_back(t); };

        file = std::make_unique<NkqFile>();
    }

    void TearDown() override
    {
        SetLanReplyTexts({});
        box.reset();
        port.reset();
        sim.reset();
    }

    NkqFile* Current() { return haveScreen ? file.get() : nullptr; }
    std::function<NkqFile*()> Getter()
    {
        return [this] { return Current(); };
    }
    QString Text(const char* key) const { return language->GetParam(QLatin1String(key)); }
    // The engine writes its frames from the event loop: keep it running.
    bool WaitSerial(std::size_t count, int timeoutMs)
    {
        return RunUntil([&] { return sim->Requests().size() >= count; }, timeoutMs);
    }

    QTemporaryDir temp;
    std::unique_ptr<NSetting> settings;
    std::unique_ptr<NLanguage> language;
    std::unique_ptr<SerialControllerSim> sim;
    std::unique_ptr<QSerialPort> port;
    std::unique_ptr<NCommBox> box;
    std::unique_ptr<NkqFile> file;
    bool haveScreen = true;
    std::vector<QString> mainReports;
    std::vector<QString> messageBoxes;
    std::vector<PostedPacket> posted;
};
